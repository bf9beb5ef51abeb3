"""The page (build/wasm/bitcrop.html) in the two other browser engines, as
a user would use it, beside the Linux tools: Firefox ESR over Marionette
(its own protocol, a TCP port of loopback) and WebKitGTK, the engine of
Safari, over W3C WebDriver (WebKitWebDriver, under Xvfb). Python's own
library only. In each: files chosen through the picker, buttons pressed by
the mouse and by the keyboard, every file offered the Linux tool's byte for
byte, the glyph sheet's screenshot pixel for pixel, the boxes of the
controls at the narrowest width the engine takes (390 px in WebKit; a
headless Firefox window is never narrower than 500), the policy refusing a
request, no request but the page's own, no uncaught error.

  web_engines_test.py PAGE LINUX_TOOLS SAMPLES CONSOLE_FONT [ENGINE...]
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402
from web_page_test import check, failures, linux  # noqa: E402

DEADLINE = 60  # seconds, for any one answer of a browser


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, what):
    deadline = time.time() + DEADLINE
    while time.time() < deadline:
        if process.poll() is not None:
            raise RuntimeError("%s ended at its start" % what)
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("%s did not listen in time" % what)


class Firefox:
    """Firefox ESR, headless, over Marionette: each message its length, a
    colon and a JSON text; commands [0, id, name, parameters], answers [1, id,
    error, result]."""
    name = "Firefox ESR"

    def __init__(self, work):
        profile = os.path.join(work, "firefox")
        os.makedirs(profile)
        port = free_port()
        with open(os.path.join(profile, "user.js"), "w") as prefs:
            prefs.write('user_pref("marionette.port", %d);\n' % port)
            # Nothing fetched from outside: no updates, no telemetry.
            for pref in ("app.update.enabled", "datareporting.policy.dataSubmissionEnabled",
                         "toolkit.telemetry.enabled", "browser.safebrowsing.malware.enabled",
                         "browser.safebrowsing.phishing.enabled", "network.captive-portal-service.enabled"):
                prefs.write('user_pref("%s", false);\n' % pref)
        self.process = subprocess.Popen([shutil.which("firefox-esr"), "--headless", "--marionette", "--no-remote",
                                         "--profile", profile], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(port, self.process, "Firefox")
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
        self.buffer, self.next_id = b"", 0
        self.receive()  # the greeting
        self.command("WebDriver:NewSession", capabilities={})

    def receive(self):
        while b":" not in self.buffer:
            self.buffer += self.read()
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self.read()
        self.buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def read(self):
        chunk = self.socket.recv(1 << 20)  # the socket's timeout bounds the wait
        if not chunk:
            raise RuntimeError("Firefox ended")
        return chunk

    def command(self, name, **parameters):
        self.next_id += 1
        message = json.dumps([0, self.next_id, name, parameters]).encode()
        self.socket.sendall(str(len(message)).encode() + b":" + message)
        while True:
            answer = self.receive()
            if answer[0] == 1 and answer[1] == self.next_id:
                if answer[2]:
                    raise RuntimeError("%s: %s" % (name, answer[2]))
                return answer[3]

    def open(self, url):
        self.command("WebDriver:Navigate", url=url)

    def script(self, source, *args):
        return self.command("WebDriver:ExecuteScript", script=source, args=list(args)).get("value")

    def element(self, selector):
        found = self.command("WebDriver:FindElement", using="css selector", value=selector)["value"]
        return found.get("element-6066-11e4-a52e-4f735466cecf") or next(iter(found.values()))

    def send_keys(self, selector, text):
        self.command("WebDriver:ElementSendKeys", id=self.element(selector), text=text)

    def screenshot(self, selector):
        """The element's pixels as rows of grey values."""
        png = base64.b64decode(self.command("WebDriver:TakeScreenshot", id=self.element(selector))["value"])
        return pictures.png_pixels(png)[2]

    def window(self, width, height):
        self.command("WebDriver:SetWindowRect", width=width, height=height)

    def close(self):
        try:
            self.command("Marionette:Quit")
        except (OSError, RuntimeError):
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class WebKit:
    """WebKitGTK's MiniBrowser, over W3C WebDriver (WebKitWebDriver on a port
    of loopback), in an X server of its own (Xvfb)."""
    name = "WebKitGTK"
    ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

    def __init__(self, work):
        port = free_port()
        self.process = subprocess.Popen([shutil.which("xvfb-run"), "-a", "-s", "-screen 0 1280x1024x24",
                                         shutil.which("WebKitWebDriver"), "--port=%d" % port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for_port(port, self.process, "WebKitWebDriver")
        self.url = "http://127.0.0.1:%d" % port
        self.session = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"args": ["--automation"]}}}})["sessionId"]

    def call(self, method, path, body=None):
        request = urllib.request.Request(self.url + path, method=method,
                                         data=None if body is None else json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=DEADLINE) as answer:
                return json.load(answer)["value"]
        except urllib.error.HTTPError as refused:
            raise RuntimeError("%s %s: %s" % (method, path, refused.read()[:300]))

    def at(self, path):
        return "/session/%s%s" % (self.session, path)

    def open(self, url):
        self.call("POST", self.at("/url"), {"url": url})

    def script(self, source, *args):
        return self.call("POST", self.at("/execute/sync"), {"script": source, "args": list(args)})

    def element(self, selector):
        return self.call("POST", self.at("/element"), {"using": "css selector", "value": selector})[self.ELEMENT]

    def send_keys(self, selector, text):
        self.call("POST", self.at("/element/%s/value" % self.element(selector)), {"text": text})

    def screenshot(self, selector):
        # The window's screenshot, cut to the element's box: this driver's
        # screenshot of an element is taken from elsewhere on the page.
        width, height, grey = pictures.png_pixels(base64.b64decode(self.call("GET", self.at("/screenshot"))))
        x, y, w, h = [round(v) for v in self.script(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.x, r.y, r.width, r.height];",
            selector)]
        return [row[x:x + w] for row in grey[y:y + h]]

    def window(self, width, height):
        self.call("POST", self.at("/window/rect"), {"width": width, "height": height})

    def close(self):
        try:
            self.call("DELETE", self.at(""))
        except (OSError, RuntimeError):
            pass
        try:
            os.killpg(self.process.pid, 15)
            self.process.wait(timeout=20)
        except (OSError, subprocess.TimeoutExpired):
            os.killpg(self.process.pid, 9)
            self.process.wait()


