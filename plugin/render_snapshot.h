// What one frame renders with: the instance's LUT and blend, taken once at the start of the frame.
#pragma once

#include <memory>

class Lut;
struct PluginData;

// Renders may run while a button replaces the instance's LUT. The snapshot is taken under the
// process-wide LUT lock that every replacement also takes, so its table, size and range always
// belong together, and its table reference keeps the table alive for the whole frame even when
// the replacement dropped the instance's own reference. The pixel function and the OpenCL upload
// read only this.
struct RenderSnapshot {
    std::shared_ptr<float[]> table;  // 4 * dimSize^3 floats, red fastest; null: nothing to apply
    int dimSize = 0;
    float inputRange0 = 0.0f;
    float inputRange1 = 1.0f;
    bool useRange = false;  // the range differs from 0..1 (a NaN bound counts as different)
    float blend = 0.0f;     // Blend / 255

    // A loaded LUT with a table: the frame can be coloured.
    bool hasTable() const { return table != nullptr && dimSize > 0; }
};

// The instance's current LUT and the frame's blend, read under the LUT lock.
RenderSnapshot takeRenderSnapshot(const PluginData& data, float blend);

// Replaces the instance's LUT under the LUT lock. The old table is released after the lock is
// dropped (a frame that still holds it keeps it alive).
void replaceInstanceLut(PluginData& data, Lut lut);
