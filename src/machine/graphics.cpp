#include "machine/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "machine/backend.h"

namespace quarne {

// clang-format off
const std::array<RgbColour, 16> VgaPalette{{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},  // 0..3
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},  // 4..7
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},  // 8..11
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},  // 12..15
}};
// clang-format on

namespace {

// Saved images start with their width and height, each 32 bits little-endian.
constexpr std::size_t ImageHeaderBytes = 8;

std::uint8_t PaletteIndex(int colour) { return static_cast<std::uint8_t>(colour & 0x0F); }

constexpr SurfaceArea WholeScreen{0, 0, ScreenWidth - 1, ScreenHeight - 1};

void WriteHeaderField(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadHeaderField(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

GraphicsSurface::GraphicsSurface() : flood_(ScreenWidth, ScreenHeight) {}

void GraphicsSurface::Drew(const WrittenArea& written) {
  for (std::optional<SurfaceArea>& area : changed_) Include(area, written);
  ++generation_;
}

void GraphicsSurface::Open() {
  colour_ = White;
  fill_colour_ = White;
  fill_pattern_ = SolidFill;
  active_ = true;
  Clear();
}

void GraphicsSurface::Clear() {
  PaletteBitmap canvas = Canvas();
  Drew(FillArea(canvas, WholeScreen, std::uint8_t{Black}));
}

void GraphicsSurface::SetColour(int colour) { colour_ = PaletteIndex(colour); }

void GraphicsSurface::Line(int x1, int y1, int x2, int y2) {
  PaletteBitmap canvas = Canvas();
  Drew(DrawLine(canvas, x1, y1, x2, y2, colour_));
}

void GraphicsSurface::Rectangle(int x1, int y1, int x2, int y2) {
  PaletteBitmap canvas = Canvas();
  Drew(DrawOutline(canvas, AreaBetween(x1, y1, x2, y2), colour_));
}

void GraphicsSurface::Bar(int x1, int y1, int x2, int y2) {
  PaletteBitmap canvas = Canvas();
  Drew(FillArea(canvas, AreaBetween(x1, y1, x2, y2), fill_colour_));
}

void GraphicsSurface::Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  const PixelArea front = AreaBetween(x1, y1, x2, y2);
  const int rise = depth * 3 / 4;
  PaletteBitmap canvas = Canvas();
  WrittenArea written = FillArea(canvas, front, fill_colour_);
  Include(written, DrawOutline(canvas, front, colour_));
  if (depth != 0) {
    const int back = front.right + depth;
    // The right face: its back edge, the lower slant and the upper slant.
    Include(written, DrawLine(canvas, back, front.top - rise, back, front.bottom - rise, colour_));
    Include(written, DrawLine(canvas, front.right, front.bottom, back, front.bottom - rise, colour_));
    Include(written, DrawLine(canvas, front.right, front.top, back, front.top - rise, colour_));
    if (top) {
      Include(written, DrawLine(canvas, front.left, front.top, front.left + depth, front.top - rise, colour_));
      Include(written, DrawLine(canvas, front.left + depth, front.top - rise, back, front.top - rise, colour_));
    }
  }
  Drew(written);
}

void GraphicsSurface::GetFillPattern(FillPattern& pattern, int& colour) const {
  pattern = fill_pattern_;
  colour = fill_colour_;
}

// Only the solid pattern is ever drawn; the pattern is kept so that it reads back.
void GraphicsSurface::SetFillPattern(const FillPattern& pattern, int colour) {
  fill_pattern_ = pattern;
  fill_colour_ = PaletteIndex(colour);
}

void GraphicsSurface::FloodFill(int x, int y, int border) {
  PaletteBitmap canvas = Canvas();
  Drew(quarne::FloodFill(canvas, x, y, PaletteIndex(border), fill_colour_, flood_));
}

void GraphicsSurface::OutText(int x, int y, std::string_view utf8) {
  PaletteBitmap canvas = Canvas();
  Drew(DrawUtf8Text(canvas, x, y, utf8, colour_));
}

void GraphicsSurface::OutText437(int x, int y, std::string_view cp437) {
  PaletteBitmap canvas = Canvas();
  Drew(DrawText(canvas, x, y, cp437, colour_));
}

void GraphicsSurface::GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) const {
  if (buffer.size() < ImageSize(x1, y1, x2, y2)) return;
  const int left = std::min(x1, x2);
  const int top = std::min(y1, y2);
  const int width = std::abs(x2 - x1) + 1;
  const int height = std::abs(y2 - y1) + 1;
  WriteHeaderField(buffer.data(), static_cast<std::uint32_t>(width));
  WriteHeaderField(buffer.data() + 4, static_cast<std::uint32_t>(height));
  std::uint8_t* out = buffer.data() + ImageHeaderBytes;
  for (int row = 0; row < height; ++row, out += width) {
    const int y = top + row;
    const int first = std::clamp(-left, 0, width);
    const int last = std::clamp(ScreenWidth - left, first, width);
    std::memset(out, Black, static_cast<std::size_t>(width));
    if (y >= 0 && y < ScreenHeight && first < last) {
      std::memcpy(out + first, pixels_.data() + y * ScreenWidth + left + first, static_cast<std::size_t>(last - first));
    }
  }
}

void GraphicsSurface::PutImage(int x, int y, std::span<const std::uint8_t> buffer) {
  PaletteBitmap canvas = Canvas();
  WrittenArea written;
  if (buffer.size() >= ImageHeaderBytes) {
    const std::uint32_t width = ReadHeaderField(buffer.data());
    const std::uint32_t height = ReadHeaderField(buffer.data() + 4);
    if (width != 0 && height != 0 && static_cast<std::uint64_t>(width) * height <= buffer.size() - ImageHeaderBytes) {
      written = CopyPixels(canvas, x, y, buffer.data() + ImageHeaderBytes, width, height);
    }
  }
  Drew(written);
}

std::uint8_t GraphicsSurface::GetPixel(int x, int y) const {
  const bool inside = x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight;
  return inside ? pixels_[static_cast<std::size_t>(y * ScreenWidth + x)] : std::uint8_t{Black};
}

void GraphicsSurface::PutPixel(int x, int y, int colour) {
  PaletteBitmap canvas = Canvas();
  Drew(SetPixel(canvas, x, y, PaletteIndex(colour)));
}

std::optional<SurfaceArea> GraphicsSurface::TakeChangedArea(ChangedAreaTaker taker) {
  return std::exchange(changed_[static_cast<std::size_t>(taker)], std::nullopt);
}

GraphicsSurface& StationScreen() {
  static GraphicsSurface screen;
  return screen;
}

void InitGraph(int& driver, int& mode, std::string_view /*driver_path*/) {
  constexpr int VgaDriver = 9;
  constexpr int VgaHighMode = 2;  // 640 x 480, 16 colours
  driver = VgaDriver;
  mode = VgaHighMode;
  StationScreen().Open();
}

void CloseGraph() {
  StationScreen().Close();
  if (BackendInstalled()) Backend().GraphicsClosed();
}

bool GraphicsActive() { return StationScreen().Active(); }
void ClearDevice() { StationScreen().Clear(); }
void SetColor(int colour) { StationScreen().SetColour(colour); }
int GetColor() { return StationScreen().CurrentColour(); }
void Line(int x1, int y1, int x2, int y2) { StationScreen().Line(x1, y1, x2, y2); }
void Rectangle(int x1, int y1, int x2, int y2) { StationScreen().Rectangle(x1, y1, x2, y2); }
void Bar(int x1, int y1, int x2, int y2) { StationScreen().Bar(x1, y1, x2, y2); }
void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) { StationScreen().Bar3D(x1, y1, x2, y2, depth, top); }
void GetFillPattern(FillPattern& pattern, int& colour) { StationScreen().GetFillPattern(pattern, colour); }
void SetFillPattern(const FillPattern& pattern, int colour) { StationScreen().SetFillPattern(pattern, colour); }
void FloodFill(int x, int y, int border) { StationScreen().FloodFill(x, y, border); }
void OutTextXY(int x, int y, std::string_view text) { StationScreen().OutText(x, y, text); }
void OutTextXY437(int x, int y, std::string_view cp437_text) { StationScreen().OutText437(x, y, cp437_text); }

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  const auto width = static_cast<std::size_t>(std::abs(static_cast<long long>(x2) - x1) + 1);
  const auto height = static_cast<std::size_t>(std::abs(static_cast<long long>(y2) - y1) + 1);
  return ImageHeaderBytes + width * height;
}

void GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
  StationScreen().GetImage(x1, y1, x2, y2, buffer);
}
void PutImage(int x, int y, std::span<const std::uint8_t> buffer, PutOp /*op*/) {
  StationScreen().PutImage(x, y, buffer);
}
std::uint8_t GetPixel(int x, int y) { return StationScreen().GetPixel(x, y); }
void PutPixel(int x, int y, int colour) { StationScreen().PutPixel(x, y, colour); }
const std::uint8_t* SurfacePixels() { return StationScreen().Pixels(); }
std::uint64_t SurfaceGeneration() { return StationScreen().Generation(); }
std::optional<SurfaceArea> TakeChangedArea(ChangedAreaTaker taker) { return StationScreen().TakeChangedArea(taker); }

}  // namespace quarne
