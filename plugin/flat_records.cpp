/*
 * Writes and reads the two flat records. The size functions add up in 64 bits what the flatten
 * functions will write, so an over-long record is refused before any buffer is built. writeHeader
 * and then writeLutTable lay down the prefix both records share, and the instance record appends
 * the preset and the name. readFlatHeader must run on the stream before readSequenceBody, because
 * the body starts right at N.
 */
#include "plugin/flat_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// The N a record stores for a LUT: 0 without a table.
int storedDimSize(const Lut& lut) { return lut.getData() && lut.getDimSize() > 0 ? lut.getDimSize() : 0; }

// 16 N^3 in 64 bits; N below 2^20 cannot wrap, and a larger N never fits a record.
uint64_t tableBytes(int64_t n) {
    if (n <= 0) return 0;
    // 16 times (2^20)^3 is exactly 2^64, so from this N on the result is reported as UINT64_MAX,
    // which is above kMaxFlatRecordSize.
    if (n >= (int64_t{1} << 20)) return UINT64_MAX;
    return 16 * static_cast<uint64_t>(n) * static_cast<uint64_t>(n) * static_cast<uint64_t>(n);
}

// Preset bytes a record carries: never more than the preset holds.
int32_t presetBytes(const PluginData& data) {
    // A negative presetSize, or one larger than the vector, is held to 0..preset.size(), so
    // writing never reads past the vector.
    return static_cast<int32_t>(std::clamp<int64_t>(data.presetSize, 0, static_cast<int64_t>(data.preset.size())));
}

// N, and when N > 0 the N^3 entries of four floats and the input range.
void writeLutTable(simple::mem_ostream& os, const Lut& lut) {
    const int n = storedDimSize(lut);
    os << n;
    // An empty LUT writes N only, with no range. This matches the 16 bytes arbRecordSize counts
    // for it.
    if (n <= 0) return;
    const std::size_t floats = 4 * static_cast<std::size_t>(n) * n * n;
    // The 4 N^3 floats are copied raw, as they lie in memory, and the two range floats follow
    // them.
    os.write(reinterpret_cast<const char*>(lut.getData()), floats * sizeof(float));
    os << lut.getInputRange0() << lut.getInputRange1();
}

void writeHeader(simple::mem_ostream& os) {
    os << kFlatVersion;
    os << kFlatMarker;
}

[[noreturn]] void prematureEnd() { throw std::runtime_error("Premature end of array!"); }

// A count of bytes that the record cannot hold.
void requireAtMost(uint64_t bytes, std::size_t recordSize) {
    if (bytes > recordSize) prematureEnd();
}

}  // namespace

uint64_t arbRecordSize(const Lut& lut) {
    const int n = storedDimSize(lut);
    // A record without a table counts 16 bytes, and one with a table counts 16 + 16 N^3 + 8. For N
    // = 33 that is 16 + 574992 + 8 = 575016.
    if (n <= 0) return 16;
    const uint64_t table = tableBytes(n);
    return table > kMaxFlatRecordSize ? UINT64_MAX : 16 + table + 8;  // never wraps
}

uint64_t sequenceRecordSize(const PluginData& data) {
    uint64_t size = arbRecordSize(data.lut);
    if (size > kMaxFlatRecordSize) return size;
    // This follows flattenSequenceRecord step by step: the preset count and bytes only with a
    // table, then the name length, then the name when the length is non-zero. Both functions must
    // change together.
    if (storedDimSize(data.lut) > 0) size += 4 + static_cast<uint64_t>(presetBytes(data));
    size += 4;
    if (data.lutNameLength != 0) size += 4 + (data.lutName ? std::strlen(data.lutName) : 0);
    return size;
}

std::optional<std::vector<char>> flattenSequenceRecord(const PluginData& data) {
    if (sequenceRecordSize(data) > kMaxFlatRecordSize) return std::nullopt;
    simple::mem_ostream os;
    writeHeader(os);
    writeLutTable(os, data.lut);
    if (storedDimSize(data.lut) > 0) {
        const int presetSize = presetBytes(data);
        os << presetSize;
        if (presetSize > 0) os.write(reinterpret_cast<const char*>(data.preset.data()), presetSize);
    }
    os << static_cast<int>(data.lutNameLength);
    // A null lutName with a non-zero length writes an empty string.
    if (data.lutNameLength != 0) os << (data.lutName ? data.lutName : "");
    return std::move(os.get_internal_vec());
}

std::optional<std::vector<char>> flattenArbRecord(const Lut& lut) {
    if (arbRecordSize(lut) > kMaxFlatRecordSize) return std::nullopt;
    simple::mem_ostream os;
    writeHeader(os);
    writeLutTable(os, lut);
    return std::move(os.get_internal_vec());
}

FlatHeader readFlatHeader(simple::mem_istream& in) {
    FlatHeader header;
    in >> header.version;
    in >> header.marker;
    return header;
}

RestoredSequence readSequenceBody(simple::mem_istream& in, std::size_t recordSize) {
    RestoredSequence restored;
    int n = 0;
    in >> n;
    // An N of 0 or less means no table and no range, but the name length and name still follow.
    if (n >= 1) {
        // 16 N^3 bytes must fit the record, counted in 64 bits.
        const uint64_t bytes = tableBytes(n);
        // The byte count is checked against recordSize before anything is allocated. N = 700 needs
        // 5488000000 bytes, which fails here just as a short record does.
        requireAtMost(bytes, recordSize);
        std::shared_ptr<float[]> table = Lut::allocateTable(n, kMaxFlatDimSize);
        if (!table) throw std::bad_alloc();
        in.read(reinterpret_cast<char*>(table.get()), static_cast<std::size_t>(bytes));
        float range0 = 0.0f, range1 = 1.0f;
        in >> range0 >> range1;
        int presetSize = 0;
        in >> presetSize;
        // A preset size of zero or less reads nothing and leaves presetSize at 0.
        if (presetSize > 0) {
            requireAtMost(static_cast<uint64_t>(presetSize), recordSize);
            restored.preset.resize(static_cast<std::size_t>(presetSize));
            in.read(reinterpret_cast<char*>(restored.preset.data()), restored.preset.size());
            restored.presetSize = presetSize;
        }
        in >> restored.lutNameLength;
        if (restored.lutNameLength > 0) {
            in >> restored.lutName;
            restored.hasName = true;
            restored.lut = Lut(table, n, range0, range1, restored.lutName);
        } else {
            restored.lut = Lut(table, n, range0, range1);
        }
    } else {
        in >> restored.lutNameLength;
        if (restored.lutNameLength > 0) {
            in >> restored.lutName;
            restored.hasName = true;
        }
    }
    // A length read as zero or negative is stored as 0, so lutNameLength is non-zero exactly when
    // a name was read.
    if (!restored.hasName) restored.lutNameLength = 0;
    return restored;
}
