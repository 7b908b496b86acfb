// The two shared records: their byte layout in the real files, and how they are made.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "bridge/shared_records.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

// Copies the 4 bytes with memcpy instead of casting the pointer, so any offset works whatever its
// alignment; the value is read in host byte order, the same order the record was written in
// through its mapping. The caller must keep offset + 4 within the string.
int32_t intAt(const std::string& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// Same as intAt, for the float fields of a record.
float floatAt(const std::string& bytes, size_t offset) {
    float v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// True when the file has exactly `size` bytes, all zero.
bool isZeroFile(const std::string& path, uint64_t size) {
    // The size is checked first, so a file of the wrong length fails before any byte is read.
    if (std::filesystem::file_size(path) != size) return false;
    std::ifstream in(path, std::ios::binary);
    // The file is read in blocks of 1 MiB; a 3,146,008-byte record takes three full blocks
    // (3,145,728 bytes) and a last one of 280 bytes.
    std::vector<char> block(1 << 20);
    uint64_t seen = 0;
    // On the last, shorter block read() fails, but gcount() still holds the bytes it got, so that
    // tail is checked too.
    while (in.read(block.data(), block.size()) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            if (block[i] != 0) return false;
        seen += in.gcount();
    }
    // Reading fewer bytes than the size measured above also counts as not a zero file.
    return seen == size;
}

}  // namespace

// The LUT record starts with four ints (bytes 0 to 15) and two floats (16 to 23). A 256-byte name
// follows (24 to 279), then the red, green and blue planes of 262,144 floats each, so 1,048,576
// bytes apart: red from 280, green from 1,048,856, blue from 2,097,432.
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
    // Setting the last blue element as well checks that the record ends right after the planes.
    lut.bluePlane[kLutPlaneElements - 1] = 0.75f;  // the last element of a 64^3 LUT

    // The fields were set through records.lut(), but the bytes are read back from the file itself,
    // under records.folder().
    const std::string bytes = readFile(records.folder() + "$LutShared$");
    // 24 header bytes + 256 name bytes + 3 × 262,144 × 4 plane bytes = 3,146,008.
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

// The image record holds five ints (0 to 19) and a 256-byte clip name (20 to 275). Next come three
// ints (276 to 287), then the frame bytes from 288. 4096 × 4320 pixels at 8 bytes each is
// 141,557,760 bytes, so the file is 141,558,048 bytes.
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
    // Each of the four flags was set to 1, so these offsets show only that the flags sit in the
    // four ints around instanceId, not which flag is where.
    for (size_t offset : {0u, 8u, 12u, 16u}) EXPECT_EQ(intAt(bytes, offset), 1) << offset;
    EXPECT_EQ(intAt(bytes, 4), 3);
    // Nine bytes, so the terminating zero at offset 28 is checked too.
    EXPECT_EQ(bytes.substr(20, 9), std::string("clipName\0", 9));
    EXPECT_EQ(intAt(bytes, 276), 8);
    EXPECT_EQ(intAt(bytes, 280), 4096);
    EXPECT_EQ(intAt(bytes, 284), 4320);
    EXPECT_EQ(bytes[288], 0x11);
    // The last byte of the file is the last frame byte: 288 + 141,557,760 − 1.
    EXPECT_EQ(bytes[141558047], 0x22);
}

// Opening with create set makes both stale files exactly the record size and all zero. The longer
// file shows that its content is thrown away: merely shortening it would keep its first 3,146,008
// 'x' bytes.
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
    // path() is the TMPDIR folder joined with the record's file name.
    EXPECT_EQ(image.path(), dir / "$LutSharedImage$");
}

// Masking with 0777 keeps only the permission bits; 0600 is read and write for the owner alone.
TEST(SharedRecords, NewFilesArePrivateToTheUser) {
    UnitRecords records;
    for (const char* name : {"$LutShared$", "$LutSharedImage$"}) {
        struct stat info {};
        ASSERT_EQ(::stat((records.folder() + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

// With create off, a file already at full size is mapped as it stands: its content is read through
// the mapping, and the file is neither emptied nor resized.
TEST(SharedRecords, WithoutCreateAFullSizeFileIsMappedReadOnlyAsItIs) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    std::string bytes(sizeof(LutMapping), '\0');
    // Offset 12 holds dimSize, as the layout test above shows.
    bytes[12] = 33;  // dimSize
    writeFile(dir / "$LutShared$", bytes);
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), false, true);
    ASSERT_TRUE(lut.is_open());
    EXPECT_EQ(lut.data()->dimSize, 33);
    EXPECT_EQ(readFile(dir / "$LutShared$"), bytes);
}

// Reading the mapping past the end of a shorter file would end the process with SIGBUS.
TEST(SharedRecords, WithoutCreateAShorterFileIsRefused) {
    // With create off, a file shorter than the record is not grown. The constructor reports it,
    // leaves the record unmapped and leaves the file's bytes alone.
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    writeFile(dir / "$LutShared$", "left over");
    ::testing::internal::CaptureStderr();
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), false, true);
    // The whole of stderr is compared, so the message must name the full path and nothing else may
    // be written.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "MemoryMappingFile fail! File is shorter than the record:" + (dir / "$LutShared$") + "\n");
    EXPECT_FALSE(lut.is_open());
    EXPECT_EQ(readFile(dir / "$LutShared$"), "left over");
}

