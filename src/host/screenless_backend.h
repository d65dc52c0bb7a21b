#pragma once
// What a backend with no window, speaker or pointer does with them: nothing.

#include "machine/backend.h"

namespace quarne {

class ScreenlessBackend : public PlatformBackend {
 public:
  void Sound(unsigned) override {}
  void NoSound() override {}
  void PointerVisibilityChanged(bool) override {}
  void PointerPlaced(int, int) override {}
  void GraphicsClosed() override {}
};

}  // namespace quarne
