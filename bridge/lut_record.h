// Reading the LUT the desktop application wrote into the shared LUT record.
#pragma once

#include <optional>
#include <string>

#include "bridge/shared_records.h"
#include "core/lut.h"

struct TakenLut {
    Lut lut;           // loaded, N^3 entries (red, green, blue, 1.0) from the three planes
    std::string name;  // "Kolvane " followed by the record's name up to its first NUL
};

// The record's LUT, read field by field once (the application may still be writing). Nothing when
// its size is outside 1..64 (the planes hold no more, and a size of 0 is no LUT at all) or no table
// can be had. Does not look at lutReady or instanceId.
std::optional<TakenLut> readLutRecord(const LutMapping& record);
