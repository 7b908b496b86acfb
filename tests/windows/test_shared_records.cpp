// The shared records as named mappings of the paging file: names and sizes, a record another
// process already holds (kept as it is), and one too small to use (unavailable, the process goes on).
#include <gtest/gtest.h>

#include "bridge/shared_records.h"
#include "tests/windows/windows_test_support.h"

namespace {

// True when the named object exists and gives a view of exactly size bytes (a page more fails).
bool namedWithSize(const char* name, size_t size) {
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (mapping == nullptr) return false;
    void* whole = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size);
    void* larger = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, size + 4096);
    const bool fits = whole != nullptr && larger == nullptr;
    if (whole) UnmapViewOfFile(whole);
    if (larger) UnmapViewOfFile(larger);
    CloseHandle(mapping);
    return fits;
}

TEST(SharedRecords, BothRecordsAreNamedAndSizedAndShareTheirBytes) {
    wintest::Records records;
    ASSERT_TRUE(sharedRecordsAvailable());
    EXPECT_EQ(fileMapping->path(), "$LutSharedImage$");
    EXPECT_EQ(lutFileMapping->path(), "$LutShared$");
    EXPECT_TRUE(namedWithSize("$LutSharedImage$", 141558048));
    EXPECT_TRUE(namedWithSize("$LutShared$", 3146008));
    // A fresh record starts zero-filled.
    EXPECT_EQ(lutFileMapping->data()->lutReady, 0);
    EXPECT_EQ(fileMapping->data()->framePixels[kFramePixelBytes - 1], 0);

    // Another view of the same name sees what the record holds.
    lutFileMapping->data()->dimSize = 33;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "$LutShared$");
    ASSERT_NE(mapping, nullptr);
    const auto* other = static_cast<const LutMapping*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(LutMapping)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->dimSize, 33);
    UnmapViewOfFile(other);
    CloseHandle(mapping);
}

TEST(SharedRecords, ExistingRecordKeepsTheLutWaitingInIt) {
    wintest::RecordHolder holder("full");
    ASSERT_TRUE(holder.started());
    MemoryMappingFile<LutMapping> record(kLutMappingName, sizeof(LutMapping), true, true);
    ASSERT_TRUE(record.is_open());
    EXPECT_EQ(readFlag(record.data()->lutReady), 1);
    EXPECT_EQ(record.data()->instanceId, 7);
    EXPECT_STREQ(record.data()->lutName, "Held");
}

TEST(SharedRecords, TooSmallExistingRecordIsUnavailableAndTheProcessGoesOn) {
    wintest::RecordHolder holder("small");
    ASSERT_TRUE(holder.started());
    testing::internal::CaptureStderr();
    auto record = std::make_unique<MemoryMappingFile<LutMapping>>(kLutMappingName, sizeof(LutMapping), true, true);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(record->is_open());
    EXPECT_EQ(record->data(), nullptr);
    // One line: the system's error number.
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(written.find_first_not_of("0123456789\r\n"), std::string::npos) << written;

    fileMapping = std::make_unique<MemoryMappingFile<ImageMapping>>(kImageMappingName, sizeof(ImageMapping), true, true);
    lutFileMapping = std::move(record);
    EXPECT_FALSE(sharedRecordsAvailable());
    fileMapping.reset();
    lutFileMapping.reset();
}

}  // namespace
