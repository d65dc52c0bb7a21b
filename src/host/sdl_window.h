#pragma once
// The desktop window that shows the 640 x 480 surface: scaled by a whole factor,
// nearest neighbour, centred with bars when the window's aspect differs.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "host/window_geometry.h"
#include "machine/graphics.h"

namespace quarne {

constexpr const char* WindowTitle = "QUARNE v 5.1";

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window at `scale` (0: the largest that fits the desktop, at most 3).
  // The video subsystem must be initialised. False with `error` set on failure.
  bool Open(int scale, std::string& error);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // Shows the surface in the window's own image: converts and sends only the
  // `changed` area (scaled), sends all of the image when `whole` (the desktop lost
  // what the window showed), and paints it all again, bars included, when the image
  // is new or the window was resized.
  void Present(const std::uint8_t* palette_indices, std::optional<SurfaceArea> changed, bool whole);

  void ToggleFullScreen();
  bool HasInputFocus() const;

  // Window coordinates (as mouse events give them) to surface pixels, and back.
  SurfacePoint SurfacePointAtWindow(int window_x, int window_y) const;
  void WarpPointerToSurface(int surface_x, int surface_y);

 private:
  SurfacePlacement CurrentPlacement() const;  // in the window's pixels
  struct OutputRatio {
    double x = 1.0, y = 1.0;
  };
  // Output pixels per window coordinate (1 unless the desktop scales windows).
  OutputRatio OutputPerWindow() const;
  // The window's image as SDL has it now, and whether it is another than last time.
  SDL_Surface* CurrentImage(bool& fresh);
  // Paints the surface pixels of `area` into the image, scaled and placed; the image
  // pixels painted, clipped to the image.
  SDL_Rect Paint(const std::uint8_t* palette_indices, const SurfaceArea& area, SDL_Surface* image);

  SDL_Window* window_ = nullptr;
  int scale_ = 1;
  // The image last painted, to notice when SDL replaced it.
  SDL_Surface* image_ = nullptr;
  void* image_pixels_ = nullptr;
  int image_width_ = 0, image_height_ = 0;
  // Each palette index's colour as the image stores it, in its first bytes_per_pixel_ bytes.
  std::array<std::array<std::uint8_t, 4>, 16> colours_{};
  int bytes_per_pixel_ = 4;
};

}  // namespace quarne
