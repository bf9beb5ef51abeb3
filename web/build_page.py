"""Assembles the page: web/index.html with its style, the WASI runtime, the
page's script and every tool's WebAssembly module inline (base64), so that
it works opened from disk, where a browser fetches nothing else, and from
any static web server. The content security policy allows exactly these
inline scripts and style, by their hashes, and WebAssembly; no request.
What the page must know of the tools (their code pages) comes from their
sources, as data that no browser runs.

  build_page.py WEB_FOLDER MODULE_FOLDER OUTPUT TOOL...
"""
import base64
import hashlib
import json
import os
import re
import sys


def sha256(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def facts(web):
    """What the page knows of the tools, taken from their sources: the code
    pages that -c takes, as fonts/code_pages.h lists them."""
    header = open(os.path.join(web, "..", "fonts", "code_pages.h"), encoding="utf-8").read()
    names = re.search(r'CODE_PAGE_NAMES = "([^"]*)"', header).group(1)
    return json.dumps({"codePages": names.split(", ")})


def main():
    web, modules, output, tools = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    read = lambda name: open("%s/%s" % (web, name), encoding="utf-8").read()
    style, wasi, page = read("style.css"), read("wasi.js"), read("page.js")
    embedded = "\n".join(
        '<script type="application/wasm-base64" data-tool="%s">%s</script>'
        % (tool, base64.b64encode(open("%s/%s.wasm" % (modules, tool), "rb").read()).decode())
        for tool in tools)
    html = read("index.html")
    for key, value in (("@SCRIPT_HASHES@", sha256(wasi) + " " + sha256(page)), ("@STYLE_HASH@", sha256(style)),
                       ("@STYLE@", style), ("@MODULES@", embedded), ("@FACTS@", facts(web)), ("@WASI@", wasi),
                       ("@PAGE@", page)):
        html = html.replace(key, value)
    open(output, "w", encoding="utf-8").write(html)


if __name__ == "__main__":
    main()
