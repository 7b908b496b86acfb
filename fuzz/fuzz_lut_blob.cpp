// Decodes arbitrary bytes as a downloaded LUT blob, and judges them by the download's size limit.
#include <cstdint>
#include <vector>

#include "core/lut.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7fffffff) return 0;
    // A copy of exactly `size` bytes, so that any read past the end is caught.
    const std::vector<unsigned char> bytes(data, data + size);
    const Lut lut(bytes.data(), static_cast<int>(bytes.size()));
    // The download's cap, judged from the same bytes, keeps all a blob that decodes needs.
    const std::size_t limit = Lut::blobSizeLimit(bytes.data(), bytes.size());
    if (lut.isLoaded()) {
        if (limit > bytes.size()) __builtin_trap();
        const Lut capped(bytes.data(), static_cast<int>(limit));
        if (capped.getDimSize() != lut.getDimSize()) __builtin_trap();
    }
    if (lut.isLoaded()) {
        const std::size_t n = static_cast<std::size_t>(lut.getDimSize());
        volatile float last = lut.getData()[4 * n * n * n - 1];
        if (last != 1.0f) __builtin_trap();  // every entry's fourth float is 1.0
    } else if (lut.getData() != nullptr || lut.getDimSize() != 0) {
        __builtin_trap();
    }
    return 0;
}
