// Reads arbitrary bytes as the LUT record the desktop application writes (its header and the start
// of its planes; the rest stays zero), as the plug-in takes a LUT back.
#include <cstdint>
#include <cstring>
#include <memory>

#include "bridge/lut_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<LutMapping> record(new LutMapping{});
    const size_t used = size < sizeof(LutMapping) ? size : sizeof(LutMapping);
    std::memcpy(record.get(), data, used);

    if (std::optional<TakenLut> taken = readLutRecord(*record)) {
        const int n = taken->lut.getDimSize();
        if (!taken->lut.isLoaded() || n < 1 || n > 64) __builtin_trap();
        // Every entry is there, alpha 1.0; the name is the prefix and at most the field's 256 bytes.
        const float* table = taken->lut.getData();
        const size_t last = static_cast<size_t>(n) * n * n - 1;
        if (table[last * 4 + 3] != 1.0f || table[3] != 1.0f) __builtin_trap();
        if (taken->name.compare(0, 8, "Kolvane ") != 0 || taken->name.size() > 8 + 256) __builtin_trap();
    }
    std::memset(record.get(), 0, used);
    return 0;
}
