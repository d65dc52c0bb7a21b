#include "files/jpeg_encoding.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h leaves size_t and FILE to be declared first.
#include <jpeglib.h>

namespace quarne {

namespace {

// libjpeg's own error handler ends the process; this one long-jumps back instead.
struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<Failure*>(codec->err)->back, 1);
}

void SilentMessage(j_common_ptr) {}

void Configure(jpeg_compress_struct& codec, const RgbImage& image, int quality) {
  codec.image_width = static_cast<JDIMENSION>(image.width);
  codec.image_height = static_cast<JDIMENSION>(image.height);
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, std::clamp(quality, 1, 100), TRUE);
  // The map's cells are 6 pixels wide, less than the 16 over which halved colour would
  // smear them into their black gaps.
  for (int component = 0; component < 3; ++component) {
    codec.comp_info[component].h_samp_factor = 1;
    codec.comp_info[component].v_samp_factor = 1;
  }
  codec.optimize_coding = TRUE;
}

// Everything that needs releasing after a failure lives in the caller's frame.
bool Encode(jpeg_compress_struct& codec, const RgbImage& image, int quality, unsigned char*& buffer,
            unsigned long& size) {
  Failure& failure = *reinterpret_cast<Failure*>(codec.err);
  if (setjmp(failure.back)) return false;
  jpeg_create_compress(&codec);
  jpeg_mem_dest(&codec, &buffer, &size);
  Configure(codec, image, quality);
  jpeg_start_compress(&codec, TRUE);
  const std::size_t row_bytes = static_cast<std::size_t>(image.width) * 3;
  while (codec.next_scanline < codec.image_height) {
    // libjpeg takes rows as non-const pointers but only reads them.
    JSAMPROW row = const_cast<JSAMPLE*>(image.bytes.data() + codec.next_scanline * row_bytes);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  return true;
}

}  // namespace

std::string JpegBytes(const RgbImage& image, int quality) {
  if (!WellFormed(image)) return {};
  jpeg_compress_struct codec{};
  Failure failure{};
  codec.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JumpBack;
  failure.manager.output_message = SilentMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool encoded = Encode(codec, image, quality, buffer, size);
  jpeg_destroy_compress(&codec);
  std::string bytes = encoded ? std::string(reinterpret_cast<const char*>(buffer), size) : std::string();
  std::free(buffer);
  return bytes;
}

}  // namespace quarne
