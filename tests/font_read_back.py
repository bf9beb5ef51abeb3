"""Reads an sfnt font that fonttottf or fonttootb wrote back with fontTools,
a reader that is not the project's own, and holds it to the glyph table it
was made of. Prints one line for each fault and ends 1 when there is any.

  font_read_back.py FONT TABLE --width 8|9 --pixel W H --encoding 0|1
                    [--outlines] [--strikes 16,32,48]

The glyphs' pixels are the table's (with --width 9 the ninth column blank but
for 0xC0 to 0xDF, which repeat their eighth); glyph 0, .notdef, is a hollow
box: rows 2 to 13, columns 1 to width - 2, one pixel thick.
"""
import argparse
import struct
import sys

from fontTools.ttLib import TTFont

ASCENT, HEIGHT = 12, 16
faults = []


def fault(text):
    if len(faults) < 40:
        faults.append(text)


def cells(table, width):
    """pixels[glyph][row][column] for the 257 glyphs, .notdef first."""
    notdef = [[r in range(2, 14) and c in range(1, width - 1) and
               (r in (2, 13) or c in (1, width - 2)) for c in range(width)] for r in range(HEIGHT)]
    glyphs = [notdef]
    for n in range(256):
        rows = []
        for r in range(HEIGHT):
            byte = table[n * HEIGHT + r]
            row = [bool(byte & (0x80 >> c)) for c in range(8)]
            if width == 9:
                row.append(row[7] if 0xC0 <= n <= 0xDF else False)
            rows.append(row)
        glyphs.append(rows)
    return glyphs


