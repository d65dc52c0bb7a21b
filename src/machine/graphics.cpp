#include "machine/graphics.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "machine/backend.h"
#include "machine/cp437.h"
#include "machine/font8x8.h"

namespace quarne {

// clang-format off
const std::array<Rgb, 16> VgaPalette{{
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},  // 0..3
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},  // 4..7
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},  // 8..11
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},  // 12..15
}};
// clang-format on

namespace {

constexpr int PixelCount = ScreenWidth * ScreenHeight;

// Saved images start with their width and height, each 32 bits little-endian.
constexpr std::size_t ImageHeaderBytes = 8;

struct Surface {
  std::array<std::uint8_t, PixelCount> pixels{};
  std::uint8_t colour = White;
  std::uint8_t fill_colour = White;
  FillPattern fill_pattern = SolidFill;
  bool active = false;
  std::uint64_t generation = 0;
  std::array<std::optional<SurfaceArea>, ChangedAreaTakers> changed;  // one per ChangedAreaTaker
};

// A scan-line flood fill pushes each pixel at most once from the row above and once
// from the row below, so twice the screen (plus the seed) bounds the queue.
struct FloodWork {
  std::array<std::uint32_t, 2 * PixelCount + 1> queue;
  // 1 where the fill may still go: not the border colour and not yet filled.
  std::array<std::uint8_t, PixelCount> open;
};

Surface surface;
FloodWork flood;

std::uint8_t PaletteIndex(int colour) { return static_cast<std::uint8_t>(colour & 0x0F); }

bool OnScreen(int x, int y) { return x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight; }

std::uint8_t* PixelAt(int x, int y) { return surface.pixels.data() + y * ScreenWidth + x; }

void Touched() { ++surface.generation; }

// Pixels from (left, top) to (right, bottom), already clipped, have been written.
void Wrote(int left, int top, int right, int bottom) {
  for (std::optional<SurfaceArea>& area : surface.changed) {
    if (!area) {
      area = SurfaceArea{left, top, right, bottom};
      continue;
    }
    area->left = std::min(area->left, left);
    area->top = std::min(area->top, top);
    area->right = std::max(area->right, right);
    area->bottom = std::max(area->bottom, bottom);
  }
}

void WroteEverything() { Wrote(0, 0, ScreenWidth - 1, ScreenHeight - 1); }

// Row y from x_left to x_right inclusive, clipped.
void HorizontalRun(int x_left, int x_right, int y, std::uint8_t colour) {
  if (y < 0 || y >= ScreenHeight) return;
  x_left = std::max(x_left, 0);
  x_right = std::min(x_right, ScreenWidth - 1);
  if (x_left > x_right) return;
  std::memset(PixelAt(x_left, y), colour, static_cast<std::size_t>(x_right - x_left + 1));
  Wrote(x_left, y, x_right, y);
}

// Column x from y_top to y_bottom inclusive, clipped; the station paints its areas this way.
void VerticalRun(int x, int y_top, int y_bottom, std::uint8_t colour) {
  if (x < 0 || x >= ScreenWidth) return;
  y_top = std::max(y_top, 0);
  y_bottom = std::min(y_bottom, ScreenHeight - 1);
  if (y_top > y_bottom) return;
  std::uint8_t* p = PixelAt(x, y_top);
  for (int y = y_top; y <= y_bottom; ++y, p += ScreenWidth) *p = colour;
  Wrote(x, y_top, x, y_bottom);
}

// A sloped line, stepped along its longer axis from the end with the smaller coordinate
// on that axis, so a line drawn either way paints the same pixels. At step i the other
// axis is offset by i * minor / major rounded half up. Only the steps whose major
// coordinate is on screen are walked, so far-away end points cost nothing.
void SlopedRun(long long major_start, long long minor_start, long long major_length,
               long long minor_delta, bool major_is_x, std::uint8_t colour) {
  const long long major_limit = major_is_x ? ScreenWidth : ScreenHeight;
  const long long minor_limit = major_is_x ? ScreenHeight : ScreenWidth;
  const long long first_step = std::max(0LL, -major_start);
  const long long last_step = std::min(major_length, major_limit - 1 - major_start);
  if (first_step > last_step) return;

  const long long minor_abs = minor_delta < 0 ? -minor_delta : minor_delta;
  const int minor_sign = minor_delta < 0 ? -1 : 1;
  const long long denominator = 2LL * major_length;
  long long numerator = 2LL * first_step * minor_abs + major_length;
  long long minor = minor_start + minor_sign * (numerator / denominator);
  long long remainder = numerator % denominator;
  // The minor coordinate moves one way only, so the first and last pixels painted
  // span the line's box.
  long long first_major = -1, first_minor = 0, last_major = -1, last_minor = 0;
  for (long long step = first_step; step <= last_step; ++step) {
    const long long major = major_start + step;
    if (minor >= 0 && minor < minor_limit) {
      if (first_major < 0) {
        first_major = major;
        first_minor = minor;
      }
      last_major = major;
      last_minor = minor;
      if (major_is_x) {
        *PixelAt(static_cast<int>(major), static_cast<int>(minor)) = colour;
      } else {
        *PixelAt(static_cast<int>(minor), static_cast<int>(major)) = colour;
      }
    }
    remainder += 2 * minor_abs;
    if (remainder >= denominator) {
      remainder -= denominator;
      minor += minor_sign;
    }
  }
  if (first_major < 0) return;
  const auto major_low = static_cast<int>(first_major), major_high = static_cast<int>(last_major);
  const auto minor_low = static_cast<int>(std::min(first_minor, last_minor));
  const auto minor_high = static_cast<int>(std::max(first_minor, last_minor));
  if (major_is_x) {
    Wrote(major_low, minor_low, major_high, minor_high);
  } else {
    Wrote(minor_low, major_low, minor_high, major_high);
  }
}

void DrawLine(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (x1 == x2) {
    VerticalRun(x1, std::min(y1, y2), std::max(y1, y2), colour);
    return;
  }
  if (y1 == y2) {
    HorizontalRun(std::min(x1, x2), std::max(x1, x2), y1, colour);
    return;
  }
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = static_cast<long long>(y2) - y1;
  const bool major_is_x = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (major_is_x) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    SlopedRun(x1, y1, static_cast<long long>(x2) - x1, static_cast<long long>(y2) - y1, true,
              colour);
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    SlopedRun(y1, x1, static_cast<long long>(y2) - y1, static_cast<long long>(x2) - x1, false,
              colour);
  }
}

