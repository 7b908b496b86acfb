// Decoding of a LUT downloaded from the online library.
//
// Layout: N as a little-endian 32-bit integer at offset 12, then N^3 red-green-blue byte triples
// from offset 88 in table order. A blob shorter than 1000 bytes is refused whatever its N.
#include "core/lut.h"

#include <cstdint>

namespace {

constexpr int kMinBlobSize = 1000;
constexpr int kSizeOffset = 12;
constexpr int kEntriesOffset = 88;

// N, the edge size the header declares.
int declaredSize(const unsigned char* bytes) {
    const uint32_t raw = uint32_t(bytes[kSizeOffset]) | uint32_t(bytes[kSizeOffset + 1]) << 8 |
                         uint32_t(bytes[kSizeOffset + 2]) << 16 | uint32_t(bytes[kSizeOffset + 3]) << 24;
    return static_cast<int32_t>(raw);
}

size_t neededSize(int n) {
    const size_t entries = size_t(n) * n * n;
    const size_t needed = kEntriesOffset + 3 * entries;
    return needed < size_t(kMinBlobSize) ? size_t(kMinBlobSize) : needed;
}

}  // namespace

size_t Lut::blobSizeLimit(const unsigned char* head, size_t size) {
    if (head == nullptr || size < size_t(kSizeOffset) + 4) return neededSize(kMaxDimSize);
    const int n = declaredSize(head);
    return n <= 0 || n > kMaxDimSize ? size_t(kMinBlobSize) : neededSize(n);
}

Lut::Lut(const unsigned char* bytes, int size)
{
    if (bytes == nullptr || size < kMinBlobSize) return;
    const int n = declaredSize(bytes);
    // N above the table limit is refused before any size arithmetic, so nothing can overflow.
    if (n <= 0 || n > kMaxDimSize) return;
    const int64_t entries = int64_t(n) * n * n;
    if (int64_t(size) < kEntriesOffset + 3 * entries) return;

    std::shared_ptr<float[]> table = allocateTable(n);
    if (!table) return;
    float* out = table.get();
    const unsigned char* in = bytes + kEntriesOffset;
    for (int64_t m = 0; m < entries; ++m, in += 3, out += 4) {
        out[0] = float(in[0]) / 255.0f;
        out[1] = float(in[1]) / 255.0f;
        out[2] = float(in[2]) / 255.0f;
        out[3] = 1.0f;
    }
    *this = Lut(std::move(table), n, 0.0f, 1.0f);
}
