#include "pbm/pbm_reader.h"

namespace pbm {
namespace {

// No picture these tools take is near this; larger numbers are refused
// before they could overflow anything.
constexpr std::size_t LARGEST_NUMBER = 1u << 30;

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class Reader {
 public:
  explicit Reader(std::FILE* in) : in_(in) {}

  // The next byte, with comments (from # to the end of the line) taken as
  // a line end, as netpbm reads headers and plain rasters.
  int next_skipping_comments() {
    int c = std::getc(in_);
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF) c = std::getc(in_);
    }
    return c;
  }

  // A decimal number after optional white space and comments.
  bool number(std::size_t& value, std::string& error, const char* what) {
    int c = next_skipping_comments();
    while (is_space(c)) c = next_skipping_comments();
    if (c < '0' || c > '9') {
      error = c == EOF ? std::string("the header ends before its ") + what : std::string("the header's ") + what + " is not a number";
      return false;
    }
    value = 0;
    while (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<std::size_t>(c - '0');
      if (value > LARGEST_NUMBER) {
        error = std::string("the header's ") + what + " is far too large";
        return false;
      }
      c = std::getc(in_);
    }
    // One white-space byte (or a comment) ends the number; for a raw raster it
    // is the last byte before the pixels.
    if (c == '#') {
      while (c != '\n' && c != '\r' && c != EOF) c = std::getc(in_);
    }
    if (c != EOF && !is_space(c) && c != '\n') {
      error = std::string("the header's ") + what + " is not a number";
      return false;
    }
    if (c == EOF) ended_ = true;
    return true;
  }

  bool ended() const { return ended_; }
  std::FILE* file() const { return in_; }

 private:
  std::FILE* in_;
  bool ended_ = false;
};

std::string kind_of(int second) {
  switch (second) {
    case '2': case '5': return "a PGM (grey) picture";
    case '3': case '6': return "a PPM (colour) picture";
    case '7': return "a PAM picture";
    default: return "not a netpbm picture";
  }
}

bool read_raw(Reader& reader, Bitmap& out, std::string& error) {
  const std::size_t bytes = out.rows.size();
  if (reader.ended() || std::fread(out.rows.data(), 1, bytes, reader.file()) != bytes) {
    error = "the picture ends before its last row";
    return false;
  }
  // Padding bits at the end of each row are not pixels.
  const std::size_t spare = out.row_bytes() * 8 - out.width;
  if (spare > 0) {
    const auto keep = static_cast<std::uint8_t>(0xFFu << spare);
    for (std::size_t y = 0; y < out.height; ++y) out.rows[(y + 1) * out.row_bytes() - 1] &= keep;
  }
  return true;
}

bool read_plain(Reader& reader, Bitmap& out, std::string& error) {
  for (std::size_t y = 0; y < out.height; ++y) {
    for (std::size_t x = 0; x < out.width; ++x) {
      int c = reader.ended() ? EOF : reader.next_skipping_comments();
      while (is_space(c)) c = reader.next_skipping_comments();
      if (c == EOF) {
        error = "the picture ends before its last row";
        return false;
      }
      if (c != '0' && c != '1') {
        error = "a plain PBM pixel is neither 0 nor 1";
        return false;
      }
      out.set(x, y, c == '1');
    }
  }
  return true;
}

}  // namespace

bool read_pbm(std::FILE* in, std::size_t width, std::size_t height, Bitmap& out, std::string& error) {
  const int first = std::getc(in);
  const int second = first == EOF ? EOF : std::getc(in);
  if (first == EOF) {
    error = "empty, not a PBM picture";
    return false;
  }
  if (first != 'P' || (second != '1' && second != '4')) {
    error = first == 'P' ? kind_of(second) + ", not a PBM picture" : "not a PBM picture";
    // A picture of another kind is one command away from a PBM.
    if (first == 'P' && second >= '2' && second <= '7') {
      error += " (make one with netpbm's 'pamthreshold | pamtopnm' or ImageMagick's 'convert -threshold 50%')";
    }
    return false;
  }
  Reader reader(in);
  std::size_t w = 0, h = 0;
  if (!reader.number(w, error, "width") || !reader.number(h, error, "height")) return false;
  if (w != width || h != height) {
    error = std::to_string(w) + "x" + std::to_string(h) + " pixels, where " + std::to_string(width) + "x" +
            std::to_string(height) + " are expected";
    return false;
  }
  out = Bitmap(width, height);
  return second == '4' ? read_raw(reader, out, error) : read_plain(reader, out, error);
}

}  // namespace pbm
