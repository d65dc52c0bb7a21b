#include "machine/rasteriser.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "machine/cp437.h"
#include "machine/font8x8.h"

namespace quarne {

namespace {

WrittenArea AreaOf(long long left, long long top, long long right, long long bottom) {
  return PixelArea{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
}

// Row y from x_left to x_right inclusive, clipped.
template <typename Format>
WrittenArea HorizontalRun(Bitmap<Format>& bitmap, int x_left, int x_right, int y, typename Format::Colour colour) {
  if (y < 0 || y >= bitmap.Height()) return std::nullopt;
  x_left = std::max(x_left, 0);
  x_right = std::min(x_right, bitmap.Width() - 1);
  if (x_left > x_right) return std::nullopt;
  Format::StoreRun(bitmap.PixelBytes(x_left, y), x_right - x_left + 1, colour);
  return PixelArea{x_left, y, x_right, y};
}

// Column x from y_top to y_bottom inclusive, clipped; the screen paints its areas this way.
template <typename Format>
WrittenArea VerticalRun(Bitmap<Format>& bitmap, int x, int y_top, int y_bottom, typename Format::Colour colour) {
  if (x < 0 || x >= bitmap.Width()) return std::nullopt;
  y_top = std::max(y_top, 0);
  y_bottom = std::min(y_bottom, bitmap.Height() - 1);
  if (y_top > y_bottom) return std::nullopt;
  std::uint8_t* at = bitmap.PixelBytes(x, y_top);
  for (int y = y_top; y <= y_bottom; ++y, at += bitmap.RowBytes()) Format::Store(at, colour);
  return PixelArea{x, y_top, x, y_bottom};
}

// A sloped line from its end with the smaller major coordinate. Only the steps whose
// major coordinate is inside are walked, so far-away end points cost nothing.
template <typename Format>
WrittenArea SlopedRun(Bitmap<Format>& bitmap, long long major_start, long long minor_start, long long major_length,
                      long long minor_delta, bool major_is_x, typename Format::Colour colour) {
  const long long major_limit = major_is_x ? bitmap.Width() : bitmap.Height();
  const long long minor_limit = major_is_x ? bitmap.Height() : bitmap.Width();
  const long long first_step = std::max(0LL, -major_start);
  const long long last_step = std::min(major_length, major_limit - 1 - major_start);
  if (first_step > last_step) return std::nullopt;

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
      const auto x = static_cast<int>(major_is_x ? major : minor);
      const auto y = static_cast<int>(major_is_x ? minor : major);
      Format::Store(bitmap.PixelBytes(x, y), colour);
    }
    remainder += 2 * minor_abs;
    if (remainder >= denominator) {
      remainder -= denominator;
      minor += minor_sign;
    }
  }
  if (first_major < 0) return std::nullopt;
  const long long minor_low = std::min(first_minor, last_minor), minor_high = std::max(first_minor, last_minor);
  if (major_is_x) return AreaOf(first_major, minor_low, last_major, minor_high);
  return AreaOf(minor_low, first_major, minor_high, last_major);
}

// Cells of 8 * scale pixels from x to the right, one for each code `next` gives while
// `more` says there is one; the cells past the right edge are never looked at.
template <typename Format, typename More, typename Next>
WrittenArea DrawCells(Bitmap<Format>& bitmap, int x, int y, typename Format::Colour colour, int scale, More more,
                      Next next) {
  if (scale < 1) return std::nullopt;
  const long long advance = static_cast<long long>(GlyphSize) * scale;
  WrittenArea written;
  for (long long cell_x = x; more() && cell_x < bitmap.Width(); cell_x += advance) {
    const std::uint8_t code = next();
    if (cell_x + advance > 0) Include(written, DrawGlyph(bitmap, static_cast<int>(cell_x), y, code, colour, scale));
  }
  return written;
}

// Queues the start of every open run of row y between x_left and x_right.
std::size_t QueueRunsOfRow(FloodFillWork& work, int x_left, int x_right, int y, std::size_t tail) {
  if (y < 0 || y >= work.height) return tail;
  const std::uint8_t* open = work.open.get();
  const std::uint8_t* at = open + static_cast<std::ptrdiff_t>(y) * work.width + x_left;
  const std::uint8_t* end = open + static_cast<std::ptrdiff_t>(y) * work.width + x_right + 1;
  while (at < end) {
    const auto* run = static_cast<const std::uint8_t*>(std::memchr(at, 1, static_cast<std::size_t>(end - at)));
    if (run == nullptr) break;
    work.queue[tail++] = static_cast<std::uint32_t>(run - open);
    const auto* closed = static_cast<const std::uint8_t*>(std::memchr(run, 0, static_cast<std::size_t>(end - run)));
    if (closed == nullptr) break;
    at = closed + 1;
  }
  return tail;
}

}  // namespace

