"""What tests/readme_fonts.sh checks a drawing against.

  readme_check.py sheet BDF          the text of the glyph sheet: the 256
                                     characters of the BDF's glyphs in their
                                     order, 16 to a line (position 0, U+0000,
                                     which no text holds, as a space)
  readme_check.py compare PGM TABLE SCALE
                                     a drawing of that sheet against the
                                     glyph table, as pictures.py compare
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures  # noqa: E402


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


if __name__ == "__main__":
    if sys.argv[1] == "sheet":
        sheet(sys.argv[2])
    else:
        sys.exit(pictures.compare(sys.argv[2], sys.argv[3], int(sys.argv[4])))
