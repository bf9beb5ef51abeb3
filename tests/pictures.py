"""What the tests that look at pictures share, written once: Chromium's
flags for a browser of a test's own, reading a PNG (Chromium's screenshots)
and a raw PGM (netpbm's), holding a drawing of the glyph sheet to its glyph
table, and measuring the page's controls as a phone shows them. The page's test, the README's check and the font tests use it;
from a shell or a C++ test:

  pictures.py chromium-flags            the flags, one line, blanks between
  pictures.py compare PGM TABLE SCALE   a raw PGM drawing of the sheet from
                                        its top left, each font pixel SCALE x
                                        SCALE screen pixels, against the
                                        4096-byte glyph table; ends 1 when a
                                        pixel differs or is grey (position 0,
                                        which no text can hold, not compared)
"""
import json
import os
import struct
import sys
import zlib

# A browser of its own: nothing fetched from outside (this machine's closed
# network refuses Chromium's own connections, many at a time), no first-run
# dialogue, no GPU.
CHROMIUM_FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-quic", "--hide-scrollbars"]


def chromium_flags():
    """The flags, and as root (a test machine) no sandbox, without which
    Chromium refuses to start as root."""
    return CHROMIUM_FLAGS + (["--no-sandbox"] if os.geteuid() == 0 else [])


def phone_layout(card):
    """The body of a script that measures the page at a phone's width: the
    checkboxes of the card (a CSS selector) that stand off their label's
    line, the first controls smaller than 44 x 44 to tap, and how wide the
    page is."""
    return """const card = document.querySelector(%s);
      const box = (e) => e.getBoundingClientRect();
      const apart = [...card.querySelectorAll('input[type=checkbox]')].filter((c) => {
        const b = box(c), l = box(c.labels[0]), middle = l.top + l.height / 2;
        return middle < b.top || middle > b.bottom; }).map((c) => c.labels[0].textContent);
      const small = [...document.querySelectorAll('button, select, input, a.save')].filter((e) => {
        const b = box(e); return b.width > 0 && (b.width < 44 || b.height < 44); })
        .map((e) => e.tagName + ':' + (e.textContent || e.type)).slice(0, 5);
      return [apart, small, document.scrollingElement.scrollWidth];""" % json.dumps(card)


def png_pixels(png):
    """Width, height and the grey (or RGB averaged) value of each pixel,
    rows of columns, of a PNG of 8 bits a channel, as Chromium's screenshots
    are."""
    at, chunks, width, height, channels = 8, b"", 0, 0, 1
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        data = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", data[:10])
            channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
        elif kind == b"IDAT":
            chunks += data
        at += 12 + length
    raw, stride = zlib.decompress(chunks), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                near = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))
                line[i] = (line[i] + near[2]) & 255
        rows.append(line)
        previous = line
    grey = [[sum(row[x * channels:x * channels + min(3, channels)]) // min(3, channels) for x in range(width)]
            for row in rows]
    return width, height, grey


def pgm_pixels(data):
    """Width, height and the value of each pixel, rows of columns, of a raw
    PGM of 8 bits; None when it is not one."""
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while at < len(data) and not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P5" or int(fields[3]) != 255:
        return None
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height]
    return width, height, [pixels[y * width:(y + 1) * width] for y in range(height)]


def sheet_differences(grey, table, scale=1, glyphs=range(256), origin=(0, 0)):
    """How many screen pixels of a drawing of the glyphs (rows of grey
    values, the sheet of 16 glyphs a row from origin, each font pixel scale x
    scale, a set one black) differ from the glyph table's, and how many are
    grey; glyphs lists the positions held, the others passed over."""
    wrong = greys = 0
    wanted = set(glyphs)
    left, top = origin
    for y in range(256 * scale):
        for x in range(128 * scale):
            n = y // scale // 16 * 16 + x // scale // 8
            if n not in wanted:
                continue
            value = grey[top + y][left + x]
            greys += value not in (0, 255)
            bit = table[n * 16 + y // scale % 16] & (0x80 >> (x // scale % 8))
            wrong += (value < 128) != bool(bit)
    return wrong, greys


def compare(path, table_path, scale):
    picture = pgm_pixels(open(path, "rb").read())
    if picture is None:
        sys.exit("%s is not a raw PGM of 8 bits" % path)
    width, height, grey = picture
    if width < 128 * scale or height < 256 * scale:
        sys.exit("%s is %dx%d, smaller than the sheet of %dx%d" % (path, width, height, 128 * scale, 256 * scale))
    wrong, greys = sheet_differences(grey, open(table_path, "rb").read(), scale, range(1, 256))
    print("%s: %d pixels differ, %d grey" % (path, wrong, greys))
    return 1 if wrong or greys else 0


if __name__ == "__main__":
    if sys.argv[1:2] == ["chromium-flags"]:
        print(" ".join(chromium_flags()))
    elif sys.argv[1:2] == ["compare"] and len(sys.argv) == 5:
        sys.exit(compare(sys.argv[2], sys.argv[3], int(sys.argv[4])))
    else:
        sys.exit(__doc__)