void Include(WrittenArea& into, const WrittenArea& more) {
  if (!more) return;
  if (!into) {
    into = more;
    return;
  }
  into->left = std::min(into->left, more->left);
  into->top = std::min(into->top, more->top);
  into->right = std::max(into->right, more->right);
  into->bottom = std::max(into->bottom, more->bottom);
}

template <typename Format>
WrittenArea SetPixel(Bitmap<Format>& bitmap, int x, int y, typename Format::Colour colour) {
  if (!bitmap.Contains(x, y)) return std::nullopt;
  Format::Store(bitmap.PixelBytes(x, y), colour);
  return PixelArea{x, y, x, y};
}

template <typename Format>
WrittenArea FillArea(Bitmap<Format>& bitmap, PixelArea area, typename Format::Colour colour) {
  const int left = std::max(area.left, 0);
  const int right = std::min(area.right, bitmap.Width() - 1);
  const int top = std::max(area.top, 0);
  const int bottom = std::min(area.bottom, bitmap.Height() - 1);
  if (left > right || top > bottom) return std::nullopt;
  for (int y = top; y <= bottom; ++y) Format::StoreRun(bitmap.PixelBytes(left, y), right - left + 1, colour);
  return PixelArea{left, top, right, bottom};
}

template <typename Format>
WrittenArea DrawLine(Bitmap<Format>& bitmap, int x1, int y1, int x2, int y2, typename Format::Colour colour) {
  if (x1 == x2) return VerticalRun(bitmap, x1, std::min(y1, y2), std::max(y1, y2), colour);
  if (y1 == y2) return HorizontalRun(bitmap, std::min(x1, x2), std::max(x1, x2), y1, colour);
  const long long dx = static_cast<long long>(x2) - x1;
  const long long dy = static_cast<long long>(y2) - y1;
  const bool major_is_x = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (major_is_x) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    return SlopedRun(bitmap, x1, y1, static_cast<long long>(x2) - x1, static_cast<long long>(y2) - y1, true, colour);
  }
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  return SlopedRun(bitmap, y1, x1, static_cast<long long>(y2) - y1, static_cast<long long>(x2) - x1, false, colour);
}

template <typename Format>
WrittenArea DrawOutline(Bitmap<Format>& bitmap, PixelArea area, typename Format::Colour colour) {
  WrittenArea written = DrawLine(bitmap, area.left, area.top, area.right, area.top, colour);
  Include(written, DrawLine(bitmap, area.left, area.bottom, area.right, area.bottom, colour));
  Include(written, DrawLine(bitmap, area.left, area.top, area.left, area.bottom, colour));
  Include(written, DrawLine(bitmap, area.right, area.top, area.right, area.bottom, colour));
  return written;
}

