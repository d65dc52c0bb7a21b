#pragma once
// The loudspeaker: on at a frequency until NoSound.

namespace quarne {
void Sound(unsigned frequency_hz);
void NoSound();
}
