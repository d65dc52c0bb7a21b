// The colorgramme's files: their names, the PNG and JPEG bytes read back, and the safe
// rewrite that hands a failure back without stopping the station.

#include "files/colorgramme_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

// jpeglib.h leaves size_t and FILE to be declared first.
#include <jpeglib.h>

#include "files/colorgramme.h"
#include "files/file_system_calls.h"
#include "files/jpeg_encoding.h"
#include "files/png_encoding.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

TEST(ColorgrammeNames, AreTheObserverThenTheTwoDigitMonthAndFourDigitYear) {
  struct Case {
    const char* observer;
    int month, year;
    const char* png;
    const char* jpeg;
  };
  const Case cases[] = {
      {"Dupont", 12, 2026, "Dupont_122026rmob.png", "Dupont_122026.jpg"},
      {"Dupont", 1, 2027, "Dupont_012027rmob.png", "Dupont_012027.jpg"},
      {"st-12_B", 9, 2031, "st-12_B_092031rmob.png", "st-12_B_092031.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorgrammePngName(c.observer, c.month, c.year), c.png);
    EXPECT_EQ(ColorgrammeJpegName(c.observer, c.month, c.year), c.jpeg);
  }
}

// A month of every count from 0 to 49 (the scale's top is near 43), a gap and an hour
// above the top.
MonthCounts SampleMonth() {
  MonthCounts month;
  month.year = 2026;
  month.month = 12;
  month.days_in_month = 31;
  for (int day = 0; day < 31; ++day) {
    for (int hour = 0; hour < 24; ++hour) month.hours[day][hour] = (day * 24 + hour) % 50;
  }
  month.hours[3][3].reset();
  month.hours[20][6] = 60;
  return month;
}

RgbImage SampleColorgramme() {
  StationRecord station;
  station.observer = "Dupont";
  station.city = "Paris";
  return RenderColorgramme(SampleMonth(), station, 21);
}

std::optional<testing::RgbImage> DecodePng(const std::string& bytes) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "read.png", bytes);
  return testing::ReadPngRgb((folder / "read.png").string());
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr codec) { std::longjmp(reinterpret_cast<JpegFailure*>(codec->err)->back, 1); }

std::optional<testing::RgbImage> DecodeJpegRows(jpeg_decompress_struct& codec, const std::string& bytes) {
  if (setjmp(reinterpret_cast<JpegFailure*>(codec.err)->back)) return std::nullopt;
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&codec, TRUE);
  codec.out_color_space = JCS_RGB;
  jpeg_start_decompress(&codec);
  testing::RgbImage image;
  image.width = static_cast<int>(codec.output_width);
  image.height = static_cast<int>(codec.output_height);
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = image.rgb.data() + static_cast<std::size_t>(codec.output_scanline) * image.width * 3;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  return image;
}

std::optional<testing::RgbImage> DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct codec{};
  JpegFailure failure{};
  codec.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JumpBack;
  auto image = DecodeJpegRows(codec, bytes);
  jpeg_destroy_decompress(&codec);
  return image;
}

int ChannelDistance(const testing::RgbImage& decoded, const RgbImage& original, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * original.width + x) * 3;
  int distance = 0;
  for (int channel = 0; channel < 3; ++channel) {
    distance = std::max(distance, std::abs(decoded.rgb[at + channel] - original.bytes[at + channel]));
  }
  return distance;
}

TEST(ColorgrammeEncoding, ThePngHoldsEveryPixelExactly) {
  const RgbImage image = SampleColorgramme();
  const auto decoded = DecodePng(PngBytes(image));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 700);
  EXPECT_EQ(decoded->height, 220);
  EXPECT_TRUE(decoded->rgb == image.bytes);
}