template <typename Format>
WrittenArea CopyPixels(Bitmap<Format>& bitmap, int x, int y, const std::uint8_t* pixels, long long width,
                       long long height) {
  const long long first_column = std::max(0LL, -static_cast<long long>(x));
  const long long last_column = std::min<long long>(width, static_cast<long long>(bitmap.Width()) - x);
  const long long first_row = std::max(0LL, -static_cast<long long>(y));
  const long long last_row = std::min<long long>(height, static_cast<long long>(bitmap.Height()) - y);
  if (first_column >= last_column || first_row >= last_row) return std::nullopt;
  const auto row_bytes = static_cast<std::size_t>(last_column - first_column) * Format::Bytes;
  for (long long row = first_row; row < last_row; ++row) {
    std::memcpy(bitmap.PixelBytes(static_cast<int>(x + first_column), static_cast<int>(y + row)),
                pixels + (row * width + first_column) * Format::Bytes, row_bytes);
  }
  return AreaOf(x + first_column, y + first_row, x + last_column - 1, y + last_row - 1);
}

template <typename Format>
WrittenArea DrawGlyph(Bitmap<Format>& bitmap, int x, int y, std::uint8_t code, typename Format::Colour colour,
                      int scale) {
  if (scale < 1) return std::nullopt;
  const long long size = static_cast<long long>(GlyphSize) * scale;
  const long long left = std::max<long long>(x, 0);
  const long long right = std::min<long long>(x + size, bitmap.Width()) - 1;
  const long long top = std::max<long long>(y, 0);
  const long long bottom = std::min<long long>(y + size, bitmap.Height()) - 1;
  if (left > right || top > bottom) return std::nullopt;
  // The font's columns and rows that are inside, at least in part; 0x80 is column 0.
  const auto first_column = static_cast<int>((left - x) / scale), last_column = static_cast<int>((right - x) / scale);
  const auto first_row = static_cast<int>((top - y) / scale), last_row = static_cast<int>((bottom - y) / scale);
  const unsigned inside = (0xFFu >> first_column) & (0xFFu << (7 - last_column));
  const auto& rows = Font8x8[code];
  unsigned painted_columns = 0;
  int painted_top = -1, painted_bottom = -1;
  for (int row = first_row; row <= last_row; ++row) {
    const unsigned bits = rows[static_cast<std::size_t>(row)] & inside;
    if (bits == 0) continue;
    painted_columns |= bits;
    if (painted_top < 0) painted_top = row;
    painted_bottom = row;
    const long long row_top = std::max(top, y + static_cast<long long>(row) * scale);
    const long long row_bottom = std::min(bottom, y + static_cast<long long>(row) * scale + scale - 1);
    for (long long py = row_top; py <= row_bottom; ++py) {
      std::uint8_t* at = bitmap.PixelBytes(static_cast<int>(left), static_cast<int>(py));
      // The font's column of each pixel, stepped rather than divided for.
      int column = first_column;
      int within = static_cast<int>((left - x) % scale);
      for (long long px = left; px <= right; ++px, at += Format::Bytes) {
        if (bits & (0x80u >> column)) Format::Store(at, colour);
        if (++within == scale) {
          within = 0;
          ++column;
        }
      }
    }
  }
  if (painted_columns == 0) return std::nullopt;
  const int left_column = std::countl_zero(static_cast<std::uint8_t>(painted_columns));
  const int right_column = 7 - std::countr_zero(painted_columns);
  return AreaOf(std::max(left, x + static_cast<long long>(left_column) * scale),
                std::max(top, y + static_cast<long long>(painted_top) * scale),
                std::min(right, x + static_cast<long long>(right_column) * scale + scale - 1),
                std::min(bottom, y + static_cast<long long>(painted_bottom) * scale + scale - 1));
}

template <typename Format>
WrittenArea DrawText(Bitmap<Format>& bitmap, int x, int y, std::string_view cp437, typename Format::Colour colour,
                     int scale) {
  std::size_t at = 0;
  return DrawCells(
      bitmap, x, y, colour, scale, [&] { return at < cp437.size(); },
      [&] { return static_cast<std::uint8_t>(cp437[at++]); });
}

template <typename Format>
WrittenArea DrawUtf8Text(Bitmap<Format>& bitmap, int x, int y, std::string_view utf8, typename Format::Colour colour,
                         int scale) {
  std::size_t at = 0;
  return DrawCells(
      bitmap, x, y, colour, scale, [&] { return at < utf8.size(); }, [&] { return NextCp437(utf8, at); });
}

