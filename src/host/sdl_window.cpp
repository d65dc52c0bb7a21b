#include "host/sdl_window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/video_driver.h"
#include "machine/graphics.h"

namespace quarne {

namespace {
int ScaleThatFitsTheDesktop() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) return 1;
  return DefaultWindowScale(usable.w, usable.h);
}

// A colour mapped to the image's format as the image stores it in memory.
std::array<std::uint8_t, 4> StoredBytes(Uint32 value, int bytes_per_pixel) {
  std::array<std::uint8_t, 4> bytes{};
  switch (bytes_per_pixel) {
    case 1: bytes[0] = static_cast<std::uint8_t>(value); break;
    case 2: {
      const auto narrow = static_cast<Uint16>(value);
      std::memcpy(bytes.data(), &narrow, 2);
      break;
    }
    case 3:  // SDL keeps three-byte pixels in the host's byte order
      for (int i = 0; i < 3; ++i) {
        const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (2 - i);
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> shift);
      }
      break;
    default: std::memcpy(bytes.data(), &value, 4); break;
  }
  return bytes;
}

std::array<std::array<std::uint8_t, 4>, 16> PaletteColours(const SDL_PixelFormat* format) {
  std::array<std::array<std::uint8_t, 4>, 16> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const RgbColour& rgb = VgaPalette[i];
    colours[i] = StoredBytes(SDL_MapRGB(format, rgb.r, rgb.g, rgb.b), format->BytesPerPixel);
  }
  return colours;
}

// The image rows from `first_row` to `end_row` (excluded) and columns from
// `first_column` to `end_column`, each image pixel the colour of the surface pixel
// it shows. Each surface row is converted once and copied to the other rows of its
// square.
template <int Bytes>
void PaintRows(const std::uint8_t* palette_indices, const SurfacePlacement& at, SDL_Surface* image,
               const std::array<std::array<std::uint8_t, 4>, 16>& colours, int first_column,
               int end_column, int first_row, int end_row) {
  auto* const image_pixels = static_cast<std::uint8_t*>(image->pixels);
  const auto row_bytes = static_cast<std::size_t>(end_column - first_column) * Bytes;
  const std::uint8_t* converted = nullptr;
  int converted_surface_row = -1;
  for (int row = first_row; row < end_row; ++row) {
    std::uint8_t* out = image_pixels + static_cast<std::ptrdiff_t>(row) * image->pitch +
                        static_cast<std::ptrdiff_t>(first_column) * Bytes;
    const int surface_row = (row - at.top) / at.scale;
    if (surface_row == converted_surface_row) {
      std::memcpy(out, converted, row_bytes);
      continue;
    }
    const std::uint8_t* in = palette_indices + surface_row * ScreenWidth;
    int surface_column = (first_column - at.left) / at.scale;
    int phase = (first_column - at.left) % at.scale;
    std::uint8_t* pixel = out;
    for (int column = first_column; column < end_column; ++column, pixel += Bytes) {
      std::memcpy(pixel, colours[in[surface_column] & 0x0F].data(), Bytes);
      if (++phase == at.scale) {
        phase = 0;
        ++surface_column;
      }
    }
    converted = out;
    converted_surface_row = surface_row;
  }
}
}  // namespace

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(int scale, std::string& error) {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver != nullptr && !VideoDriverAcceptable(driver, requested != nullptr ? requested : "")) {
    error = std::string("no display; SDL found only its \"") + driver + "\" video driver, which shows nothing";
    return false;
  }
  scale_ = scale > 0 ? scale : ScaleThatFitsTheDesktop();
  window_ = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale_, ScreenHeight * scale_, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
  // Else SDL renders an X11 window's whole image through GL at each update; XShm sends only what changed.
  if (SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_) == nullptr) {
    error = std::string("SDL cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  return true;
}

void SdlWindow::Close() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);  // and its image
  window_ = nullptr;
  image_ = nullptr;
  image_pixels_ = nullptr;
}