def check_directory(data):
    """The tables sorted by tag, each checksum right, the whole font summing to
    0xB1B0AFBA with head's adjustment."""
    def checksum(block):
        block += b"\0" * (-len(block) % 4)
        return sum(struct.unpack(">%dI" % (len(block) // 4), block)) & 0xFFFFFFFF

    count = struct.unpack(">H", data[4:6])[0]
    tags = []
    for i in range(count):
        tag, stored, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tags.append(tag)
        block = bytearray(data[offset:offset + length])
        if tag == b"head":
            block[8:12] = b"\0\0\0\0"
        if checksum(bytes(block)) != stored:
            fault("table %s: checksum %08x, stored %08x" % (tag.decode(), checksum(bytes(block)), stored))
    if tags != sorted(tags):
        fault("the directory is not sorted by tag: %s" % b" ".join(tags).decode())
    if checksum(data) != 0xB1B0AFBA:
        fault("the font sums to %08x, not B1B0AFBA" % checksum(data))


def winding(contours, x, y):
    """The non-zero rule's count at (x, y) over straight closed contours."""
    count = 0
    for points in contours:
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if y0 <= y < y1 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
                count += 1
            elif y1 <= y < y0 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
                count -= 1
    return count


def check_outlines(font, glyphs, width, pw, ph):
    glyf, hmtx = font["glyf"], font["hmtx"]
    top = ASCENT * ph
    order = font.getGlyphOrder()

    def pixel(g, column, row):
        return 0 <= column < width and 0 <= row < HEIGHT and glyphs[g][row][column]

    for g, name in enumerate(order):
        glyph = glyf[name]
        advance, lsb = hmtx[name]
        if advance != width * pw:
            fault("%s: advance %d, not %d" % (name, advance, width * pw))
        if glyph.numberOfContours <= 0:
            if any(any(row) for row in glyphs[g]):
                fault("%s: no contours for a glyph with pixels" % name)
            continue
        coordinates, ends, flags = glyph.getCoordinates(glyf)
        if any(not flag & 1 for flag in flags):
            fault("%s: a point off the curve" % name)
        contours, start = [], 0
        for end in ends:
            contours.append([tuple(p) for p in coordinates[start:end + 1]])
            start = end + 1
        xs, ys = [p[0] for p in coordinates], [p[1] for p in coordinates]
        box = (min(xs), min(ys), max(xs), max(ys))
        if (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax) != box:
            fault("%s: stored box %s, its points give %s" % (name, (glyph.xMin, glyph.yMin, glyph.xMax, glyph.yMax), box))
        if lsb != box[0]:
            fault("%s: left side bearing %d, xMin %d" % (name, lsb, box[0]))
        # Filled exactly where the pixels are, at every pixel centre.
        for row in range(HEIGHT):
            for column in range(width):
                inside = winding(contours, (column + 0.5) * pw, top - (row + 0.5) * ph) != 0
                if inside != glyphs[g][row][column]:
                    fault("%s: pixel row %d column %d %s" % (name, row, column, "filled" if inside else "empty"))
        # Every edge along the grid with its pixel on the right and none on
        # the left: outer contours clockwise, holes counter-clockwise.
        for points in contours:
            for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
                if x0 != x1 and y0 != y1 or (x0, y0) == (x1, y1):
                    fault("%s: an edge %s-%s off the grid's lines" % (name, (x0, y0), (x1, y1)))
                    continue
                if x0 % pw or x1 % pw or (top - y0) % ph or (top - y1) % ph:
                    fault("%s: a corner %s off the pixel grid" % (name, (x0, y0)))
                    continue
                c0, c1, r0, r1 = x0 // pw, x1 // pw, (top - y0) // ph, (top - y1) // ph
                if r0 == r1:  # horizontal: going right, the filled side is below
                    for c in range(min(c0, c1), max(c0, c1)):
                        below, above = pixel(g, c, r0), pixel(g, c, r0 - 1)
                        right, left = (below, above) if c1 > c0 else (above, below)
                        if not right or left:
                            fault("%s: edge at row line %d, column %d runs the wrong way" % (name, r0, c))
                else:  # vertical: going up, the filled side is to the right
                    for r in range(min(r0, r1), max(r0, r1)):
                        east, west = pixel(g, c0, r), pixel(g, c0 - 1, r)
                        right, left = (east, west) if r1 < r0 else (west, east)
                        if not right or left:
                            fault("%s: edge at column line %d, row %d runs the wrong way" % (name, c0, r))


def check_metrics(font):
    """maxp, head's box, hhea and OS/2 against what fontTools computes."""
    maxp, head, hhea, os2 = font["maxp"], font["head"], font["hhea"], font["OS/2"]
    stored = {
        "maxp": {k: getattr(maxp, k) for k in ("numGlyphs", "maxPoints", "maxContours") if hasattr(maxp, k)},
        "head": (head.xMin, head.yMin, head.xMax, head.yMax),
        "hhea": {k: getattr(hhea, k) for k in ("advanceWidthMax", "minLeftSideBearing", "minRightSideBearing",
                                              "xMaxExtent")},
        "OS/2": {k: getattr(os2, k) for k in ("xAvgCharWidth", "usFirstCharIndex", "usLastCharIndex")},
    }
    if "glyf" in font:
        maxp.recalc(font)
    hhea.recalc(font)
    os2.recalcAvgCharWidth(font)
    characters = [c for table in font["cmap"].tables for c in table.cmap]
    if characters:
        os2.usFirstCharIndex, os2.usLastCharIndex = min(characters), min(max(characters), 0xFFFF)
    computed = {
        "maxp": {k: getattr(maxp, k) for k in stored["maxp"]},
        "head": (head.xMin, head.yMin, head.xMax, head.yMax),
        "hhea": {k: getattr(hhea, k) for k in stored["hhea"]},
        "OS/2": {k: getattr(os2, k) for k in stored["OS/2"]},
    }
    for table in stored:
        if stored[table] != computed[table]:
            fault("%s holds %s, the glyphs give %s" % (table, stored[table], computed[table]))


def check_strikes(font, glyphs, width, ppems):
    sizes = [strike.bitmapSizeTable.ppemY for strike in font["EBLC"].strikes]
    if sizes != ppems:
        fault("strikes at %s pixels, not %s" % (sizes, ppems))
        return
    order = font.getGlyphOrder()
    for strike, data in zip(font["EBLC"].strikes, font["EBDT"].strikeData):
        size = strike.bitmapSizeTable
        k = size.ppemY // HEIGHT
        for g, name in enumerate(order):
            if name not in data:
                fault("strike %d: no image of %s" % (size.ppemY, name))
                continue
            image = data[name]
            metrics = image.metrics if hasattr(image, "metrics") else None
            if metrics is None:
                for subtable in strike.indexSubTables:
                    if name in subtable.names:
                        metrics = subtable.metrics
            if (metrics.width, metrics.height, metrics.horiAdvance) != (width * k, HEIGHT * k, width * k):
                fault("strike %d: %s is %dx%d, advance %d" % (size.ppemY, name, metrics.width, metrics.height,
                                                              metrics.horiAdvance))
                continue
            # Images of formats 2, 5 and 7 are bit-aligned: the rows one
            # after the other, the leftmost pixel the most significant bit.
            bit_aligned = type(image).__name__[-1] in "257"
            row_bits = width * k if bit_aligned else (width * k + 7) // 8 * 8
            bits = image.imageData
            for row in range(HEIGHT * k):
                for x in range(width * k):
                    at = row * row_bits + x
                    on = at // 8 < len(bits) and bool(bits[at // 8] & (0x80 >> (at % 8)))
                    if on != glyphs[g][row // k][x // k]:
                        fault("strike %d: %s pixel %d, %d" % (size.ppemY, name, x, row))


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("font")
    arguments.add_argument("table")
    arguments.add_argument("--width", type=int, required=True)
    arguments.add_argument("--pixel", type=int, nargs=2, required=True)
    arguments.add_argument("--encoding", type=int, required=True)
    arguments.add_argument("--outlines", action="store_true")
    arguments.add_argument("--strikes", default="")
    given = arguments.parse_args()
    data = open(given.font, "rb").read()
    table = open(given.table, "rb").read()
    glyphs = cells(table, given.width)
    font = TTFont(given.font, recalcBBoxes=False, recalcTimestamp=False)
    if data[:4] != b"wOF2":
        check_directory(data)
    for tag in font.keys():
        font[tag]
    if font.getGlyphOrder()[0] != ".notdef" or len(font.getGlyphOrder()) != 257:
        fault("glyph order %s..., not .notdef and 256 glyphs" % font.getGlyphOrder()[:3])
    subtables = [(t.platformID, t.platEncID, t.format) for t in font["cmap"].tables]
    if subtables != [(3, given.encoding, 4)]:
        fault("cmap subtables %s, not [(3, %d, 4)]" % (subtables, given.encoding))
    if given.outlines:
        check_outlines(font, glyphs, given.width, *given.pixel)
    elif "glyf" in font:
        fault("outlines in a font of bitmaps only")
    ppems = [int(s) for s in given.strikes.split(",") if s]
    if ppems:
        check_strikes(font, glyphs, given.width, ppems)
    elif "EBLC" in font:
        fault("a strike where none belongs")
    check_metrics(font)
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
