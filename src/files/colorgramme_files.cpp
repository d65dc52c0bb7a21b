#include "files/colorgramme_files.h"

#include <cerrno>
#include <cstdio>

#include "files/jpeg_encoding.h"
#include "files/png_encoding.h"

namespace quarne {

namespace {

// The two-digit month and the four-digit year.
std::string MonthYearDigits(int month, int year) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d%04d", month, year);
  return digits;
}

FileWriteOutcome WriteEncoded(const std::string& name, const std::string& bytes) {
  if (bytes.empty()) return {false, EINVAL, name + ": the image could not be encoded"};
  return ReplaceFileReporting(name, bytes);
}

}  // namespace

std::string ColorgrammePngName(std::string_view observer, int month, int year) {
  return std::string(observer) + "_" + MonthYearDigits(month, year) + "rmob.png";
}

std::string ColorgrammeJpegName(std::string_view observer, int month, int year) {
  return std::string(observer) + "_" + MonthYearDigits(month, year) + ".jpg";
}

ColorgrammeFiles WriteColorgrammeFiles(const RgbImage& image, std::string_view observer, int month, int year) {
  ColorgrammeFiles files;
  files.png_name = ColorgrammePngName(observer, month, year);
  files.jpeg_name = ColorgrammeJpegName(observer, month, year);
  files.jpeg_bytes = JpegBytes(image, ColorgrammeJpegQuality);
  files.png = WriteEncoded(files.png_name, PngBytes(image));
  files.jpeg = WriteEncoded(files.jpeg_name, files.jpeg_bytes);
  return files;
}

}  // namespace quarne
