"""How fast the page is: in headless Chromium, the time from a button
pressed to its result shown on the page, for each tool on the bundled
samples, beside the Linux tool's whole run on the same input, and the page's
size; a choice of 20 files to their cards, a 50 MB file to its card, and
"Save all" of 50 results. A benchmark, not a test: it prints, and fails
only when the page cannot be run. The goals: every result within 100 ms
(the WOFF2 within 3 times the Linux tool's run), 20 files within 100 ms,
the 50 MB file within 1 s, "Save all" within 200 ms, the page under 2 MB.

  python3 scripts/web_bench.py [RUNS]      (after bash scripts/wasm.sh)
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests"))
from web_page_test import Browser  # noqa: E402

runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
page = os.path.join(root, "build/wasm/bitcrop.html")
tools = os.path.join(root, "build/release")
work = tempfile.mkdtemp()
subprocess.run([os.path.join(tools, "make_samples"), work], check=True, stdout=subprocess.DEVNULL)
subprocess.run([os.path.join(tools, "fontgrab"), "sample.fnt"], cwd=work, check=True, stdout=subprocess.DEVNULL)
cases = [("sample.raw", "Run bitcrop", "bitcrop", ["sample"]),
         ("sample.raw", "The screen in colour", "screentoppm", ["sample.raw"]),
         ("sample.raw", "The window", "bitcrop", ["sample"]),
         ("sample.fnt", "Run fontgrab", "fontgrab", ["sample.fnt"]),
         ("FONT.BIN", "Draw the glyph sheet", "fonttopbm", ["FONT.BIN"]),
         ("FONT.BIN", "Console font (PSF)", "fonttopsf", ["FONT.BIN"]),
         ("FONT.BIN", "X font (BDF)", "fonttobdf", ["FONT.BIN"]),
         ("FONT.BIN", "Bitmap font (OTB)", "fonttootb", ["FONT.BIN"]),
         ("FONT.BIN", "TrueType font (TTF)", "fonttottf", ["FONT.BIN"]),
         ("FONT.BIN", "Web font (WOFF2)", "fonttottf", ["--woff2", "FONT.BIN"])]
browser = Browser(os.path.join(work, "profile"))
try:
    target = browser.send("Target.createTarget", session=False, url="about:blank")["targetId"]
    browser.session = browser.send("Target.attachToTarget", session=False, targetId=target, flatten=True)["sessionId"]
    for domain in ("Page", "Runtime", "DOM"):
        browser.send(domain + ".enable")
    started = time.time()
    browser.send("Page.navigate", url="file://" + page)
    browser.wait_for("document.body && document.body.dataset.ready === '1'", "the page's programs")
    print("page: %d bytes (goal: under 2,000,000); opened with its programs compiled in %.0f ms"
          % (os.path.getsize(page), (time.time() - started) * 1000))
    for name in ("sample.raw", "sample.fnt", "FONT.BIN"):
        document = browser.send("DOM.getDocument")["root"]["nodeId"]
        node = browser.send("DOM.querySelector", nodeId=document, selector="#files")["nodeId"]
        chosen = time.time()
        browser.send("DOM.setFileInputFiles", nodeId=node, files=[os.path.join(work, name)])
        browser.wait_for("!!document.querySelector('section[data-name=\"%s\"]')" % name, name)
        print("%-10s chosen to shown: %.0f ms" % (name, (time.time() - chosen) * 1000))
    print("%-34s %12s %12s" % ("result", "page (ms)", "Linux (ms)"))
    for name, label, tool, args in cases:
        card = "document.querySelector('section[data-name=\"%s\"]')" % name
        page_times = []
        for _ in range(runs):
            done = browser.evaluate(card + ".dataset.done || '0'")
            browser.evaluate("[...%s.querySelectorAll('button')].find(b => b.textContent === '%s').click()"
                             % (card, label))
            browser.wait_for("(%s.dataset.done || '0') !== '%s'" % (card, done), label)
            page_times.append(float(browser.evaluate(card + ".dataset.milliseconds")))
        linux_times = []
        for _ in range(runs):
            t = time.perf_counter()
            subprocess.run([os.path.join(tools, tool)] + args, cwd=work, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            linux_times.append((time.perf_counter() - t) * 1000)
        print("%-34s %12.1f %12.1f" % (tool + " " + " ".join(args), statistics.median(page_times),
                                       statistics.median(linux_times)))

    def choose(paths, names):
        document = browser.send("DOM.getDocument")["root"]["nodeId"]
        node = browser.send("DOM.querySelector", nodeId=document, selector="#files")["nodeId"]
        chosen = time.time()
        browser.send("DOM.setFileInputFiles", nodeId=node, files=paths)
        browser.wait_for("%s.every(n => document.querySelector('section[data-name=\"' + n + '\"]'))" % names,
                         "the cards", seconds=60)
        return (time.time() - chosen) * 1000

    tables = []
    for n in range(20):
        tables.append(os.path.join(work, "t%02d.bin" % n))
        with open(tables[-1], "wb") as table:
            table.write(os.urandom(4096))
    print("20 glyph tables chosen to their cards: %.0f ms" % choose(tables, [os.path.basename(t) for t in tables]))
    large = os.path.join(work, "large.bin")
    with open(large, "wb") as data:
        data.write(os.urandom(50 * 1000 * 1000))
    print("a 50 MB file chosen to its card: %.0f ms" % choose([large], ["large.bin"]))
    for table in tables:
        card = "document.querySelector('section[data-name=\"%s\"]')" % os.path.basename(table)
        for label in ("Console font (PSF)", "X font (BDF)", "Bitmap font (OTB)"):
            done = browser.evaluate(card + ".dataset.done || '0'")
            browser.evaluate("[...%s.querySelectorAll('button')].find(b => b.textContent === '%s').click()"
                             % (card, label))
            browser.wait_for("(%s.dataset.done || '0') !== '%s'" % (card, done), label)
    saved = browser.evaluate("document.querySelectorAll('section[data-name^=\"t\"] a.save').length")
    took = browser.evaluate("(() => { const t = performance.now(); document.getElementById('save-all').click(); "
                            "return performance.now() - t; })()")
    print("Save all of %d results in one ZIP: %.0f ms" % (saved, took))
finally:
    browser.close()
