#pragma once
// The desktop window that shows the 640 x 480 surface: scaled by a whole factor,
// nearest neighbour, centred with bars when the window's aspect differs.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>

#include "host/window_geometry.h"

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

  // Converts the palette indices to colours and uploads them to the texture.
  void Upload(const std::uint8_t* palette_indices);
  // Draws the uploaded texture into the window and shows it.
  void Show();

  void ToggleFullScreen();
  bool HasInputFocus() const;

  // Window coordinates (as mouse events give them) to surface pixels, and back.
  SurfacePoint SurfacePointAtWindow(int window_x, int window_y) const;
  void WarpPointerToSurface(int surface_x, int surface_y);

 private:
  SurfacePlacement CurrentPlacement() const;  // in the renderer's output pixels
  struct OutputRatio {
    double x = 1.0, y = 1.0;
  };
  // Output pixels per window coordinate (1 unless the desktop scales windows).
  OutputRatio OutputPerWindow() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int scale_ = 1;
  std::array<std::uint32_t, 16> colours_{};  // palette index to the texture's pixel format
};

}  // namespace quarne
