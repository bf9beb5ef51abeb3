// gdi_font.exe FONT FAMILY PIXELS TEXT: draws the lines of the UTF-8 file
// TEXT in the font file FONT, loaded for this process alone, as a Windows
// program draws text with GDI: black on white at PIXELS pixels, a line every
// PIXELS pixels from the top left. Writes the drawing as a PGM picture on
// standard output, 8 x 16 cells of PIXELS / 16 pixels each way per glyph,
// 16 glyphs across. Exit status 1 when a step fails, with what failed.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int failed(const char* what) {
  std::fprintf(stderr, "gdi_font: %s failed (%lu)\n", what, GetLastError());
  return 1;
}

std::wstring wide(const std::string& utf8) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: gdi_font FONT FAMILY PIXELS TEXT\n");
    return 1;
  }
  const int pixels = std::atoi(argv[3]);
  if (AddFontResourceExW(wide(argv[1]).c_str(), FR_PRIVATE, nullptr) == 0) return failed("AddFontResourceExW");
  std::FILE* file = std::fopen(argv[4], "rb");
  if (file == nullptr) return failed("reading the text");
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  std::vector<std::wstring> lines;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(wide(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) break;
    start = end + 1;
  }

  const int width = 8 * 16 * pixels / 16, height = static_cast<int>(lines.size()) * pixels;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture == nullptr) return failed("CreateDIBSection");
  SelectObject(dc, picture);
  RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, FIXED_PITCH, wide(argv[2]).c_str());
  if (font == nullptr) return failed("CreateFontW");
  SelectObject(dc, font);
  wchar_t face[LF_FACESIZE]{};
  GetTextFaceW(dc, LF_FACESIZE, face);
  if (wide(argv[2]) != face) {
    std::fprintf(stderr, "gdi_font: GDI chose another font\n");
    return 1;
  }
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    TextOutW(dc, 0, static_cast<int>(row) * pixels, lines[row].data(), static_cast<int>(lines[row].size()));
  }
  GdiFlush();

  _setmode(_fileno(stdout), _O_BINARY);
  std::printf("P5\n%d %d\n255\n", width, height);
  const auto* pixel = static_cast<const unsigned char*>(bits);
  for (int i = 0; i < width * height; ++i) std::fputc(pixel[4 * i + 1], stdout);  // green, as grey
  std::fflush(stdout);
  RemoveFontResourceExW(wide(argv[1]).c_str(), FR_PRIVATE, nullptr);
  return 0;
}
