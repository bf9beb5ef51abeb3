"""The page (build/wasm/bitcrop.html) in headless Chromium, driven as a user
would over the DevTools protocol (--remote-debugging-pipe, Python's own
library only): it is opened from disk, files are chosen, buttons pressed,
what it shows read and the files it offers saved; every result must be what
the Linux tools give for the same input, byte for byte, status and text. A
screenshot of the glyph sheet is held to fonttopbm's sheet pixel for pixel,
and the page must make no request to any other origin.

  web_page_test.py PAGE LINUX_TOOLS SAMPLES CONSOLE_FONT
"""
import base64
import gzip
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what)


class Browser:
    """Chromium over its debugging pipe: commands on its descriptor 3, answers
    and events on 4, each a JSON text ended by a NUL."""

    def __init__(self, profile):
        to_browser, self.commands = os.pipe()
        self.answers, from_browser = os.pipe()
        chromium = os.environ.get("CHROMIUM") or shutil.which("chromium")
        flags = pictures.chromium_flags() + ["--remote-debugging-pipe", "--user-data-dir=" + profile,
                                             "--window-size=1000,3000"]

        def handles():
            os.dup2(to_browser, 3)
            os.dup2(from_browser, 4)

        self.process = subprocess.Popen([chromium] + flags + ["about:blank"], preexec_fn=handles, pass_fds=(3, 4),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser)
        os.close(from_browser)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def send(self, method, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        deadline = time.time() + 60
        while time.time() < deadline:
            reply = self.receive(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)
        raise RuntimeError("no answer to " + method)

    def receive(self, deadline):
        while b"\0" not in self.buffer:
            # The deadline holds within a read too: Chromium may say nothing.
            remaining = deadline - time.time()
            if remaining <= 0 or not select.select([self.answers], [], [], remaining)[0]:
                raise RuntimeError("Chromium said nothing in time")
            chunk = os.read(self.answers, 1 << 20)
            if not chunk:
                raise RuntimeError("Chromium ended")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def wait_for(self, condition, what, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.evaluate(condition):
                return
            time.sleep(0.05)
        raise RuntimeError("waited in vain for " + what)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def close(self):
        self.process.kill()
        self.process.wait()


def linux(tools, tool, args, files, folder):
    """The Linux tool's run on the same files: status, standard output and
    error, and every file of the folder afterwards."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        open(os.path.join(folder, name), "wb").write(data)
    run = subprocess.run([os.path.join(tools, tool)] + args, cwd=folder, stdin=subprocess.DEVNULL,
                         capture_output=True)
    made = {name: open(os.path.join(folder, name), "rb").read() for name in os.listdir(folder)}
    return run.returncode, run.stdout, run.stderr, made


def main():
    page, tools, samples, console_font = sys.argv[1:5]
    tools = os.path.abspath(tools)
    work = tempfile.mkdtemp()
    downloads = os.path.join(work, "downloads")
    inputs = os.path.join(work, "inputs")
    os.makedirs(downloads)
    os.makedirs(inputs)
    browser = Browser(os.path.join(work, "profile"))
    try:
        target = browser.send("Target.createTarget", session=False, url="about:blank")["targetId"]
        browser.session = browser.send("Target.attachToTarget", session=False, targetId=target,
                                       flatten=True)["sessionId"]
        browser.send("Browser.setDownloadBehavior", session=False, behavior="allow", downloadPath=downloads,
                     eventsEnabled=True)
        for domain in ("Page", "Runtime", "Network", "DOM"):
            browser.send(domain + ".enable")
        browser.send("Page.navigate", url="file://" + os.path.abspath(page))
        browser.wait_for("document.body && document.body.dataset.ready === '1'", "the page's programs")

        # Every control has a label, and the drop zone is reached by the keyboard.
        unlabelled = browser.evaluate(
            "[...document.querySelectorAll('input, select')].filter(e => e.labels.length === 0).length")
        check(unlabelled == 0, "every control has a label (%s without)" % unlabelled)
        check(browser.evaluate("document.getElementById('drop').tabIndex") == 0, "the drop zone takes the focus")

        def choose(name, data):
            path = os.path.join(inputs, name)
            open(path, "wb").write(data)
            document = browser.send("DOM.getDocument")["root"]["nodeId"]
            node = browser.send("DOM.querySelector", nodeId=document, selector="#files")["nodeId"]
            browser.send("DOM.setFileInputFiles", nodeId=node, files=[path])
            browser.wait_for("!!document.querySelector('section[data-name=%s]')" % json.dumps(name), name + "'s card")

        words = {}  # each card's newest result in words

        def press(name, label, options=None):
            """Presses the button label on name's card, with its options set;
            gives what the page shows and the files it offers, saved."""
            card = "document.querySelector('section[data-name=%s]')" % json.dumps(name)
            for text, value in (options or {}).items():
                browser.evaluate("""(() => { const c = %s; for (const l of c.querySelectorAll('label'))
                  if (l.textContent === %s) { const e = document.getElementById(l.htmlFor);
                  if (e.type === 'checkbox') e.checked = %s; else e.value = %s; } })()"""
                                 % (card, json.dumps(text), json.dumps(bool(value)), json.dumps(str(value))))
            done = browser.evaluate(card + ".dataset.done || '0'")
            found = browser.evaluate("""(() => { for (const b of %s.querySelectorAll('button'))
              if (b.textContent === %s) { b.click(); return true; } return false; })()""" % (card, json.dumps(label)))
            if not found:
                raise RuntimeError("no button %s for %s" % (label, name))
            browser.wait_for("(%s.dataset.done || '0') !== %s" % (card, json.dumps(done)), label + " to end")
            # The newest result, which the card shows first.
            shown = browser.evaluate("(() => { const r = %s.querySelector('.result .run'); return [r.querySelector("
                                     "'pre').textContent, r.querySelector('.status').textContent, [...r.querySelectorAll"
                                     "('a.save')].map(a => a.download), r.querySelector('.words').textContent]; })()"
                                     % card)
            words[name] = shown[3]
            saved = {}
            for file in shown[2]:
                target_path = os.path.join(downloads, file)
                if os.path.exists(target_path):
                    os.remove(target_path)
                browser.evaluate("""(() => { for (const a of %s.querySelectorAll('.result .run:first-child a.save'))
                  if (a.download === %s) a.click(); })()""" % (card, json.dumps(file)))
                deadline = time.time() + 30
                while not os.path.exists(target_path) and time.time() < deadline:
                    time.sleep(0.05)
                time.sleep(0.2)  # the download is renamed into place once complete
                saved[file] = open(target_path, "rb").read() if os.path.exists(target_path) else None
            return shown[0], int(shown[1].split()[-1]), saved

        def same(name, data, label, tool, args, made=None, options=None, what=None, as_name=None, extra=None):
            """Presses label on name's card and holds what the page shows and
            offers to the Linux tool's run of args, in a folder that holds the
            file under as_name, the name the page gives it (its own unless
            said)."""
            text, status, saved = press(name, label, options)
            expected_status, out, err, files = linux(tools, tool, args, {as_name or name: data, **(extra or {})},
                                                     os.path.join(work, "linux"))
            what = what or "%s %s on %s" % (tool, " ".join(args), name)
            check(status == expected_status, "%s: status %s, the Linux tool's %s" % (what, status, expected_status))
            console = tool in ("bitcrop", "fontgrab")
            check(text == (out if console else err).decode("utf-8", "replace"),
                  "%s: the text shown is the tool's: %r" % (what, text))
            if made:
                expected = files.get(made) if console else out
                check(saved.get(made) == expected, "%s: the saved %s is the Linux tool's, byte for byte" % (what, made))
            return saved

        sample_raw = open(os.path.join(samples, "sample.raw"), "rb").read()
        sample_fnt = open(os.path.join(samples, "sample.fnt"), "rb").read()
        choose("sample.raw", sample_raw)
        same("sample.raw", sample_raw, "Run bitcrop", "bitcrop", ["sample"], "sample.srf")
        same("sample.raw", sample_raw, "The screen in colour", "screentoppm", ["sample.raw"], "sample.ppm")
        same("sample.raw", sample_raw, "The screen in colour", "screentoppm", ["-w", "sample.raw"], "sample.ppm",
             {"outline the window (-w)": True})
        choose("sample.fnt", sample_fnt)
        font_bin = same("sample.fnt", sample_fnt, "Run fontgrab", "fontgrab", ["sample.fnt"], "FONT.BIN")["FONT.BIN"]
        glyphs = open(os.path.join(samples, "FONT.BIN"), "rb").read() if font_bin is None else font_bin

        with gzip.open(console_font) as psf:
            font = psf.read()
        table = font[4:4 + 4096] if font[:2] == b"\x36\x04" else font[32:32 + 4096]
        for name, data in (("FONT.BIN", glyphs), ("console.bin", table)):
            choose(name, data)
            base = name.rsplit(".", 1)[0]
            same(name, data, "Draw the glyph sheet", "fonttopbm", [name], base + ".pbm")
            for label, tool, suffix in (("Console font (PSF)", "fonttopsf", "psf"), ("X font (BDF)", "fonttobdf", "bdf"),
                                        ("Bitmap font (OTB)", "fonttootb", "otb"),
                                        ("TrueType font (TTF)", "fonttottf", "ttf")):
                for page_name, nine in (("437", False), ("866", True)):
                    options = {"Code page": page_name, "9-pixel cells (--nine)": nine, "the monitor's pixels (--aspect)": False}
                    args = ["-c", page_name] + (["--nine"] if nine else []) + [name]
                    same(name, data, label, tool, args, base + "." + suffix, options)
            same(name, data, "TrueType font (TTF)", "fonttottf", ["-c", "850", "--nine", "--aspect", name],
                 base + ".ttf", {"Code page": "850", "9-pixel cells (--nine)": True, "the monitor's pixels (--aspect)": True})
            same(name, data, "Web font (WOFF2)", "fonttottf", ["-c", "437", "--woff2", name], base + ".woff2",
                 {"Code page": "437", "9-pixel cells (--nine)": False, "the monitor's pixels (--aspect)": False})
            same(name, data, "Web font (WOFF2)", "fonttottf", ["-c", "866", "--nine", "--aspect", "--woff2", name],
                 base + ".woff2", {"Code page": "866", "9-pixel cells (--nine)": True, "the monitor's pixels (--aspect)": True})

        # A console font (as Debian ships it) and an X font back into a glyph
        # table, which then gets a card of its own with every font.
        font_name = os.path.basename(console_font)
        font_data = open(console_font, "rb").read()
        bdf = linux(tools, "fonttobdf", ["-c", "852", "FONT.BIN"], {"FONT.BIN": glyphs}, os.path.join(work, "linux"))[1]
        for name, data, tool, page_name, table_name in (
                (font_name, font_data, "psftofont", "850", font_name.split(".")[0] + ".bin"),
                ("dos.bdf", bdf, "bdftofont", "852", "dos.bin")):
            choose(name, data)
            made = same(name, data, "The glyph table", tool, ["-c", page_name, name], table_name,
                        {"Code page": page_name})[table_name]
            browser.wait_for("!!document.querySelector('section[data-name=%s]')" % json.dumps(table_name),
                             table_name + "'s card")
            if tool == "bdftofont":
                check(made == glyphs, "the X font's glyph table is the table it was made of")
            same(table_name, made, "Console font (PSF)", "fonttopsf", ["-c", "437", table_name],
                 table_name[:-4] + ".psf", {"Code page": "437", "9-pixel cells (--nine)": False,
                                            "the monitor's pixels (--aspect)": False})

        # The glyph sheet as the page draws it, pixel for pixel fonttopbm's.
        press("FONT.BIN", "Draw the glyph sheet", {})
        box = browser.evaluate("(() => { const r = document.querySelector('section[data-name=\"FONT.BIN\"] .run canvas')"
                               ".getBoundingClientRect(); return [r.x, r.y + window.scrollY, r.width, r.height]; })()")
        shot = base64.b64decode(browser.send("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                                             clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3],
                                                   "scale": 1})["data"])
        width, height, grey = pictures.png_pixels(shot)
        # Drawn at twice its size by default, every pixel sharp.
        zoom = width // 128
        wrong, greys = pictures.sheet_differences(grey, glyphs, zoom) if (width, height) == (128 * zoom, 256 * zoom) \
            else (-1, -1)
        check(zoom == 2, "the sheet is drawn at twice its size unless chosen otherwise: %dx%d" % (width, height))
        check(wrong == 0 and greys == 0, "the glyph sheet's screenshot is the glyph table's sheet: %dx%d, %d pixels "
              "differ, %d grey" % (width, height, wrong, greys))

        # Text in the font, in a code page: each character its position's
        # glyph, one the code page lacks a question mark.
        for page_name, text, positions in (("437", "A\u00e9\u2554\u0416", [0x41, 0x82, 0xC9, 0x3F]),
                                           ("866", "A\u00e9\u2554\u0416", [0x41, 0x3F, 0xC9, 0x86])):
            press("console.bin", "Draw the text", {"Code page": page_name, "Text to draw": text})
            box = browser.evaluate("(() => { const r = document.querySelector('section[data-name=\"console.bin\"] "
                                   ".result .run canvas').getBoundingClientRect(); return [r.x, r.y + window.scrollY, "
                                   "r.width, r.height]; })()")
            shot = base64.b64decode(browser.send("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                                                 clip={"x": box[0], "y": box[1], "width": box[2], "height": box[3],
                                                       "scale": 1})["data"])
            width, height, grey = pictures.png_pixels(shot)
            zoom = max(1, height // 16)
            wrong = sum((grey[y][x] < 128) != bool(table[positions[x // zoom // 8] * 16 + y // zoom]
                                                    & (0x80 >> (x // zoom % 8)))
                        for y in range(16 * zoom) for x in range(min(width, 8 * zoom * len(positions))))
            check((width, height) == (8 * zoom * len(positions), 16 * zoom) and wrong == 0,
                  "text drawn in code page %s: %dx%d, %d pixels differ" % (page_name, width, height, wrong))

        # The keyboard alone: Tab reaches the picker, the drop zone and a
        # card's buttons, and Enter on a button runs it.
        def key(name, code, text=None):
            for kind in ("keyDown", "keyUp"):
                params = {"type": kind, "key": name, "code": name, "windowsVirtualKeyCode": code}
                if text and kind == "keyDown":
                    params["text"] = text
                browser.send("Input.dispatchKeyEvent", **params)

        browser.evaluate("document.activeElement && document.activeElement.blur(); window.scrollTo(0, 0)")
        reached = []
        for _ in range(400):
            key("Tab", 9)
            reached.append(browser.evaluate("(() => { const e = document.activeElement; return e.id || "
                                            "(e.closest('section') ? e.closest('section').dataset.name + ':' + "
                                            "e.textContent : e.tagName); })()"))
            if reached[-1] == "console.bin:Console font (PSF)":
                break
        check("files" in reached and "drop" in reached, "Tab reaches the file picker and the drop zone: %s" % reached[:4])
        check(reached[-1] == "console.bin:Console font (PSF)", "Tab reaches a card's buttons: %s" % reached[-3:])
        card = "document.querySelector('section[data-name=\"console.bin\"]')"
        done = browser.evaluate(card + ".dataset.done")
        key("Enter", 13, "\r")
        browser.wait_for("%s.dataset.done !== %s" % (card, json.dumps(done)), "Enter to run the button")
        check(browser.evaluate(card + ".querySelector('.result a.save').download") == "console.psf",
              "Enter on a button runs it and offers its file")

        # Bad inputs: the tools' own codes and messages.
        for name, data, label, tool, args in (
                ("short.raw", sample_raw[:63999], "Run bitcrop", "bitcrop", ["short"]),
                ("tiny.fnt", b"0123456789", "Run fontgrab", "fontgrab", ["tiny.fnt"]),
                ("wide.pbm", b"P4\n161 85\n" + bytes(21 * 85), "Back to an SRF bitmap", "pbmtosrf", ["wide.pbm"]),
                ("empty.raw", b"", "Run bitcrop", "bitcrop", ["empty"]),
                ("empty.fnt", b"", "Run fontgrab", "fontgrab", ["empty.fnt"])):
            choose(name, data)
            same(name, data, label, tool, args)

        # Pictures read as the netpbm conventions say: a plain window is a
        # window; a raw sheet whose pixels begin with a digit and a blank is
        # drawn from its first byte; a header of a huge picture gives a card
        # and breaks nothing.
        def heading(name):
            return browser.evaluate("document.querySelector('section[data-name=%s] h2').textContent" % json.dumps(name))

        def drawn_bits(name):
            return browser.evaluate("""(() => { const c = document.querySelector('section[data-name=%s] .result canvas');
              if (!c) return [0, 0, []]; const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; const bits = [];
              for (let i = 0; i < d.length; i += 4) bits.push(d[i] < 128 ? 1 : 0); return [c.width, c.height, bits]; })()"""
                                    % json.dumps(name))

        window = bytes(range(256)) * 6 + bytes(1700 - 256 * 6)
        plain = linux(tools, "srftopbm", ["w.srf"], {"w.srf": window}, os.path.join(work, "linux"))[1]
        raw_rows = plain[len(b"P4\n160 85\n"):]
        plain_pbm = b"P1\n# by hand\n160\n# rows\n85\n" + b"\n".join(
            b"".join(b"1" if raw_rows[y * 20 + x // 8] & (0x80 >> (x % 8)) else b"0" for x in range(160)) for y in range(85))
        choose("plain.pbm", plain_pbm)
        check(heading("plain.pbm").endswith("a window (PBM picture), %d bytes" % len(plain_pbm)),
              "a plain PBM window with comments is a window: %s" % heading("plain.pbm"))
        same("plain.pbm", plain_pbm, "Back to an SRF bitmap", "pbmtosrf", ["plain.pbm"], "plain.srf")
        # The sheet's first two bytes are glyph 0's and glyph 1's first rows.
        for name, first in (("digits.bin", b"1 "), ("blanks.bin", b"\n#")):
            table = bytearray(glyphs)
            table[0], table[16] = first
            choose(name, bytes(table))
            press(name, "Draw the glyph sheet", {})
            width, height, bits = drawn_bits(name)
            drawn = [[0 if bits[y * width + x] else 255 for x in range(width)] for y in range(height)]
            wrong = pictures.sheet_differences(drawn, table)[0] if (width, height) == (128, 256) else -1
            check(wrong == 0, "a sheet whose pixels begin with %r is drawn from its first byte" % first)
        choose("huge.pbm", b"P4\n100000 100000\n")
        check(heading("huge.pbm").endswith("a PBM picture, 17 bytes"), "a huge picture's header gives a card: %s"
              % heading("huge.pbm"))
        same("huge.pbm", b"P4\n100000 100000\n", "Back to an SRF bitmap", "pbmtosrf", ["huge.pbm"])

        # Each file reaches the tools under the name they take, never as an
        # option: a screen image of another name is cut as name.raw, a DOS
        # name as on Linux, a name with a dash first, a blank or letters
        # beyond ASCII as it stands, and the messages in UTF-8.
        for name, as_name, base in (("screen.img", "screen.raw", "screen"), ("TITLE.RAW", "TITLE.RAW", "TITLE"),
                                    ("-w.raw", "-w.raw", "-w"), ("Größe &amp;.raw", "Größe &amp;.raw", "Größe &amp;"),
                                    ("my.screen.raw", "my.screen.raw", "my.screen")):
            choose(name, sample_raw)
            told = "" if name.lower().endswith(".raw") else " (by its size alone)"
            check(heading(name) == "%s: a screen image%s, 64000 bytes" % (name, told),
                  "%s is shown as text: %s" % (name, heading(name)))
            same(name, sample_raw, "Run bitcrop", "bitcrop", [base], base + ".srf", as_name=as_name)
            same(name, sample_raw, "The screen in colour", "screentoppm", ["./" + name if name[0] == "-" else name],
                 base + ".ppm", {"outline the window (-w)": False})
        for name in ("-x.bin", "-"):
            choose(name, glyphs)
            same(name, glyphs, "Draw the glyph sheet", "fonttopbm", ["./" + name], name[:-4] + ".pbm" if name != "-" else "-.pbm")
        choose("Größe.pbm", b"P4\n3 3\n\0\0\0")
        same("Größe.pbm", b"P4\n3 3\n\0\0\0", "Back to an SRF bitmap", "pbmtosrf", ["Größe.pbm"])

        # A bad file gets a card that says what it is, or that it is none of
        # the files the tools take.
        for name, data, kind in (("empty", b"", "a file these tools do not know"),
                                 ("one", b"x", "a file these tools do not know"),
                                 ("cut.pbm", b"P4\n160 85\n" + bytes(100), "a window (PBM picture)"),
                                 ("short.pal", bytes(767), "a file these tools do not know"),
                                 ("noise", os.urandom(5000), "a GLYPHKIT font file (by its size alone)"),
                                 ("screen", os.urandom(64000), "a screen image (by its size alone)")):
            choose(name, data)
            check(heading(name) == "%s: %s, %d bytes" % (name, kind, len(data)), "the kind of %s: %s" % (name, heading(name)))
        same("cut.pbm", b"P4\n160 85\n" + bytes(100), "Back to an SRF bitmap", "pbmtosrf", ["cut.pbm"])

        # Every result in words: the file written, or what the code means (the
        # README's table) or the tool's refusal.
        same("sample.raw", sample_raw, "Run bitcrop", "bitcrop", ["sample"], "sample.srf")
        check(words["sample.raw"] == "Wrote sample.srf, 1700 bytes.", "bitcrop's result in words: %s" % words["sample.raw"])
        check(words["short.raw"].startswith("Failed with code 100: the input is shorter than the block: fewer than 64000 "
                                            "bytes (bitcrop)"), "a failure's code in words: %s" % words["short.raw"])
        check(words["wide.pbm"] == "Refused: standard input: 161x85 pixels, where 160x85 are expected."
              or words["wide.pbm"].startswith("Refused: wide.pbm: 161x85 pixels"), "a refusal in words: %s" % words["wide.pbm"])
        check("Any tool can still be run on it below" in browser.evaluate(
            "document.querySelector('section[data-name=\"tiny.fnt\"] .about').textContent"),
            "a file of no kind says what the tools take")

        # Results stay, newest first, until removed; a picture is enlarged on
        # request, its pixels sharp.
        card = "document.querySelector('section[data-name=\"FONT.BIN\"]')"
        runs = browser.evaluate(card + ".querySelectorAll('.run').length")
        check(runs >= 3, "every result of a card stays: %d" % runs)
        browser.evaluate("(() => { const z = %s.querySelector('.run select.zoom'); z.value = '3'; "
                         "z.dispatchEvent(new Event('change')); })()" % card)
        check(browser.evaluate(card + ".querySelector('.run canvas').getBoundingClientRect().width") == 384,
              "a glyph sheet enlarged three times is 384 pixels wide")
        browser.evaluate(card + ".querySelector('.run button.remove').click()")
        check(browser.evaluate(card + ".querySelectorAll('.run').length") == runs - 1, "a result is removed")

        # The screen in the colours of a palette file chosen beside it.
        palette = bytes((n * 7) % 256 for n in range(768))
        open(os.path.join(inputs, "my.pal"), "wb").write(palette)
        document = browser.send("DOM.getDocument")["root"]["nodeId"]
        node = browser.send("DOM.querySelector", nodeId=document,
                            selector="section[data-name=\"sample.raw\"] input[type=file]")["nodeId"]
        browser.send("DOM.setFileInputFiles", nodeId=node, files=[os.path.join(inputs, "my.pal")])
        browser.wait_for("document.querySelector('section[data-name=\"sample.raw\"] input[type=file]').dataset.read "
                         "=== '1'", "the palette to be read")
        same("sample.raw", sample_raw, "The screen in colour", "screentoppm", ["-p", "my.pal", "--eight", "sample.raw"],
             "sample.ppm", {"8-bit palette (--eight)": True, "outline the window (-w)": False},
             extra={"my.pal": palette})

        # Something to try: the samples made in the page, as the sample maker
        # makes them; the version and date of the page.
        browser.evaluate("document.getElementById('clear').click()")
        check(browser.evaluate("document.querySelectorAll('#results > section').length") == 0, "the page is cleared")
        browser.evaluate("document.getElementById('samples').click()")
        browser.wait_for("document.querySelectorAll('#results > section').length === 2", "the samples' cards")
        for name, data in (("sample.raw", sample_raw), ("sample.fnt", sample_fnt)):
            same(name, data, "Run bitcrop" if name.endswith(".raw") else "Run fontgrab",
                 "bitcrop" if name.endswith(".raw") else "fontgrab", ["sample"] if name.endswith(".raw") else [name],
                 "sample.srf" if name.endswith(".raw") else "FONT.BIN", what="the page's own " + name)
        check(browser.evaluate("document.getElementById('version').textContent").startswith("bitcrop 1."),
              "the page names its version")

        # Many files: the same file twice is two cards; one action on every
        # file that takes it; every file offered saved in one ZIP, each
        # member the Linux tool's.
        browser.evaluate("document.getElementById('clear').click()")
        tables = {"A.bin": glyphs, "B.bin": table}
        for name, data in tables.items():
            choose(name, data)
        choose("A.bin", glyphs)
        check(browser.evaluate("document.querySelectorAll('section[data-name=\"A.bin\"]').length") == 2,
              "the same file chosen again makes a new card")
        browser.evaluate("document.getElementById('every-action').value = 'Console font (PSF)'; "
                         "document.getElementById('run-every').click()")
        browser.wait_for("[...document.querySelectorAll('#results > section')].every(c => c.dataset.done === '1')",
                         "every file's console font")
        zip_path = os.path.join(downloads, "bitcrop-files.zip")
        if os.path.exists(zip_path):
            os.remove(zip_path)
        browser.evaluate("document.getElementById('save-all').click()")
        deadline = time.time() + 30
        while not os.path.exists(zip_path) and time.time() < deadline:
            time.sleep(0.05)
        time.sleep(0.3)
        members = {}
        if os.path.exists(zip_path):
            try:
                with zipfile.ZipFile(zip_path) as archive:
                    members = {info.filename: archive.read(info) for info in archive.infolist()}
            except zipfile.BadZipFile as fault:
                check(False, "the ZIP reads back: %s" % fault)
        expected = {name[:-4] + ".psf": linux(tools, "fonttopsf", ["-c", "437", name], {name: data},
                                              os.path.join(work, "linux"))[1] for name, data in tables.items()}
        check(members == expected, "Save all gives every file, the Linux tool's: %s" % sorted(members))

        # On a phone's screen, 390 x 844: every checkbox on its own label's
        # line, every control at least 44 x 44 to tap, nothing wider than the
        # screen.
        browser.send("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=1, mobile=True)
        time.sleep(0.3)
        layout = browser.evaluate("(() => { %s })()" % pictures.phone_layout('section[data-kind="table"]'))
        check(layout[0] == [], "on a phone every checkbox stands on its label's line: %s apart" % layout[0])
        check(layout[1] == [], "on a phone every control is at least 44 x 44: %s" % layout[1])
        check(layout[2] <= 390, "on a phone nothing scrolls sideways: %d px wide" % layout[2])
        browser.send("Emulation.clearDeviceMetricsOverride")

        # No request beyond the page's own file; the policy refuses one.
        refused = browser.evaluate("fetch('https://example.invalid/x').then(() => 'sent', () => 'refused')")
        check(refused == "refused", "the content security policy refuses a request to another origin")
        time.sleep(0.5)
        browser.send("Runtime.evaluate", expression="1")  # gathers the events so far
        urls = [e["params"]["request"]["url"] for e in browser.events if e.get("method") == "Network.requestWillBeSent"]
        foreign = [u for u in urls if not u.startswith(("file://", "data:", "blob:"))]
        check(not foreign, "no request to another origin: %s" % foreign)
        exceptions = [e["params"]["exceptionDetails"].get("text") for e in browser.events
                      if e.get("method") == "Runtime.exceptionThrown"]
        errors = [e["params"]["args"] for e in browser.events
                  if e.get("method") == "Runtime.consoleAPICalled" and e["params"].get("type") == "error"]
        check(not exceptions and not errors, "no uncaught error and no console error: %s %s" % (exceptions, errors))

        # Served, the page can be installed and is kept by its worker: opened,
        # the server stopped, opened again, a tool still runs.
        server = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
                                  cwd=os.path.dirname(os.path.abspath(page)), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, text=True)
        try:
            serving = server.stdout.readline()
            port = int(serving.split(" port ")[1].split()[0])
            url = "http://127.0.0.1:%d/bitcrop.html" % port
            browser.send("Page.navigate", url=url)
            browser.wait_for("document.body && document.body.dataset.ready === '1'", "the served page")
            browser.wait_for("!!navigator.serviceWorker.controller", "the page's worker to keep it")
            check(browser.evaluate("document.querySelector('link[rel=manifest]').href") ==
                  "http://127.0.0.1:%d/bitcrop.webmanifest" % port, "the served page names its manifest")
        finally:
            server.kill()
            server.wait()
        browser.send("Page.navigate", url=url)
        browser.wait_for("document.body && document.body.dataset.ready === '1'", "the page without its server")
        choose("offline.bin", glyphs)
        same("offline.bin", glyphs, "Console font (PSF)", "fonttopsf", ["-c", "437", "offline.bin"], "offline.psf",
             {"Code page": "437"}, what="fonttopsf with the server gone")
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    # The stage's proof (scripts/stages_fail.sh) plants a failing check.
    check(not os.environ.get("WEB_TEST_PLANTED_FAILURE"), "planted: a stage that runs this test must fail")
    print("web page: %d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
