#include "plugin/flat_records.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

// N, and when N > 0 the N^3 entries of four floats and the input range.
void writeLutTable(simple::mem_ostream& os, const Lut& lut) {
    const int n = lut.getData() ? lut.getDimSize() : 0;
    os << (n > 0 ? n : 0);
    if (n <= 0) return;
    const std::size_t floats = 4 * static_cast<std::size_t>(n) * n * n;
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

std::vector<char> flattenSequenceRecord(const PluginData& data) {
    simple::mem_ostream os;
    writeHeader(os);
    writeLutTable(os, data.lut);
    if (data.lut.getData() && data.lut.getDimSize() > 0) {
        // Never more bytes than the preset holds.
        const int presetSize = std::clamp<int64_t>(data.presetSize, 0, static_cast<int64_t>(data.preset.size()));
        os << presetSize;
        if (presetSize > 0) os.write(reinterpret_cast<const char*>(data.preset.data()), presetSize);
    }
    os << static_cast<int>(data.lutNameLength);
    if (data.lutNameLength != 0) os << (data.lutName ? data.lutName : "");
    return std::move(os.get_internal_vec());
}

std::vector<char> flattenArbRecord(const Lut& lut) {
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
    if (n >= 1) {
        // 16 N^3 bytes must fit the record; N above 2^20 would not even fit the arithmetic.
        if (n > (1 << 20)) prematureEnd();
        const uint64_t entries = static_cast<uint64_t>(n) * n * n;
        requireAtMost(entries * 16, recordSize);
        std::shared_ptr<float[]> table(new float[entries * 4]);
        in.read(reinterpret_cast<char*>(table.get()), entries * 16);
        float range0 = 0.0f, range1 = 1.0f;
        in >> range0 >> range1;
        int presetSize = 0;
        in >> presetSize;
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
    if (!restored.hasName) restored.lutNameLength = 0;
    return restored;
}
