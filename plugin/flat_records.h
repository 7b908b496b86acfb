// The flat records the host stores in a project: the instance's (LUT, preset, name) and the
// SaveParam value's (LUT only). Both start with version 1, the marker "FLAT" and the LUT's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/lut.h"
#include "core/mem_stream.h"
#include "plugin/plugin_data.h"

constexpr int kFlatVersion = 1;
constexpr const char* kFlatMarker = "FLAT";

struct FlatHeader {
    int version = 0;
    std::string marker;
};

// Host handles hold at most 2^32 - 1 bytes: no flat record may be longer.
constexpr uint64_t kMaxFlatRecordSize = 0xFFFFFFFFu;
// The largest N whose table (16 N^3 bytes) a flat record can hold.
constexpr int kMaxFlatDimSize = 645;

// The records' lengths, computed in 64 bits (a large table passes 4 GiB).
uint64_t sequenceRecordSize(const PluginData& data);
uint64_t arbRecordSize(const Lut& lut);

// version 1, "FLAT", N; when N > 0 the table and the input range. Then, for the instance, the
// preset (after the range) and the LUT name. Nothing (and nothing built) when the record would be
// longer than kMaxFlatRecordSize.
std::optional<std::vector<char>> flattenSequenceRecord(const PluginData& data);
std::optional<std::vector<char>> flattenArbRecord(const Lut& lut);

// Reads the version and the marker. Throws std::runtime_error("Premature end of array!") when
// the data ends early (as every read below).
FlatHeader readFlatHeader(simple::mem_istream& in);

// What follows the header of an instance's flat record.
struct RestoredSequence {
    Lut lut;  // empty when the record holds no table
    int32_t presetSize = 0;
    std::vector<unsigned char> preset;
    int32_t lutNameLength = 0;
    bool hasName = false;
    std::string lutName;
};

// recordSize bounds what the counts may announce, so a damaged count never makes a huge
// allocation: it fails as a short record does. Any N whose table the record holds is taken, also
// beyond the sizes the LUT file readers accept (a project keeps what it was saved with).
RestoredSequence readSequenceBody(simple::mem_istream& in, std::size_t recordSize);
