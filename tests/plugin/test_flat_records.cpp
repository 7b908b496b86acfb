// Flat records whose sizes pass what a host handle holds, and counts that would wrap: refused in
// 64-bit arithmetic before anything is built, written or allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/mem_stream.h"
#include "plugin/flat_records.h"
#include "plugin/handlers.h"
#include "plugin/instance_record.h"
#include "plugin/params.h"
#include "plugin/render_snapshot.h"

namespace {

// A LUT that claims edge size n over a table of one entry: any code that reads its table (instead
// of refusing it by its size) reads out of bounds, which the sanitizer build reports.
Lut claimedSize(int n) {
    std::shared_ptr<float[]> oneEntry(new float[4]{0.5f, 0.5f, 0.5f, 1.0f});
    return Lut(oneEntry, n, 0.0f, 1.0f);
}

struct Record {
    Record() : data(constructRecord(memory.get())) {}
    ~Record() { releaseRecord(data); data->~PluginData(); }
    std::unique_ptr<unsigned char[]> memory{new unsigned char[sizeof(PluginData)]};
    PluginData* data;
};

TEST(FlatRecordSize, IsCountedInSixtyFourBitsAndRefusedPastAHostHandle) {
    // 16 + 16 * 645^3 + 8 + 4 + 4 = 4,293,378,032 bytes still fits; 646 passes 2^32.
    EXPECT_EQ(arbRecordSize(claimedSize(645)), 16u + 16u * 645u * 645u * 645u + 8u);
    EXPECT_LE(arbRecordSize(claimedSize(645)), kMaxFlatRecordSize);
    EXPECT_GT(arbRecordSize(claimedSize(646)), kMaxFlatRecordSize);
    EXPECT_FALSE(flattenArbRecord(claimedSize(646)).has_value());
    EXPECT_FALSE(flattenArbRecord(claimedSize(1 << 20)).has_value());

    Record record;
    replaceInstanceLut(*record.data, claimedSize(646));
    EXPECT_GT(sequenceRecordSize(*record.data), kMaxFlatRecordSize);
    EXPECT_FALSE(flattenSequenceRecord(*record.data).has_value());
}

TEST(FlatRecordSize, SmallRecordsKeepTheirLengths) {
    Record record;
    EXPECT_EQ(sequenceRecordSize(*record.data), 20u);
    EXPECT_EQ(flattenSequenceRecord(*record.data)->size(), 20u);
    std::shared_ptr<float[]> table(new float[4 * 8]());
    replaceInstanceLut(*record.data, Lut(table, 2, 0.0f, 1.0f));
    setLutName(record.data, "abc");
    record.data->preset = {1, 2, 3};
    record.data->presetSize = 3;
    EXPECT_EQ(sequenceRecordSize(*record.data), 16u + 128u + 8u + 4u + 3u + 4u + 4u + 3u);
    EXPECT_EQ(flattenSequenceRecord(*record.data)->size(), sequenceRecordSize(*record.data));
    EXPECT_EQ(arbRecordSize(record.data->lut), 152u);
}

// The SaveParam value's handlers, with handles that are plain pointers to memory.
void* lockHandle(PF_Handle h) { return *h; }
void unlockHandle(PF_Handle) {}

TEST(SaveParamFlatten, AValueTooLargeForAHandleIsAnErrorWithNothingWritten) {
    PF_UtilCallbacks utils{};
    utils.host_lock_handle = lockHandle;
    utils.host_unlock_handle = unlockHandle;
    PF_InData in_data{};
    in_data.utils = &utils;
    PF_OutData out_data{};

    alignas(Lut) unsigned char memory[sizeof(Lut)];
    Lut* value = new (memory) Lut(claimedSize(646));
    void* pointer = value;
    PF_ArbitraryH handle = &pointer;

    PF_ArbParamsExtra extra{};
    extra.id = kParamSave;
    extra.which_function = PF_Arbitrary_FLAT_SIZE_FUNC;
    A_u_long size = 12345;
    extra.u.flat_size_func_params.arbH = handle;
    extra.u.flat_size_func_params.flat_data_sizePLu = &size;
    EXPECT_NE(HandleArbitrary(&in_data, &out_data, nullptr, nullptr, &extra), PF_Err_NONE);
    EXPECT_EQ(size, 12345u) << "a truncated size was handed out";

    std::vector<unsigned char> buffer(64, 0xEE);
    extra = PF_ArbParamsExtra{};
    extra.id = kParamSave;
    extra.which_function = PF_Arbitrary_FLATTEN_FUNC;
    extra.u.flatten_func_params.arbH = handle;
    extra.u.flatten_func_params.buf_sizeLu = static_cast<A_u_long>(arbRecordSize(*value));  // as truncated
    extra.u.flatten_func_params.flat_dataPV = buffer.data();
    EXPECT_NE(HandleArbitrary(&in_data, &out_data, nullptr, nullptr, &extra), PF_Err_NONE);
    EXPECT_EQ(buffer, std::vector<unsigned char>(64, 0xEE));
    value->~Lut();
}

// An edge size whose 16 N^3 wraps to 0 in 64 bits (N = 2^20) or passes the record: the record
// cannot hold it, and no table is allocated for it.
TEST(FlatRecordRead, EdgeSizesTheRecordCannotHoldFailAsAShortRecord) {
    for (int n : {1 << 20, (1 << 20) + 1, 1 << 30, 646, 3}) {
        std::vector<char> bytes(4 + 48);
        std::memcpy(bytes.data(), &n, 4);
        simple::mem_istream in(bytes.data(), bytes.size());
        EXPECT_THROW(readSequenceBody(in, bytes.size()), std::runtime_error) << n;
    }
}

}  // namespace
