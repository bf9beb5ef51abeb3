"""Assembles the page: web/index.html with its style, the WASI runtime, the
page's script and every tool's WebAssembly module inline (base64), so that
it works opened from disk, where a browser fetches nothing else, and from
any static web server. The content security policy allows exactly these
inline scripts and style, by their hashes, and WebAssembly; no request.
The modules are gzip-compressed, and the browser's own DecompressionStream
expands them.
What the page must know of the tools (sizes, geometry, code pages) comes
from their sources, as data that no browser runs.

  build_page.py WEB_FOLDER MODULE_FOLDER OUTPUT VERSION BUILD_TIME TOOL...
"""
import base64
import datetime
import gzip
import hashlib
import json
import os
import re
import struct
import sys
import zlib


def sha256(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


# What the page must know of the tools, each from the one header that
# defines it: the name in the page, the header, the C++ constant.
FACTS = (
    ("screenBytes", "bitcrop/screen_layout.h", "RAW_BYTES"),
    ("screenWidth", "bitcrop/screen_layout.h", "RAW_STRIDE"),
    ("windowColumns", "bitcrop/srf_layout.h", "WINDOW_COLUMNS"),
    ("windowRows", "bitcrop/srf_layout.h", "WINDOW_ROWS"),
    ("glyphTableBytes", "fontgrab/glyph_table.h", "GLYPH_TABLE_BYTES"),
    ("glyphCount", "fontgrab/glyph_table.h", "GLYPH_COUNT"),
    ("glyphWidth", "fontgrab/glyph_table.h", "GLYPH_WIDTH"),
    ("glyphHeight", "fontgrab/glyph_table.h", "GLYPH_HEIGHT"),
    ("fontHeaderBytes", "fontgrab/extract_font.h", "FONT_HEADER_BYTES"),
    ("glyphsAcross", "pbm/glyph_sheet.h", "GLYPHS_ACROSS"),
)


def facts(sources):
    """The page's facts as JSON, read off the sources; a constant that is not
    a plain number where the page looks for it stops the build."""
    def header(path):
        return open(os.path.join(sources, path), encoding="utf-8").read()

    known = {}
    for name, path, constant in FACTS:
        found = re.search(r"\b%s = (\d+);" % constant, header(path))
        if not found:
            raise SystemExit("build_page.py: %s holds no number %s" % (path, constant))
        known[name] = int(found.group(1))
    names = re.search(r'CODE_PAGE_NAMES = "([^"]*)"', header("fonts/code_pages.h"))
    if not names:
        raise SystemExit("build_page.py: fonts/code_pages.h holds no CODE_PAGE_NAMES")
    known["codePages"] = names.group(1).split(", ")
    known["codes"] = codes(open(os.path.join(sources, "README.md"), encoding="utf-8").read())
    return known


def plain(markdown):
    """A cell of the README's table as plain words."""
    return re.sub(r"\*\*|`", "", markdown).strip()


def codes(readme):
    """What each exit code means and what to do, from the README's table of
    codes, its one home."""
    table = readme[readme.index("### Codes"):]
    found = {}
    for line in table.splitlines()[4:]:
        if not line.startswith("|"):
            break
        code, meaning, todo = [cell for cell in line.split("|")[1:4]]
        for number in code.split(","):
            found[number.strip()] = {"meaning": plain(meaning), "todo": plain(todo)}
    if "2" not in found or "255" not in found:
        raise SystemExit("build_page.py: the README's table of codes is not where it was")
    return found


def main():
    web, modules, output, version, built, tools = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5], \
        sys.argv[6:]
    known = facts(os.path.join(web, ".."))
    known["version"] = version
    known["built"] = datetime.datetime.fromtimestamp(int(built), datetime.timezone.utc).strftime("%Y-%m-%d")
    read = lambda name: open("%s/%s" % (web, name), encoding="utf-8").read()
    style, wasi, page = read("style.css"), read("wasi.js"), read("page.js")
    # Each module gzip-compressed (the page is a third of its size so), with
    # no time or name in its header: the same bytes from every build.
    embedded = "\n".join(
        '<script type="application/wasm-gzip-base64" data-tool="%s">%s</script>'
        % (tool, base64.b64encode(gzip.compress(open("%s/%s.wasm" % (modules, tool), "rb").read(), 9, mtime=0)).decode())
        for tool in tools)
    html = read("index.html")
    for key, value in (("@SCRIPT_HASHES@", sha256(wasi) + " " + sha256(page)), ("@STYLE_HASH@", sha256(style)),
                       ("@STYLE@", style), ("@MODULES@", embedded), ("@FACTS@", json.dumps(known)), ("@WASI@", wasi),
                       ("@PAGE@", page)):
        html = html.replace(key, value)
    open(output, "w", encoding="utf-8").write(html)
    # Beside the page, for a browser that serves it: what installs it, and
    # the worker that keeps it for use without the server.
    folder = os.path.dirname(output)
    worker = read("service_worker.js").replace("@PAGE_HASH@", hashlib.sha256(html.encode()).hexdigest()[:16])
    open(os.path.join(folder, "bitcrop-sw.js"), "w", encoding="utf-8").write(worker)
    manifest = {"name": "bitcrop and fontgrab", "short_name": "bitcrop", "start_url": "bitcrop.html",
                "display": "standalone", "background_color": "#f4f4f0", "theme_color": "#f4f4f0",
                "description": "The converters for the screen windows and fonts of DOS programs, in the browser.",
                "icons": [{"src": "bitcrop-icon.png", "sizes": "192x192", "type": "image/png"}]}
    open(os.path.join(folder, "bitcrop.webmanifest"), "w", encoding="utf-8").write(json.dumps(manifest, indent=1) + "\n")
    open(os.path.join(folder, "bitcrop-icon.png"), "wb").write(icon())


def png(width, height, rows):
    """A PNG of 8-bit greys, rows a list of bytes a row."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# The icon: a B of 8 x 16 pixels, as a DOS font drew it, 12 screen pixels a
# font pixel, dark on light.
ICON_GLYPH = ["........", "........", "XXXXXX..", ".XX..XX.", ".XX..XX.", ".XX..XX.", ".XXXXX..", ".XX..XX.",
              ".XX..XX.", ".XX..XX.", ".XX..XX.", "XXXXXX..", "........", "........", "........", "........"]


def icon():
    size, scale = 192, 12
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            gx, gy = (x - (size - 8 * scale) // 2) // scale, (y - (size - 16 * scale) // 2) // scale
            row.append(0x11 if 0 <= gx < 8 and 0 <= gy < 16 and ICON_GLYPH[gy][gx] == "X" else 0xF4)
        rows.append(row)
    return png(size, size, rows)


if __name__ == "__main__":
    main()
