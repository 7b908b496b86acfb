// Addresses of host pixels in a world (the rows may run backwards: rowbytes can be negative).
#pragma once

#include <cstddef>

#include "host/api/ae_effect.h"

inline PF_Pixel8* sampleIntegral8(PF_LayerDef& world, int x, int y) {
    return reinterpret_cast<PF_Pixel8*>(static_cast<char*>(world.data) +
                                        static_cast<std::ptrdiff_t>(y) * world.rowbytes + x * 4);
}

inline PF_Pixel16* sampleIntegral16(PF_LayerDef& world, int x, int y) {
    return reinterpret_cast<PF_Pixel16*>(static_cast<char*>(world.data) +
                                         static_cast<std::ptrdiff_t>(y) * world.rowbytes + x * 8);
}
