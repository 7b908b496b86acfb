// The CPU choice on 16-bit and 32-bit float frames, which the host's 8-bit iterator cannot read.
#pragma once

#include "host/api/ae_effect.h"

struct RenderSnapshot;

// The channel depth a world announces through its own flags (not the pixel-format query).
enum class WorldDepth { Eight, Sixteen, Float };
WorldDepth worldDepth(const PF_LayerDef& world);

// Colours a deep frame row by row with the same trilinear lookup and blend as the 8-bit path:
// channel 0 (alpha) copied, channels 1 to 3 red, green and blue. 16-bit values are read with white
// at 32768 and written rounded and saturated to 0..32768; float values are read as they are (NaN as
// 0) and written unclamped. Covers the rows and columns both worlds have.
void renderDeepFrame(const RenderSnapshot& snapshot, WorldDepth depth, const PF_LayerDef& input,
                     PF_LayerDef& output);
