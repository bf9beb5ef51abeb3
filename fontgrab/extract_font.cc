#include "fontgrab/extract_font.h"

#include "frame/bytefile.h"
#include "frame/console.h"
#include "frame/failure.h"

namespace fontgrab {
namespace {

GlyphTable glyph_table;
frame::ByteFile font_file;
frame::ByteFile output_file;

}  // namespace

void extract_font() {
  using namespace frame;
  frame_start(FONTGRAB_LOCATION_FILE);
  write_line(FONTGRAB_BANNER);
  check_io();
  write_line("");
  check_io();

  const Text font_name = obtain_name(FONTGRAB_PROMPT);

  // The font file is read and closed before FONT.BIN is created, so it may
  // itself be FONT.BIN.
  bind_file(font_file, font_name);
  open_existing(font_file, 1);
  check_io();
  seek_file(font_file, FONT_HEADER_BYTES);
  check_io();
  read_exact(font_file, glyph_table.data(), GLYPH_TABLE_BYTES);
  check_io();
  close_file(font_file);
  check_io();

  bind_file(output_file, FONT_OUTPUT_NAME);
  create_file(output_file, 1);
  check_io();
  write_exact(output_file, glyph_table.data(), GLYPH_TABLE_BYTES);
  check_io();
  close_file(output_file);
  check_io();

  halt(0);
}

}  // namespace fontgrab
