#pragma once
// Our graphics surface: 640 x 480 pixels of palette indices 0..15, origin at the
// top-left corner, with the drawing services the station was written against. The
// surface is an object over a bitmap that the rasteriser (machine/rasteriser.h) draws
// on; the station reaches its one screen through the functions below. Every primitive
// clips to the screen. No drawing call allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "machine/bitmap.h"
#include "machine/rasteriser.h"

namespace quarne {

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;

enum Colour : std::uint8_t {
  Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGrey = 7,
  DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
  LightMagenta = 13, Yellow = 14, White = 15,
};

// The standard VGA colours of the 16 palette indices; the palette never changes.
extern const std::array<RgbColour, 16> VgaPalette;

struct FillPattern {
  std::array<std::uint8_t, 8> rows;
};
constexpr FillPattern SolidFill{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

enum class PutOp { Copy };

// Graphics mode. The driver path is accepted and ignored; the mode is always found.
// InitGraph clears the screen and sets the colour and the solid fill to white;
// CloseGraph hands the screen back to the installed backend.
void InitGraph(int& driver, int& mode, std::string_view driver_path);
void CloseGraph();
bool GraphicsActive();

void ClearDevice();  // every pixel black
void SetColor(int colour);  // colours are taken modulo 16
int GetColor();

// A one-pixel line including both end points.
void Line(int x1, int y1, int x2, int y2);
// A one-pixel outline including the corners.
void Rectangle(int x1, int y1, int x2, int y2);
// A filled rectangle in the fill colour, no outline; corners in any order.
void Bar(int x1, int y1, int x2, int y2);
// Front face filled in the fill colour and outlined in the current colour; the right
// face, and with `top` the top face, outlined with their back edges `depth` pixels
// to the right and depth * 3 / 4 pixels up.
void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);

void GetFillPattern(FillPattern& pattern, int& colour);
void SetFillPattern(const FillPattern& pattern, int colour);

// Fills the 4-connected region around (x, y) in the fill colour, bounded by pixels
// of `border`. A seed on a border pixel or off screen fills nothing.
void FloodFill(int x, int y, int border);

// The 8 x 8 font: the first cell's top-left corner at (x, y), 8 pixels a character,
// only the glyphs' set pixels painted in the current colour. `text` is UTF-8 and is
// drawn in code page 437; a byte that is not valid UTF-8 is drawn as that code.
void OutTextXY(int x, int y, std::string_view text);
// The same for text already in code page 437.
void OutTextXY437(int x, int y, std::string_view cp437_text);

// Saved images: ImageSize bytes for the rectangle (corners in any order); GetImage
// copies it into `buffer` (width and height, 32 bits each, then the pixels row by row;
// pixels off screen saved as black; a buffer smaller than ImageSize receives nothing);
// PutImage paints it back with its top-left corner at (x, y), clipped to the screen.
std::size_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer);
void PutImage(int x, int y, std::span<const std::uint8_t> buffer, PutOp op = PutOp::Copy);

// Direct access for backends, screen shots and tests.
std::uint8_t GetPixel(int x, int y);  // 0 off screen
void PutPixel(int x, int y, int colour);
const std::uint8_t* SurfacePixels();  // ScreenWidth * ScreenHeight indices, row by row
// Grows with every drawing call that may have changed a pixel; a backend presents
// the surface again only when it moved.
std::uint64_t SurfaceGeneration();

// A rectangle of surface pixels, its edges included.
using SurfaceArea = PixelArea;
// Who takes the changed area; each keeps its own: the backend presenting the screen,
// and the screen copy beside the station (the status page).
enum class ChangedAreaTaker { Presentation, ScreenCopy };
constexpr std::size_t ChangedAreaTakers = 2;
// The bounding box of every pixel written since `taker`'s last call (InitGraph and
// ClearDevice write them all), and forgets it for that taker; empty when none was. A
// backend presents only that area again.
std::optional<SurfaceArea> TakeChangedArea(ChangedAreaTaker taker = ChangedAreaTaker::Presentation);

// One graphics surface: its pixels and the state the services above keep (colours,
// fill, graphics mode, what changed for each taker). Each operation is the service
// of the same name above, on this surface; its bitmap is drawn by the rasteriser.
class GraphicsSurface {
 public:
  GraphicsSurface();
  GraphicsSurface(const GraphicsSurface&) = delete;
  GraphicsSurface& operator=(const GraphicsSurface&) = delete;

  void Open();  // InitGraph's part: cleared, white, solid fill, active
  void Close() { active_ = false; }
  bool Active() const { return active_; }
  void Clear();
  void SetColour(int colour);
  int CurrentColour() const { return colour_; }
  void Line(int x1, int y1, int x2, int y2);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Bar(int x1, int y1, int x2, int y2);
  void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
  void GetFillPattern(FillPattern& pattern, int& colour) const;
  void SetFillPattern(const FillPattern& pattern, int colour);
  void FloodFill(int x, int y, int border);
  void OutText(int x, int y, std::string_view utf8);
  void OutText437(int x, int y, std::string_view cp437);
  void GetImage(int x1, int y1, int x2, int y2, std::span<std::uint8_t> buffer) const;
  void PutImage(int x, int y, std::span<const std::uint8_t> buffer);
  std::uint8_t GetPixel(int x, int y) const;
  void PutPixel(int x, int y, int colour);
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  std::uint64_t Generation() const { return generation_; }
  std::optional<SurfaceArea> TakeChangedArea(ChangedAreaTaker taker);

 private:
  PaletteBitmap Canvas() { return {pixels_.data(), ScreenWidth, ScreenHeight}; }
  // Every drawing call ends here, whether it wrote a pixel or not.
  void Drew(const WrittenArea& written);

  std::array<std::uint8_t, ScreenWidth * ScreenHeight> pixels_{};
  std::uint8_t colour_ = White;
  std::uint8_t fill_colour_ = White;
  FillPattern fill_pattern_ = SolidFill;
  bool active_ = false;
  std::uint64_t generation_ = 0;
  std::array<std::optional<SurfaceArea>, ChangedAreaTakers> changed_;  // one per ChangedAreaTaker
  FloodFillWork flood_;
};

// The station's one screen, which the services above draw on.
GraphicsSurface& StationScreen();

}  // namespace quarne