void FillBox(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), ScreenWidth - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), ScreenHeight - 1);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) {
    std::memset(PixelAt(left, y), colour, static_cast<std::size_t>(right - left + 1));
  }
  Wrote(left, top, right, bottom);
}

void DrawOutline(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  DrawLine(x1, y1, x2, y1, colour);
  DrawLine(x1, y2, x2, y2, colour);
  DrawLine(x1, y1, x1, y2, colour);
  DrawLine(x2, y1, x2, y2, colour);
}

// One 8 x 8 glyph; only its set pixels are painted, the rest of the cell is left alone.
void DrawGlyph(int x, int y, std::uint8_t code, std::uint8_t colour) {
  if (x <= -8 || x >= ScreenWidth || y <= -8 || y >= ScreenHeight) return;
  const auto& glyph = Font8x8[code];
  const int first_row = std::max(0, -y);
  const int last_row = std::min(7, ScreenHeight - 1 - y);
  const int first_column = std::max(0, -x);
  const int last_column = std::min(7, ScreenWidth - 1 - x);
  // The glyph's columns that are on screen, as its bits (0x80 is column 0).
  const unsigned on_screen = (0xFFu >> first_column) & (0xFFu << (7 - last_column));
  unsigned painted_columns = 0;
  int painted_top = -1, painted_bottom = -1;
  for (int row = first_row; row <= last_row; ++row) {
    const unsigned bits = glyph[static_cast<std::size_t>(row)] & on_screen;
    if (bits == 0) continue;
    std::uint8_t* line = PixelAt(x, y + row);
    for (int column = first_column; column <= last_column; ++column) {
      if (bits & (0x80u >> column)) line[column] = colour;
    }
    painted_columns |= bits;
    if (painted_top < 0) painted_top = row;
    painted_bottom = row;
  }
  if (painted_columns == 0) return;
  const int left_column = std::countl_zero(static_cast<std::uint8_t>(painted_columns));
  const int right_column = 7 - std::countr_zero(painted_columns);
  Wrote(x + left_column, y + painted_top, x + right_column, y + painted_bottom);
}