int TextWidth(std::string_view cp437, int scale) { return static_cast<int>(cp437.size()) * GlyphSize * scale; }

FloodFillWork::FloodFillWork(int width_in, int height_in)
    : width(std::max(width_in, 0)),
      height(std::max(height_in, 0)),
      queue(new std::uint32_t[2 * static_cast<std::size_t>(width) * height + 1]),
      open(new std::uint8_t[static_cast<std::size_t>(width) * height]) {}

template <typename Format>
WrittenArea FloodFill(Bitmap<Format>& bitmap, int x, int y, typename Format::Colour border,
                      typename Format::Colour fill, FloodFillWork& work) {
  if (!bitmap.Contains(x, y) || bitmap.At(x, y) == border) return std::nullopt;
  const std::size_t pixel_count = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
  const std::uint8_t* pixel = bitmap.PixelBytes(0, 0);
  std::uint8_t* open = work.open.get();
  for (std::size_t i = 0; i < pixel_count; ++i, pixel += Format::Bytes) open[i] = Format::Load(pixel) != border;

  const auto width = static_cast<std::uint32_t>(bitmap.Width());
  WrittenArea written;
  std::size_t head = 0;
  std::size_t tail = 0;
  work.queue[tail++] = static_cast<std::uint32_t>(y) * width + static_cast<std::uint32_t>(x);
  while (head < tail) {
    const std::uint32_t seed = work.queue[head++];
    if (!open[seed]) continue;
    const std::uint32_t row = seed / width;
    const std::uint32_t row_start = row * width;
    const std::uint32_t row_end = row_start + width;
    std::uint32_t left = seed;
    while (left > row_start && open[left - 1]) --left;
    const auto* closed = static_cast<const std::uint8_t*>(std::memchr(open + seed, 0, row_end - seed));
    const std::uint32_t end = closed == nullptr ? row_end : static_cast<std::uint32_t>(closed - open);
    const auto x_left = static_cast<int>(left - row_start);
    const auto x_right = static_cast<int>(end - 1 - row_start);
    Format::StoreRun(bitmap.PixelBytes(x_left, static_cast<int>(row)), static_cast<int>(end - left), fill);
    std::memset(open + left, 0, end - left);
    Include(written, PixelArea{x_left, static_cast<int>(row), x_right, static_cast<int>(row)});
    tail = QueueRunsOfRow(work, x_left, x_right, static_cast<int>(row) - 1, tail);
    tail = QueueRunsOfRow(work, x_left, x_right, static_cast<int>(row) + 1, tail);
  }
  return written;
}

// The two pixel formats the station draws in.
#define QUARNE_RASTERISER_FOR(Format)                                                                               \
  template WrittenArea SetPixel(Bitmap<Format>&, int, int, Format::Colour);                                         \
  template WrittenArea FillArea(Bitmap<Format>&, PixelArea, Format::Colour);                                        \
  template WrittenArea DrawLine(Bitmap<Format>&, int, int, int, int, Format::Colour);                               \
  template WrittenArea DrawOutline(Bitmap<Format>&, PixelArea, Format::Colour);                                     \
  template WrittenArea CopyPixels(Bitmap<Format>&, int, int, const std::uint8_t*, long long, long long);            \
  template WrittenArea DrawGlyph(Bitmap<Format>&, int, int, std::uint8_t, Format::Colour, int);                     \
  template WrittenArea DrawText(Bitmap<Format>&, int, int, std::string_view, Format::Colour, int);                  \
  template WrittenArea DrawUtf8Text(Bitmap<Format>&, int, int, std::string_view, Format::Colour, int);              \
  template WrittenArea FloodFill(Bitmap<Format>&, int, int, Format::Colour, Format::Colour, FloodFillWork&);
QUARNE_RASTERISER_FOR(PaletteIndexPixels)
QUARNE_RASTERISER_FOR(RgbPixels)
#undef QUARNE_RASTERISER_FOR

}  // namespace quarne
