// The two shared records: their byte layout in the real files, and how they are made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "bridge/shared_records.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

int32_t intAt(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

float floatAt(const std::string& bytes, size_t offset) {
    float v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// True when the file has exactly `size` bytes, all zero.
bool isZeroFile(const std::string& path, uint64_t size) {
    if (std::filesystem::file_size(path) != size) return false;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    uint64_t seen = 0;
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            if (block[i] != 0) return false;
        seen += in.gcount();
    }
    return seen == size;
}

}  // namespace

TEST(SharedRecords, LutRecordFieldsLandAtTheirOffsetsInTheFile) {
    UnitRecords records;
    LutMapping& lut = records.lut();
    lut.connected = 1;
    lut.instanceId = 7;
    lut.lutReady = 1;
    lut.dimSize = 64;
    lut.inputRange0 = -0.5f;
    lut.inputRange1 = 2.0f;
    std::strcpy(lut.lutName, "Warm");
    lut.redPlane[0] = 0.25f;
    lut.greenPlane[0] = 0.5f;
    lut.bluePlane[kLutPlaneElements - 1] = 0.75f;  // the last element of a 64^3 LUT

    const std::string bytes = readFile(records.folder() + "$LutShared$");
    ASSERT_EQ(bytes.size(), 3146008u);
    EXPECT_EQ(intAt(bytes, 0), 1);
    EXPECT_EQ(intAt(bytes, 4), 7);
    EXPECT_EQ(intAt(bytes, 8), 1);
    EXPECT_EQ(intAt(bytes, 12), 64);
    EXPECT_EQ(floatAt(bytes, 16), -0.5f);
    EXPECT_EQ(floatAt(bytes, 20), 2.0f);
    EXPECT_EQ(bytes.substr(24, 5), std::string("Warm\0", 5));
    EXPECT_EQ(floatAt(bytes, 280), 0.25f);
    EXPECT_EQ(floatAt(bytes, 1048856), 0.5f);
    EXPECT_EQ(floatAt(bytes, 3146004), 0.75f);  // ends at byte 3,146,007
}

TEST(SharedRecords, ImageRecordFieldsLandAtTheirOffsetsInTheFile) {
    UnitRecords records;
    ImageMapping& image = records.image();
    image.connected = 1;
    image.instanceId = 3;
    image.presetBusy = 1;
    image.imageReady = 1;
    image.presetSaved = 1;
    std::strcpy(image.clipName, "clipName");
    image.bytesPerPixel = 8;
    image.frameWidth = 4096;
    image.frameHeight = 4320;
    image.framePixels[0] = 0x11;
    image.framePixels[kFramePixelBytes - 1] = 0x22;

    const std::string bytes = readFile(records.folder() + "$LutSharedImage$");
    ASSERT_EQ(bytes.size(), 141558048u);
    for (size_t offset : {0u, 8u, 12u, 16u}) EXPECT_EQ(intAt(bytes, offset), 1) << offset;
    EXPECT_EQ(intAt(bytes, 4), 3);
    EXPECT_EQ(bytes.substr(20, 9), std::string("clipName\0", 9));
    EXPECT_EQ(intAt(bytes, 276), 8);
    EXPECT_EQ(intAt(bytes, 280), 4096);
    EXPECT_EQ(intAt(bytes, 284), 4320);
    EXPECT_EQ(bytes[288], 0x11);
    EXPECT_EQ(bytes[141558047], 0x22);
}

TEST(SharedRecords, StaleFilesAreEmptiedAndMadeAtFullSizeAllZero) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    writeFile(dir / "$LutShared$", std::string(5000000, 'x'));  // longer than the record
    writeFile(dir / "$LutSharedImage$", "stale frame");         // shorter
    MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    ASSERT_TRUE(image.is_open());
    ASSERT_TRUE(lut.is_open());
    EXPECT_TRUE(isZeroFile(dir / "$LutSharedImage$", 141558048));
    EXPECT_TRUE(isZeroFile(dir / "$LutShared$", 3146008));
    EXPECT_EQ(image.path(), dir / "$LutSharedImage$");
}

TEST(SharedRecords, NewFilesArePrivateToTheUser) {
    UnitRecords records;
    for (const char* name : {"$LutShared$", "$LutSharedImage$"}) {
        struct stat info {};
        ASSERT_EQ(::stat((records.folder() + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST(SharedRecords, WithoutCreateTheFileIsEmptiedOpenedReadOnlyAndNotStretched) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    writeFile(dir / "$LutShared$", "left over");
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), false, true);
    EXPECT_TRUE(lut.is_open());
    EXPECT_EQ(std::filesystem::file_size(dir / "$LutShared$"), 0u);
}

TEST(SharedRecords, TheTemporaryFolderTakesOneTrailingSeparator) {
    TempDir dir;
    const std::string withSlashes = dir.path() + "//";
    ScopedEnv tmpdir("TMPDIR", withSlashes.c_str());
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    EXPECT_EQ(lut.path(), dir.path() + "/$LutShared$");
}

// Each way the file cannot be made ends in the open message and an unmapped record; the process
// goes on.
struct RefusedFile {
    const char* what;
    void (*prepare)(const TempDir& dir, const std::string& path);
};
static void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.what; }

class SharedRecordsRefused : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(SharedRecordsRefused, LeavesTheRecordUnmappedWithTheOpenMessage) {
    TempDir dir;
    const std::string folder = dir / "records";
    std::filesystem::create_directory(folder);
    ScopedEnv tmpdir("TMPDIR", folder.c_str());
    const std::string path = folder + "/$LutShared$";
    GetParam().prepare(dir, path);

    ::testing::internal::CaptureStderr();
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(lut.is_open());
    EXPECT_EQ(lut.data(), nullptr);
    EXPECT_EQ(err, "MemoryMappingFile fail! Could not open file:" + path + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedRecordsRefused,
    ::testing::Values(
        RefusedFile{"MissingFolder",
                    [](const TempDir&, const std::string& path) {
                        std::filesystem::remove(std::filesystem::path(path).parent_path());
                    }},
        RefusedFile{"FolderIsAFile",
                    [](const TempDir&, const std::string& path) {
                        std::string folder = std::filesystem::path(path).parent_path();
                        std::filesystem::remove(folder);
                        writeFile(folder, "not a folder");
                    }},
        RefusedFile{"SymbolicLink",
                    [](const TempDir& dir, const std::string& path) {
                        writeFile(dir / "victim", "must stay");
                        std::filesystem::create_symlink(dir / "victim", path);
                    }},
        RefusedFile{"Directory", [](const TempDir&, const std::string& path) { std::filesystem::create_directory(path); }},
        RefusedFile{"NamedPipe", [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        RefusedFile{"OwnedByAnotherUser",
                    [](const TempDir&, const std::string& path) {
                        writeFile(path, "someone else's");
                        // Giving a file away takes the superuser, which these tests run as.
                        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << "needs to run as root";
                    }}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.what); });

TEST(SharedRecords, ARefusedSymbolicLinkLeavesItsTargetAlone) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    writeFile(dir / "victim", "must stay");
    std::filesystem::create_symlink(dir / "victim", dir / "$LutShared$");
    ::testing::internal::CaptureStderr();
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(dir / "victim"), "must stay");
}
