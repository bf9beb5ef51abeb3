"""What tests/readme_fonts.sh checks a drawing against.

  readme_check.py sheet BDF          the text of the glyph sheet: the 256
                                     characters of the BDF's glyphs in their
                                     order, 16 to a line (position 0, U+0000,
                                     which no text holds, as a space)
  readme_check.py compare PGM TABLE SCALE
                                     a raw PGM drawing of that sheet from its
                                     top left, each font pixel SCALE x SCALE
                                     screen pixels, against the 4096-byte
                                     glyph table; ends 1 when a pixel differs
                                     or is grey (position 0 is not compared)
"""
import sys


def sheet(bdf):
    characters = []
    for line in open(bdf, encoding="ascii"):
        if line.startswith("ENCODING "):
            code = int(line.split()[1])
            characters.append(" " if code == 0 else chr(code))
    if len(characters) != 256:
        sys.exit("%s has %d glyphs, not 256" % (bdf, len(characters)))
    rows = ["".join(characters[n:n + 16]) for n in range(0, 256, 16)]
    sys.stdout.write("\n".join(rows))


def pgm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P5" or int(fields[3]) != 255:
        sys.exit("%s is not a raw PGM of 8 bits" % path)
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height]


def compare(path, table_path, scale):
    width, height, pixels = pgm(path)
    table = open(table_path, "rb").read()
    if width < 128 * scale or height < 256 * scale:
        sys.exit("%s is %dx%d, smaller than the sheet of %dx%d" % (path, width, height, 128 * scale, 256 * scale))
    wrong = grey = 0
    for y in range(256 * scale):
        for x in range(128 * scale):
            n = y // scale // 16 * 16 + x // scale // 8
            if n == 0:
                continue
            value = pixels[y * width + x]
            grey += value not in (0, 255)
            bit = table[n * 16 + y // scale % 16] & (0x80 >> (x // scale % 8))
            wrong += (value < 128) != bool(bit)
    print("%s: %d pixels differ, %d grey" % (path, wrong, grey))
    return 1 if wrong or grey else 0


if __name__ == "__main__":
    if sys.argv[1] == "sheet":
        sheet(sys.argv[2])
    else:
        sys.exit(compare(sys.argv[2], sys.argv[3], int(sys.argv[4])))