SDL_Surface* SdlWindow::CurrentImage(bool& fresh) {
  SDL_Surface* image = window_ == nullptr ? nullptr : SDL_GetWindowSurface(window_);
  fresh = image != nullptr && (image != image_ || image->pixels != image_pixels_ ||
                               image->w != image_width_ || image->h != image_height_);
  if (fresh) {
    image_ = image;
    image_pixels_ = image->pixels;
    image_width_ = image->w;
    image_height_ = image->h;
    bytes_per_pixel_ = image->format->BytesPerPixel;
    colours_ = PaletteColours(image->format);
  }
  return image;
}

SDL_Rect SdlWindow::Paint(const std::uint8_t* palette_indices, const SurfaceArea& area, SDL_Surface* image) {
  const SurfacePlacement at = PlaceSurface(image->w, image->h);
  const int first_column = std::max(at.left + area.left * at.scale, 0);
  const int end_column = std::min(at.left + (area.right + 1) * at.scale, image->w);
  const int first_row = std::max(at.top + area.top * at.scale, 0);
  const int end_row = std::min(at.top + (area.bottom + 1) * at.scale, image->h);
  if (first_column >= end_column || first_row >= end_row) return SDL_Rect{0, 0, 0, 0};
  const auto paint = bytes_per_pixel_ == 1   ? PaintRows<1>
                     : bytes_per_pixel_ == 2 ? PaintRows<2>
                     : bytes_per_pixel_ == 3 ? PaintRows<3>
                                             : PaintRows<4>;
  paint(palette_indices, at, image, colours_, first_column, end_column, first_row, end_row);
  return SDL_Rect{first_column, first_row, end_column - first_column, end_row - first_row};
}

void SdlWindow::Present(const std::uint8_t* palette_indices, std::optional<SurfaceArea> changed, bool whole) {
  bool fresh = false;
  SDL_Surface* image = CurrentImage(fresh);
  if (image == nullptr) return;
  if (SDL_MUSTLOCK(image) && SDL_LockSurface(image) != 0) return;
  SDL_Rect painted{0, 0, 0, 0};
  if (fresh) {
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 0, 0, 0));  // the bars
    Paint(palette_indices, SurfaceArea{0, 0, ScreenWidth - 1, ScreenHeight - 1}, image);
  } else if (changed) {
    painted = Paint(palette_indices, *changed, image);
  }
  if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
  if (fresh || whole) {
    SDL_UpdateWindowSurface(window_);
  } else if (painted.w > 0 && painted.h > 0) {
    SDL_UpdateWindowSurfaceRects(window_, &painted, 1);
  }
}

void SdlWindow::ToggleFullScreen() {
  if (window_ == nullptr) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlWindow::HasInputFocus() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

SurfacePlacement SdlWindow::CurrentPlacement() const {
  int width = ScreenWidth * scale_, height = ScreenHeight * scale_;
  if (window_ != nullptr) SDL_GetWindowSizeInPixels(window_, &width, &height);
  return PlaceSurface(width, height);
}

SdlWindow::OutputRatio SdlWindow::OutputPerWindow() const {
  OutputRatio ratio;
  if (window_ == nullptr) return ratio;
  int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  SDL_GetWindowSizeInPixels(window_, &output_width, &output_height);
  if (window_width > 0) ratio.x = static_cast<double>(output_width) / window_width;
  if (window_height > 0) ratio.y = static_cast<double>(output_height) / window_height;
  return ratio;
}

SurfacePoint SdlWindow::SurfacePointAtWindow(int window_x, int window_y) const {
  const OutputRatio ratio = OutputPerWindow();
  return SurfacePointAt(CurrentPlacement(), static_cast<int>(window_x * ratio.x),
                        static_cast<int>(window_y * ratio.y));
}

void SdlWindow::WarpPointerToSurface(int surface_x, int surface_y) {
  if (window_ == nullptr) return;
  const SurfacePoint output = OutputPointAt(CurrentPlacement(), surface_x, surface_y);
  const OutputRatio ratio = OutputPerWindow();
  SDL_WarpMouseInWindow(window_, static_cast<int>(output.x / ratio.x),
                        static_cast<int>(output.y / ratio.y));
}

}  // namespace quarne