TEST(ColorgrammeEncoding, TheJpegReadsBackCloseToThePicture) {
  const RgbImage image = SampleColorgramme();
  const auto decoded = DecodeJpeg(JpegBytes(image, ColorgrammeJpegQuality));
  ASSERT_TRUE(decoded.has_value());
  ASSERT_EQ(decoded->width, 700);
  ASSERT_EQ(decoded->height, 220);
  struct Point {
    const char* what;
    int x, y;
  };
  const PixelBox map = ColorgrammeMapBox();
  // Cell centres, of several colours: 3 pixels in from the corner of a 6 x 6 square.
  // A black cell amid bright ones rings the most, by about 16 at quality 90.
  const auto centre = [](int day, int hour) {
    const PixelBox cell = ColorgrammeCellBox(day, hour);
    return std::pair{cell.x + 3, cell.y + 3};
  };
  const Point points[] = {
      {"paper", 300, 5},
      {"a blue cell", centre(1, 0).first, centre(1, 0).second},
      {"a green cell", centre(1, 20).first, centre(1, 20).second},
      {"an orange cell", centre(2, 12).first, centre(2, 12).second},
      {"a red cell", centre(1, 18).first, centre(1, 18).second},
      {"the gap between bright cells", centre(4, 3).first, centre(4, 3).second},
      {"the hour above the top", centre(21, 6).first, centre(21, 6).second},
      {"past the month", map.x + map.width - 4, map.y + 100},
  };
  for (const Point& point : points) {
    EXPECT_LE(ChannelDistance(*decoded, image, point.x, point.y), 20) << point.what;
  }
}

TEST(ColorgrammeEncoding, AnImageWithoutPixelsEncodesToNothing) {
  const RgbImage images[] = {{}, {700, 220, {}}, {2, 2, std::vector<std::uint8_t>(11)}, {-1, 4, {}}};
  for (const RgbImage& image : images) {
    EXPECT_TRUE(PngBytes(image).empty()) << image.width << " x " << image.height;
    EXPECT_TRUE(JpegBytes(image, 90).empty()) << image.width << " x " << image.height;
  }
}

// The file calls, with one kind of call failing for the files whose name ends in
// `Target`, or for the folder's flush.
namespace seam {

const FileSystemCalls real = RealFileSystemCalls();
std::string failing;  // "open", "write", "fsync", "close", "rename", "open ." or "fsync ."
std::string target;   // the ending of the temporary files hit
int failing_errno = 0;
int folder_descriptor = -1;
int target_descriptor = -1;

int Fail() {
  errno = failing_errno;
  return -1;
}

const FileSystemCalls calls = {
    .open =
        [](const char* path, int flags, mode_t mode) {
          const std::string name = path;
          const bool folder = name == ".";
          const bool hit = folder ? failing == "open ." : failing == "open" && name.ends_with(target);
          if (hit) return Fail();
          const int descriptor = real.open(path, flags, mode);
          if (folder) folder_descriptor = descriptor;
          if (!folder && name.ends_with(target)) target_descriptor = descriptor;
          return descriptor;
        },
    .write = [](int descriptor, const void* bytes, std::size_t size) -> ssize_t {
      if (failing == "write" && descriptor == target_descriptor) return Fail();
      return real.write(descriptor, bytes, size);
    },
    .fsync =
        [](int descriptor) {
          if (failing == "fsync" && descriptor == target_descriptor) return Fail();
          if (failing == "fsync ." && descriptor == folder_descriptor) return Fail();
          return real.fsync(descriptor);
        },
    .fchmod = real.fchmod,
    .close =
        [](int descriptor) {
          const bool fails = failing == "close" && descriptor == target_descriptor;
          // A closed descriptor's number comes back with the next open, for another file.
          if (descriptor == target_descriptor) target_descriptor = -1;
          if (descriptor == folder_descriptor) folder_descriptor = -1;
          const int closed = real.close(descriptor);
          return fails ? Fail() : closed;
        },
    .rename =
        [](const char* from, const char* to) {
          if (failing == "rename" && std::string(from).ends_with(target)) return Fail();
          return real.rename(from, to);
        },
};

}  // namespace seam

class ColorgrammeFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { FileCalls() = RealFileSystemCalls(); }
  void Fail(const std::string& kind, const std::string& ending, int error_number) {
    seam::failing = kind;
    seam::target = ending;
    seam::failing_errno = error_number;
    seam::folder_descriptor = seam::target_descriptor = -1;
    FileCalls() = seam::calls;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
  std::string Read(const std::string& name) const { return testing::ReadFile(folder / name); }

  testing::TempFolder folder{true};
  const RgbImage image = SampleColorgramme();
};

TEST_F(ColorgrammeFilesTest, WritesThePngAndTheJpegUnderTheirNames) {
  const ColorgrammeFiles files = WriteColorgrammeFiles(image, "Dupont", 12, 2026);
  EXPECT_TRUE(files.png.written) << files.png.message;
  EXPECT_TRUE(files.jpeg.written) << files.jpeg.message;
  EXPECT_EQ(files.png_name, "Dupont_122026rmob.png");
  EXPECT_EQ(files.jpeg_name, "Dupont_122026.jpg");
  const auto png = testing::ReadPngRgb((folder / files.png_name).string());
  ASSERT_TRUE(png.has_value());
  EXPECT_TRUE(png->rgb == image.bytes);
  EXPECT_TRUE(Read(files.jpeg_name) == files.jpeg_bytes);
  EXPECT_EQ(files.jpeg_bytes.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_FALSE(Exists(files.png_name + ".tmp"));
  EXPECT_FALSE(Exists(files.jpeg_name + ".tmp"));
}

TEST_F(ColorgrammeFilesTest, AFailedRewriteIsReportedAndLeavesTheOldFile) {
  struct Case {
    const char* kind;
    int error_number;
    bool new_file_in_place;  // the failure came after the rename
  };
  const Case cases[] = {
      {"open", EACCES, false},  {"write", ENOSPC, false}, {"fsync", EIO, false}, {"close", EIO, false},
      {"rename", EROFS, false}, {"open .", EMFILE, true}, {"fsync .", EIO, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    testing::WriteFile(folder / "Dupont_122026.jpg", "last hour's picture");
    Fail(c.kind, ".jpg.tmp", c.error_number);
    const ColorgrammeFiles files = WriteColorgrammeFiles(image, "Dupont", 12, 2026);
    FileCalls() = RealFileSystemCalls();
    EXPECT_FALSE(files.jpeg.written);
    EXPECT_EQ(files.jpeg.error_number, c.error_number);
    EXPECT_EQ(files.jpeg.message, std::string("Dupont_122026.jpg: ") + std::strerror(c.error_number));
    EXPECT_TRUE(Read("Dupont_122026.jpg") == (c.new_file_in_place ? files.jpeg_bytes : "last hour's picture"));
    EXPECT_FALSE(Exists("Dupont_122026.jpg.tmp"));
    // The bytes for the upload are there whatever became of the file.
    EXPECT_FALSE(files.jpeg_bytes.empty());
  }
}

TEST_F(ColorgrammeFilesTest, OneFileFailingLeavesTheOtherWritten) {
  Fail("write", "rmob.png.tmp", ENOSPC);
  const ColorgrammeFiles files = WriteColorgrammeFiles(image, "Dupont", 12, 2026);
  EXPECT_FALSE(files.png.written);
  EXPECT_EQ(files.png.error_number, ENOSPC);
  EXPECT_FALSE(Exists(files.png_name));
  EXPECT_TRUE(files.jpeg.written) << files.jpeg.message;
  EXPECT_TRUE(Read(files.jpeg_name) == files.jpeg_bytes);
}

TEST_F(ColorgrammeFilesTest, APictureThatCannotBeEncodedWritesNothing) {
  const ColorgrammeFiles files = WriteColorgrammeFiles(RgbImage{}, "Dupont", 12, 2026);
  EXPECT_FALSE(files.png.written);
  EXPECT_FALSE(files.jpeg.written);
  EXPECT_EQ(files.jpeg.error_number, EINVAL);
  EXPECT_TRUE(files.jpeg_bytes.empty());
  EXPECT_FALSE(Exists(files.png_name));
  EXPECT_FALSE(Exists(files.jpeg_name));
}

}  // namespace
}  // namespace quarne