void WriteHeaderField(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t ReadHeaderField(const std::uint8_t* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

void MarkOpenPixels(std::uint8_t border) {
  const std::uint8_t* pixels = surface.pixels.data();
  std::uint8_t* open = flood.open.data();
  for (int i = 0; i < PixelCount; ++i) open[i] = pixels[i] != border;
}

// Queues the start of every open run of row y between x_left and x_right.
std::size_t QueueRunsOfRow(int x_left, int x_right, int y, std::size_t tail) {
  if (y < 0 || y >= ScreenHeight) return tail;
  const std::uint8_t* open = flood.open.data();
  const std::uint8_t* at = open + y * ScreenWidth + x_left;
  const std::uint8_t* end = open + y * ScreenWidth + x_right + 1;
  while (at < end) {
    const auto* run = static_cast<const std::uint8_t*>(std::memchr(at, 1, end - at));
    if (run == nullptr) break;
    flood.queue[tail++] = static_cast<std::uint32_t>(run - open);
    const auto* closed = static_cast<const std::uint8_t*>(std::memchr(run, 0, end - run));
    if (closed == nullptr) break;
    at = closed + 1;
  }
  return tail;
}

}  // namespace

void InitGraph(int& driver, int& mode, std::string_view /*driver_path*/) {
  constexpr int VgaDriver = 9;
  constexpr int VgaHighMode = 2;  // 640 x 480, 16 colours
  driver = VgaDriver;
  mode = VgaHighMode;
  surface.pixels.fill(Black);
  surface.colour = White;
  surface.fill_colour = White;
  surface.fill_pattern = SolidFill;
  surface.active = true;
  WroteEverything();
  Touched();
}

void CloseGraph() {
  surface.active = false;
  if (BackendInstalled()) Backend().GraphicsClosed();
}

bool GraphicsActive() { return surface.active; }

void ClearDevice() {
  surface.pixels.fill(Black);
  WroteEverything();
  Touched();
}

void SetColor(int colour) { surface.colour = PaletteIndex(colour); }

int GetColor() { return surface.colour; }

void Line(int x1, int y1, int x2, int y2) {
  DrawLine(x1, y1, x2, y2, surface.colour);
  Touched();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  DrawOutline(x1, y1, x2, y2, surface.colour);
  Touched();
}

void Bar(int x1, int y1, int x2, int y2) {
  FillBox(x1, y1, x2, y2, surface.fill_colour);
  Touched();
}

void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  const int left = std::min(x1, x2);
  const int right = std::max(x1, x2);
  const int upper = std::min(y1, y2);
  const int lower = std::max(y1, y2);
  const int rise = depth * 3 / 4;
  const std::uint8_t colour = surface.colour;
  FillBox(left, upper, right, lower, surface.fill_colour);
  DrawOutline(left, upper, right, lower, colour);
  if (depth != 0) {
    // The right face: its back edge, the lower slant and the upper slant.
    DrawLine(right + depth, upper - rise, right + depth, lower - rise, colour);
    DrawLine(right, lower, right + depth, lower - rise, colour);
    DrawLine(right, upper, right + depth, upper - rise, colour);
    if (top) {
      DrawLine(left, upper, left + depth, upper - rise, colour);
      DrawLine(left + depth, upper - rise, right + depth, upper - rise, colour);
    }
  }
  Touched();
}

void GetFillPattern(FillPattern& pattern, int& colour) {
  pattern = surface.fill_pattern;
  colour = surface.fill_colour;
}

// Only the solid pattern is ever drawn; the pattern is kept so that it reads back.
void SetFillPattern(const FillPattern& pattern, int colour) {
  surface.fill_pattern = pattern;
  surface.fill_colour = PaletteIndex(colour);
}

