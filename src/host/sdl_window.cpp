#include "host/sdl_window.h"

#include <algorithm>

#include "machine/graphics.h"

namespace quarne {

namespace {
int ScaleThatFitsTheDesktop() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) return 1;
  return DefaultWindowScale(usable.w, usable.h);
}

bool IsPacked32BitRgb(Uint32 format) {
  return !SDL_ISPIXELFORMAT_FOURCC(format) && SDL_PIXELTYPE(format) == SDL_PIXELTYPE_PACKED32 &&
         SDL_BYTESPERPIXEL(format) == 4;
}

// The texture format the renderer takes without converting. Mesa's OpenGL takes
// RGBA bytes (ABGR8888) ten times faster than BGRA (measured on its software
// rasteriser); a software renderer
// prefers the window's own format, which it lists first.
Uint32 FastestTextureFormat(SDL_Renderer* renderer) {
  constexpr Uint32 fallback = SDL_PIXELFORMAT_ARGB8888;
  constexpr Uint32 rgba_bytes = SDL_PIXELFORMAT_ABGR8888;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.num_texture_formats == 0) return fallback;
  const bool accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  for (Uint32 i = 0; accelerated && i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == rgba_bytes) return rgba_bytes;
  return IsPacked32BitRgb(info.texture_formats[0]) ? info.texture_formats[0] : fallback;
}

std::array<std::uint32_t, 16> PaletteColours(Uint32 format) {
  std::array<std::uint32_t, 16> colours{};
  SDL_PixelFormat* pixel_format = SDL_AllocFormat(format);
  if (pixel_format == nullptr) return colours;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb& rgb = VgaPalette[i];
    colours[i] = SDL_MapRGBA(pixel_format, rgb.r, rgb.g, rgb.b, 255);
  }
  SDL_FreeFormat(pixel_format);
  return colours;
}
}  // namespace

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(int scale, std::string& error) {
  scale_ = scale > 0 ? scale : ScaleThatFitsTheDesktop();
  window_ = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             ScreenWidth * scale_, ScreenHeight * scale_, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
  // No vsync: the station's loop must never block on the display.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;
  if (renderer_ != nullptr) {
    format = FastestTextureFormat(renderer_);
    texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
  }
  if (texture_ == nullptr) {
    error = std::string("SDL cannot draw in the window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  colours_ = PaletteColours(format);
  return true;
}

void SdlWindow::Close() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

void SdlWindow::Upload(const std::uint8_t* palette_indices) {
  if (texture_ == nullptr) return;
  void* pixels = nullptr;
  int pitch_bytes = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch_bytes) != 0) return;
  const std::array<std::uint32_t, 16> colours = colours_;  // a local copy the stores cannot alias
  for (int y = 0; y < ScreenHeight; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch_bytes);
    const std::uint8_t* in = palette_indices + y * ScreenWidth;
    for (int x = 0; x < ScreenWidth; ++x) row[x] = colours[in[x] & 0x0F];
  }
  SDL_UnlockTexture(texture_);
}

void SdlWindow::Show() {
  if (renderer_ == nullptr) return;
  const SurfacePlacement placement = CurrentPlacement();
  const SDL_Rect target{placement.left, placement.top, ScreenWidth * placement.scale,
                        ScreenHeight * placement.scale};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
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
  if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &width, &height);
  return PlaceSurface(width, height);
}

SdlWindow::OutputRatio SdlWindow::OutputPerWindow() const {
  OutputRatio ratio;
  if (window_ == nullptr || renderer_ == nullptr) return ratio;
  int window_width = 0, window_height = 0, output_width = 0, output_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  SDL_GetRendererOutputSize(renderer_, &output_width, &output_height);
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