ENGINES = {"firefox": Firefox, "webkit": WebKit}

# The newest result of a card: its words and every file it offers, in base64.
NEWEST = """const card = document.querySelector('section[data-name="' + arguments[0] + '"]');
const run = card.querySelector('.result .run');
const encoded = (bytes) => { let text = ''; for (let i = 0; i < bytes.length; i += 8192)
  text += String.fromCharCode(...bytes.subarray(i, i + 8192)); return btoa(text); };
return [run.querySelector('.words').textContent, run.querySelector('.status').textContent,
        [...run.querySelectorAll('a.save')].map((a) => [a.download, encoded(Page.bytesOf(a))])];"""


def drive(engine, page, tools, samples, console_font, work):
    browser = engine(work)
    inputs = os.path.join(work, "inputs-" + engine.__name__)
    os.makedirs(inputs)

    def wait_for(condition, what, *args):
        deadline = time.time() + DEADLINE
        while time.time() < deadline:
            if browser.script("return !!(" + condition + ");", *args):
                return
            time.sleep(0.05)
        raise RuntimeError("%s: waited in vain for %s" % (engine.name, what))

    def choose(name, data):
        path = os.path.join(inputs, name)
        with open(path, "wb") as file:
            file.write(data)
        browser.send_keys("#files", path)
        wait_for("document.querySelector('section[data-name=\"' + arguments[0] + '\"]')", name, name)

    def press(name, label, by_keyboard=False):
        card = "document.querySelector('section[data-name=\"' + arguments[0] + '\"]')"
        done = browser.script("return " + card + ".dataset.done || '0';", name)
        if by_keyboard:
            # Focus on the button, and Enter, as a user of the keyboard.
            browser.script("for (const b of " + card + ".querySelectorAll('.actions button')) if (b.textContent === "
                           "arguments[1]) { b.setAttribute('data-pressed', ''); }", name, label)
            browser.send_keys("section[data-name=\"%s\"] button[data-pressed]" % name, "\ue007")
            browser.script("for (const b of document.querySelectorAll('[data-pressed]')) b.removeAttribute('data-pressed');")
        else:
            browser.script("[..." + card + ".querySelectorAll('button')].find((b) => b.textContent === arguments[1])"
                           ".click();", name, label)
        wait_for("(" + card + ".dataset.done || '0') !== arguments[1]", label + " to end", name, done)
        words, status, files = browser.script(NEWEST, name)
        return words, int(status.split()[-1]), {file: base64.b64decode(data) for file, data in files}

    def same(name, data, label, tool, args, made, by_keyboard=False):
        what = "%s: %s %s on %s" % (engine.name, tool, " ".join(args), name)
        words, status, files = press(name, label, by_keyboard)
        expected_status, out, err, written = linux(tools, tool, args, {name: data}, os.path.join(work, "linux"))
        check(status == expected_status, "%s: status %s, the Linux tool's %s" % (what, status, expected_status))
        expected = written.get(made) if tool in ("bitcrop", "fontgrab") else out
        check(files.get(made) == expected, "%s: the %s offered is the Linux tool's, byte for byte" % (what, made))
        return files.get(made)

    try:
        browser.window(1280, 1000)
        browser.open("file://" + os.path.abspath(page))
        wait_for("document.body && document.body.dataset.ready === '1'", "the page's programs")
        sample_raw = open(os.path.join(samples, "sample.raw"), "rb").read()
        sample_fnt = open(os.path.join(samples, "sample.fnt"), "rb").read()
        glyphs = open(os.path.join(samples, "FONT.BIN"), "rb").read()
        font = open(console_font, "rb").read()
        choose("sample.raw", sample_raw)
        same("sample.raw", sample_raw, "Run bitcrop", "bitcrop", ["sample"], "sample.srf")
        same("sample.raw", sample_raw, "The screen in colour", "screentoppm", ["sample.raw"], "sample.ppm")
        choose("sample.fnt", sample_fnt)
        same("sample.fnt", sample_fnt, "Run fontgrab", "fontgrab", ["sample.fnt"], "FONT.BIN", by_keyboard=True)
        choose("FONT.BIN", glyphs)
        for label, tool, args, made in (
                ("Draw the glyph sheet", "fonttopbm", ["FONT.BIN"], "FONT.pbm"),
                ("Console font (PSF)", "fonttopsf", ["-c", "437", "FONT.BIN"], "FONT.psf"),
                ("X font (BDF)", "fonttobdf", ["-c", "437", "FONT.BIN"], "FONT.bdf"),
                ("TrueType font (TTF)", "fonttottf", ["-c", "437", "FONT.BIN"], "FONT.ttf"),
                ("Web font (WOFF2)", "fonttottf", ["-c", "437", "--woff2", "FONT.BIN"], "FONT.woff2")):
            same("FONT.BIN", glyphs, label, tool, args, made)
        font_name = os.path.basename(console_font)
        choose(font_name, font)
        same(font_name, font, "The glyph table", "psftofont", ["-c", "437", font_name], font_name.split(".")[0] + ".bin")

        # The glyph sheet as the engine draws it, at twice its size, on a page
        # that holds it alone, at its top.
        browser.script("document.getElementById('clear').click();")
        choose("sheet.bin", glyphs)
        press("sheet.bin", "Draw the glyph sheet")
        # In view, painted: a screenshot shows what the window last painted,
        # which lags a scroll by a frame or more.
        browser.script("document.querySelector('section[data-name=\"sheet.bin\"] .run canvas').scrollIntoView();")
        for _ in range(3):
            time.sleep(0.5)
            grey = browser.screenshot('section[data-name="sheet.bin"] .run canvas')
            width, height = (len(grey[0]) if grey else 0), len(grey)
            zoom = width // 128
            wrong, greys = pictures.sheet_differences(grey, glyphs, zoom) \
                if (width, height) == (128 * zoom, 256 * zoom) else (-1, -1)
            if wrong == 0 and greys == 0:
                break
        check(zoom == 2 and wrong == 0 and greys == 0, "%s: the glyph sheet's screenshot is the table's: %dx%d, %d "
              "pixels differ, %d grey" % (engine.name, width, height, wrong, greys))

        # Narrow, as on a phone.
        narrowest = 390 if engine is WebKit else 500
        browser.window(narrowest, 844)
        time.sleep(0.3)
        width = browser.script("return window.innerWidth;")
        choose("FONT.BIN", glyphs)
        layout = browser.script(pictures.phone_layout('section[data-name="FONT.BIN"]'))
        check(width <= max(narrowest, 500), "%s: a window %d px wide" % (engine.name, width))
        check(layout[0] == [], "%s at %d px: every checkbox on its label's line: %s apart" % (engine.name, width, layout[0]))
        check(layout[1] == [], "%s at %d px: every control at least 44 x 44: %s" % (engine.name, width, layout[1]))
        check(layout[2] <= width, "%s at %d px: nothing scrolls sideways: %d px" % (engine.name, width, layout[2]))

        # The policy refuses a request; none but the page's own was made.
        refused = browser.script("return fetch('https://example.invalid/x').then(() => 'sent', () => 'refused');")
        check(refused == "refused", "%s: the policy refuses a request to another origin" % engine.name)
        foreign = browser.script("return performance.getEntriesByType('resource').map((e) => e.name)"
                                 ".filter((n) => !/^(file|data|blob):/.test(n));")
        check(foreign == [], "%s: no request to another origin: %s" % (engine.name, foreign))
    finally:
        browser.close()


def main():
    page, tools, samples, console_font = sys.argv[1:5]
    engines = sys.argv[5:] or list(ENGINES)
    work = tempfile.mkdtemp()
    try:
        for name in engines:
            started = time.time()
            drive(ENGINES[name], page, os.path.abspath(tools), samples, console_font, work)
            print("%s: %.0f s" % (ENGINES[name].name, time.time() - started))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    check(not os.environ.get("WEB_ENGINES_PLANTED_FAILURE"), "planted: a stage that runs this test must fail")
    for failure in failures:
        print("FAILED: " + failure)
    print("web engines: %d checks failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