void FloodFill(int x, int y, int border) {
  Touched();
  const std::uint8_t border_colour = PaletteIndex(border);
  if (!OnScreen(x, y) || *PixelAt(x, y) == border_colour) return;
  MarkOpenPixels(border_colour);
  const std::uint8_t fill_colour = surface.fill_colour;
  std::uint8_t* open = flood.open.data();
  std::size_t head = 0;
  std::size_t tail = 0;
  flood.queue[tail++] = static_cast<std::uint32_t>(y * ScreenWidth + x);
  while (head < tail) {
    const std::uint32_t seed = flood.queue[head++];
    if (!open[seed]) continue;
    const int row = static_cast<int>(seed) / ScreenWidth;
    const std::uint32_t row_start = static_cast<std::uint32_t>(row * ScreenWidth);
    const std::uint32_t row_end = row_start + ScreenWidth;
    std::uint32_t left = seed;
    while (left > row_start && open[left - 1]) --left;
    const auto* closed =
        static_cast<const std::uint8_t*>(std::memchr(open + seed, 0, row_end - seed));
    const std::uint32_t end =
        closed == nullptr ? row_end : static_cast<std::uint32_t>(closed - open);
    std::memset(surface.pixels.data() + left, fill_colour, end - left);
    std::memset(open + left, 0, end - left);
    const int x_left = static_cast<int>(left - row_start);
    const int x_right = static_cast<int>(end - 1 - row_start);
    Wrote(x_left, row, x_right, row);
    tail = QueueRunsOfRow(x_left, x_right, row - 1, tail);
    tail = QueueRunsOfRow(x_left, x_right, row + 1, tail);
  }
}

void OutTextXY(int x, int y, std::string_view text) {
  std::size_t pos = 0;
  for (long long cell_x = x; pos < text.size() && cell_x < ScreenWidth; cell_x += 8) {
    DrawGlyph(static_cast<int>(cell_x), y, NextCp437(text, pos), surface.colour);
  }
  Touched();
}

void OutTextXY437(int x, int y, std::string_view cp437_text) {
  long long cell_x = x;
  for (const char c : cp437_text) {
    if (cell_x >= ScreenWidth) break;
    DrawGlyph(static_cast<int>(cell_x), y, static_cast<std::uint8_t>(c), surface.colour);
    cell_x += 8;
  }
  Touched();
}

std::size_t ImageSize(int x1, int y1, int x2, int y2) {
  const auto width = static_cast<std::size_t>(std::abs(static_cast<long long>(x2) - x1) + 1);
  const auto height = static_cast<std::size_t>(std::abs(static_cast<long long>(y2) - y1) + 1);
  return ImageHeaderBytes + width * height;
}

// Pixels of the rectangle that lie off screen are saved as black. A buffer smaller
// than ImageSize receives nothing.
void GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) {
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
      std::memcpy(out + first, PixelAt(left + first, y), static_cast<std::size_t>(last - first));
    }
  }
}

// A buffer whose header does not match its size paints nothing.
void PutImage(int x, int y, std::span<const std::uint8_t> buffer, PutOp /*op*/) {
  Touched();
  if (buffer.size() < ImageHeaderBytes) return;
  const std::uint32_t width = ReadHeaderField(buffer.data());
  const std::uint32_t height = ReadHeaderField(buffer.data() + 4);
  if (width == 0 || height == 0 ||
      static_cast<std::uint64_t>(width) * height > buffer.size() - ImageHeaderBytes) {
    return;
  }
  const long long left = x;
  const long long top = y;
  const long long first_column = std::max(0LL, -left);
  const long long last_column = std::min<long long>(width, ScreenWidth - left);
  const long long first_row = std::max(0LL, -top);
  const long long last_row = std::min<long long>(height, ScreenHeight - top);
  if (first_column >= last_column || first_row >= last_row) return;
  const auto span_bytes = static_cast<std::size_t>(last_column - first_column);
  const std::uint8_t* in = buffer.data() + ImageHeaderBytes;
  for (long long row = first_row; row < last_row; ++row) {
    std::memcpy(PixelAt(static_cast<int>(left + first_column), static_cast<int>(top + row)),
                in + row * width + first_column, span_bytes);
  }
  Wrote(static_cast<int>(left + first_column), static_cast<int>(top + first_row),
        static_cast<int>(left + last_column - 1), static_cast<int>(top + last_row - 1));
}

std::uint8_t GetPixel(int x, int y) {
  return OnScreen(x, y) ? *PixelAt(x, y) : std::uint8_t{Black};
}

void PutPixel(int x, int y, int colour) {
  if (OnScreen(x, y)) {
    *PixelAt(x, y) = PaletteIndex(colour);
    Wrote(x, y, x, y);
  }
  Touched();
}

const std::uint8_t* SurfacePixels() { return surface.pixels.data(); }

std::uint64_t SurfaceGeneration() { return surface.generation; }

std::optional<SurfaceArea> TakeChangedArea(ChangedAreaTaker taker) {
  return std::exchange(surface.changed[static_cast<std::size_t>(taker)], std::nullopt);
}

}  // namespace quarne
