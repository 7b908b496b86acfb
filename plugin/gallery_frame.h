// The current frame as the LUT Manager window takes it.
#pragma once

#include <vector>

#include "host/api/ae_effect.h"

// R, G, B, A bytes, bottom row first, rows packed: 8-bit pixels unchanged, 16-bit ones with host
// white (32768) at 255, float ones with white at 1.0; deep values are truncated and clamped to
// 0..255 (NaN gives 0). Empty when there is no frame, it has no pixels or its format is unknown.
std::vector<unsigned char> frameForLutManager(const PF_LayerDef* world, PrPixelFormat format);
