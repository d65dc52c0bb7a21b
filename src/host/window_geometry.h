#pragma once
// Where the 640 x 480 surface sits in a window: a whole scale factor, centred,
// with bars around it when the window's aspect differs. Pure arithmetic, so the
// pointer mapping can be tested without a window.

namespace quarne {

// The largest whole factor at which the surface fits a desktop of that size,
// from 1 up to 3.
int DefaultWindowScale(int desktop_width, int desktop_height);

struct SurfacePlacement {
  int left = 0, top = 0;  // the surface's top-left corner in output pixels
  int scale = 1;          // output pixels per surface pixel, each way
};

// The placement in an output of `output_width` x `output_height` pixels: the largest
// whole factor that fits (at least 1, so a too-small window crops), centred.
SurfacePlacement PlaceSurface(int output_width, int output_height);

struct SurfacePoint {
  int x = 0, y = 0;
};

// The surface pixel under an output pixel, clamped to the surface: a pointer over
// the bars reads as the nearest edge pixel.
SurfacePoint SurfacePointAt(const SurfacePlacement& placement, int output_x, int output_y);
// The output pixel at the centre of a surface pixel's square (where a placed
// pointer goes, so that it maps back to the same pixel).
SurfacePoint OutputPointAt(const SurfacePlacement& placement, int surface_x, int surface_y);

}  // namespace quarne
