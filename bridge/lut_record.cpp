/*
 * Copies the shared record's three colour planes into one interleaved table, and wraps it with the
 * record's input range and a prefixed name.
 */
#include "bridge/lut_record.h"

#include <cstring>

namespace {
constexpr int kLargestRecordLut = 64;  // 64^3 elements fill each plane
static_assert(kLargestRecordLut * kLargestRecordLut * kLargestRecordLut == kLutPlaneElements);
}  // namespace

std::optional<TakenLut> readLutRecord(const LutMapping& record) {
    const int n = record.dimSize;
    if (n < 1 || n > kLargestRecordLut) return std::nullopt;
    std::shared_ptr<float[]> table = Lut::allocateTable(n);
    if (!table) return std::nullopt;
    const size_t entries = static_cast<size_t>(n) * n * n;
    // Each entry takes four floats: red, green and blue from the planes, then a constant 1.0.
    // Entry 5 fills table[20..23].
    for (size_t i = 0; i < entries; ++i) {
        table[i * 4 + 0] = record.redPlane[i];
        table[i * 4 + 1] = record.greenPlane[i];
        table[i * 4 + 2] = record.bluePlane[i];
        table[i * 4 + 3] = 1.0f;
    }
    std::string name(record.lutName, strnlen(record.lutName, sizeof(record.lutName)));
    return TakenLut{Lut(table, n, record.inputRange0, record.inputRange1), "Kolvane " + name};
}