// Files the user owns that anyone can read and write are kept, but after opening their mode is
// exactly 0600. Masking with 07777 also requires the setuid, setgid and sticky bits to be clear.
TEST(SharedRecords, AnOwnFileWithLoosePermissionsIsMadePrivate) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    for (const char* name : {"$LutShared$", "$LutSharedImage$"}) {
        writeFile(dir / name, "stale");
        ASSERT_EQ(::chmod((dir / name).c_str(), 0666), 0);
    }
    MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    ASSERT_TRUE(image.is_open());
    ASSERT_TRUE(lut.is_open());
    for (const char* name : {"$LutShared$", "$LutSharedImage$"}) {
        struct stat info {};
        ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
    }
}

// However many separators TMPDIR ends with, exactly one '/' comes between the folder and the
// record name.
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
    // A label, printed for the case and used as the suffix of the test's name.
    const char* what;
    // Runs after TMPDIR points at the records folder. It gets the TempDir, for files outside that
    // folder, and the record's path.
    void (*prepare)(const TempDir& dir, const std::string& path);
};
// Lets gtest print a case by its label instead of dumping the struct's bytes.
static void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.what; }

class SharedRecordsRefused : public ::testing::TestWithParam<RefusedFile> {};

// The records live in a subfolder of the TempDir, so a case can remove or replace that folder and
// still put files outside it.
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
    // An unopened record has no data pointer.
    EXPECT_EQ(lut.data(), nullptr);
    // Every case, whether a wrong file type, a link or another owner, is expected to end in this
    // same message.
    EXPECT_EQ(err, "MemoryMappingFile fail! Could not open file:" + path + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedRecordsRefused,
    ::testing::Values(
        RefusedFile{"MissingFolder",
                    [](const TempDir&, const std::string& path) {
                        // TMPDIR then names a folder that does not exist.
                        std::filesystem::remove(std::filesystem::path(path).parent_path());
                    }},
        RefusedFile{"FolderIsAFile",
                    [](const TempDir&, const std::string& path) {
                        // A regular file then stands where TMPDIR expects a folder.
                        std::string folder = std::filesystem::path(path).parent_path();
                        std::filesystem::remove(folder);
                        writeFile(folder, "not a folder");
                    }},
        RefusedFile{"SymbolicLink",
                    [](const TempDir& dir, const std::string& path) {
                        // The target lies outside the records folder, and the record's name is a
                        // link to it.
                        writeFile(dir / "victim", "must stay");
                        std::filesystem::create_symlink(dir / "victim", path);
                    }},
        RefusedFile{"Directory", [](const TempDir&, const std::string& path) { std::filesystem::create_directory(path); }},
        RefusedFile{"NamedPipe", [](const TempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        RefusedFile{"HardLink",
                    [](const TempDir& dir, const std::string& path) {
                        // A second name elsewhere would carry every byte written into the record.
                        writeFile(path, "one file, two names");
                        // The record file then has a link count of two.
                        ASSERT_EQ(::link(path.c_str(), (dir / "second-name").c_str()), 0);
                    }},
        RefusedFile{"OwnedByAnotherUser",
                    [](const TempDir&, const std::string& path) {
                        // uid and gid 65534 are some user other than the test process, which runs
                        // as the superuser.
                        writeFile(path, "someone else's");
                        // Giving a file away takes the superuser, which these tests run as.
                        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << "needs to run as root";
                    }}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.what); });

// The target must keep its bytes: opening through the link with truncation would have emptied it.
// The message is captured only to keep the output quiet; the refused-file cases above check it.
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

// A folder with little room left: a tmpfs of 4 MB mounted in a mount namespace of a child process of
// its own (so nothing is left mounted whatever happens). The LUT record (3 MB) fits, the frame
// record (135 MB) does not. A record whose blocks are not reserved would be a sparse file there,
// and writing the frame into its mapping would end the process with SIGBUS.
TEST(SharedRecords, AFullFolderLeavesTheRecordUnmappedInsteadOfEndingTheProcessLater) {
    // The lambda runs in a child, and its return value comes back as the exit status. Codes 100 to
    // 102 mean the folder could not be set up; below 100, the value is the bit mask described at
    // the last check.
    TempDir dir;
    const std::string folder = dir / "small";
    std::filesystem::create_directory(folder);
    const int status = runInChild([&] {
        // Mounting takes the superuser (with CAP_SYS_ADMIN), which these tests run as.
        if (::unshare(CLONE_NEWNS) != 0) return 100;
        // Mount propagation is made private for the whole tree, so the tmpfs mounted next is not
        // seen outside the child's namespace.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 101;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m") != 0) return 102;
        ::setenv("TMPDIR", folder.c_str(), 1);
        ::testing::internal::CaptureStderr();
        // The frame record is opened first, so the LUT record must still fit in what is left after
        // the frame record fails.
        MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
        MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
        const std::string err = ::testing::internal::GetCapturedStderr();
        int seen = 0;
        if (lut.is_open()) {
            // Writing the whole record touches every page, so a page without backing would raise
            // SIGBUS here.
            std::memset(lut.data(), 1, sizeof(LutMapping));
            seen |= 1;
        }
        if (image.is_open()) {
            std::memset(image.data()->framePixels, 1, kFramePixelBytes);  // the write that ends a sparse record
            seen |= 2;
        }
        const std::string expected = "MemoryMappingFile fail! Could not reserve space on disk for file:" + folder +
                                     "/$LutSharedImage$\n";
        // Bit 4 is set only when stderr holds exactly this one message.
        if (err == expected) seen |= 4;
        return seen;
    });
    // A child ended by a signal, such as the SIGBUS a sparse record gives, has no exit status to
    // check.
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    ASSERT_LT(WEXITSTATUS(status), 100) << "could not mount a small folder (needs root): " << WEXITSTATUS(status);
    // Expected: the LUT record was mapped and written (1), the message was printed (4), and the
    // frame record stayed unmapped (2 not set).
    EXPECT_EQ(WEXITSTATUS(status), 1 | 4) << "1: LUT record mapped, 2: frame record mapped, 4: the message";
}

namespace {

// A second process that loaded the plug-in: it makes both records in `folder`, writes a mark into
// each, and keeps them (mapped, with their descriptors) until release() or destruction.
class OtherLoader {
public:
    // ready carries one byte from the child: 1 when both records opened. done is never written:
    // when its write end is closed, the child's read sees end of file and the child exits.
    explicit OtherLoader(const std::string& folder) {
        int ready[2], done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            ::setenv("TMPDIR", folder.c_str(), 1);
            MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
            MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
            // The byte is 1 only when both records opened.
            char ok = image.is_open() && lut.is_open() ? 1 : 0;
            if (ok) {
                // Marks go into the last element of the blue plane and the last frame byte, so the
                // parent can see them through its own mapping.
                lut.data()->instanceId = 42;
                lut.data()->bluePlane[kLutPlaneElements - 1] = 0.5f;
                image.data()->framePixels[kFramePixelBytes - 1] = 7;
            }
            (void)!::write(ready[1], &ok, 1);
            // Blocks until the parent closes done_, or until the parent exits, which closes it
            // too. _exit then ends the child without running the test program's exit handlers.
            char c;
            (void)!::read(done[0], &c, 1);  // until the parent releases us (or ends)
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        done_ = done[1];
        char ok = 0;
        // The parent closed its copy of ready[1] first, so a child that ends without writing gives
        // end of file here and the read does not hang.
        started_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~OtherLoader() { release(); }
    bool started() const { return started_; }
    // Can be called more than once: pid_ becomes 0 after the wait. A failed fork (−1) also returns
    // here.
    void release() {
        if (pid_ <= 0) return;
        ::close(done_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    // The child's pid; 0 once it has been released.
    pid_t pid_ = 0;
    // The parent's write end of done; closing it releases the child.
    int done_ = -1;
    bool started_ = false;
};

}  // namespace

// Opening with create set while another process holds the records keeps that process's marks and
// the records' sizes.
TEST(SharedRecords, LoadingInASecondProcessKeepsTheRecordsOfTheFirst) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    OtherLoader first(dir.path());
    ASSERT_TRUE(first.started());
    {
        MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
        MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
        ASSERT_TRUE(image.is_open());
        ASSERT_TRUE(lut.is_open());
        EXPECT_EQ(lut.data()->instanceId, 42);
        EXPECT_EQ(lut.data()->bluePlane[kLutPlaneElements - 1], 0.5f);
        EXPECT_EQ(image.data()->framePixels[kFramePixelBytes - 1], 7);
    }
    EXPECT_EQ(std::filesystem::file_size(dir / "$LutSharedImage$"), sizeof(ImageMapping));
    EXPECT_EQ(std::filesystem::file_size(dir / "$LutShared$"), sizeof(LutMapping));

    // Once nobody holds them, the next load starts from empty records again.
    first.release();
    // After the first loader exits, opening again empties both records, so the marks are gone.
    MemoryMappingFile<ImageMapping> image(kImageMappingName, sizeof(ImageMapping), true, true);
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    EXPECT_TRUE(isZeroFile(dir / "$LutSharedImage$", sizeof(ImageMapping)));
    EXPECT_TRUE(isZeroFile(dir / "$LutShared$", sizeof(LutMapping)));
}
