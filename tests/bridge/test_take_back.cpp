// Taking the desktop application's LUT and preset back into an instance, called directly.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <streambuf>

#include "bridge/kolvane_bridge.h"
#include "bridge/take_back.h"
#include "tests/bridge/instance_support.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

// Each test gets its own records, an instance, and a slider from updateSlider(99) whose value and
// change flags show whether the instance was updated.
class TakeBackTest : public ::testing::Test {
protected:
    UnitRecords records;
    Instance instance;
    PF_ParamDef slider = updateSlider(99);

    // A LUT waiting for this instance: entry i of the planes is (i, 1000 + i, 2000 + i) / 4096.
    void offer(int n, const char* name = "Warm") {
        // The LUT is written straight into the shared record, where checkLutMapping looks for it.
        LutMapping& lut = records.lut();
        lut.instanceId = instance->instanceId;
        lut.dimSize = n;
        lut.inputRange0 = 0.0f;
        lut.inputRange1 = 1.0f;
        // The name field is zeroed first, so the memcpy without a terminator still leaves a
        // zero-ended name.
        std::memset(lut.lutName, 0, sizeof(lut.lutName));
        std::memcpy(lut.lutName, name, std::strlen(name));
        // Every plane element is filled, whatever n is; entry 3, for example, is (3, 1003, 2003) /
        // 4096.
        for (int i = 0; i < kLutPlaneElements; ++i) {
            lut.redPlane[i] = i / 4096.0f;
            lut.greenPlane[i] = (1000 + i) / 4096.0f;
            lut.bluePlane[i] = (2000 + i) / 4096.0f;
        }
        // lutReady is set only after the data and the name are in place.
        lut.lutReady = 1;
    }
    // The offer stays waiting (lutReady 1), the instance has no LUT or name, and the slider keeps
    // its value with no change flags.
    void expectUntouched() {
        EXPECT_EQ(records.lut().lutReady, 1);
        EXPECT_FALSE(instance->lut.isLoaded());
        EXPECT_EQ(instance->lutName, nullptr);
        EXPECT_FALSE(instance->applyEnabled);
        EXPECT_EQ(slider.u.sd.value, 99);
        EXPECT_EQ(slider.uu.change_flags, 0);
    }
};

}  // namespace

// Size 2 gives 2³ = 8 entries. Each entry becomes four floats: the red, green and blue plane
// values, then 1.
TEST_F(TakeBackTest, TakesTheLutWithItsNameAndStepsTheUpdateSlider) {
    offer(2);
    checkLutMapping(&slider, instance.get());
    const Lut& lut = instance->lut;
    ASSERT_TRUE(lut.isLoaded());
    EXPECT_EQ(lut.getDimSize(), 2);
    EXPECT_EQ(lut.getInputRange0(), 0.0f);
    EXPECT_EQ(lut.getInputRange1(), 1.0f);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lut.getData()[i * 4 + 0], i / 4096.0f);
        EXPECT_EQ(lut.getData()[i * 4 + 1], (1000 + i) / 4096.0f);
        EXPECT_EQ(lut.getData()[i * 4 + 2], (2000 + i) / 4096.0f);
        EXPECT_EQ(lut.getData()[i * 4 + 3], 1.0f);
    }
    // The name gets the prefix "Kolvane " (8 characters): 8 + 4 = 12.
    EXPECT_STREQ(instance->lutName, "Kolvane Warm");
    EXPECT_EQ(instance->lutNameLength, 12);
    EXPECT_EQ(records.lut().lutReady, 0);
    EXPECT_TRUE(instance->applyEnabled);
    EXPECT_EQ(slider.u.sd.value, 0);  // 99 steps round to 0
    EXPECT_EQ(slider.uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
}

// Size 64 gives 64³ = 262,144 entries, which is every plane element, so the last entry comes from
// the last element of each plane.
TEST_F(TakeBackTest, TheLargestLutUsesEveryPlaneElement) {
    offer(64, "Big");
    checkLutMapping(&slider, instance.get());
    ASSERT_EQ(instance->lut.getDimSize(), 64);
    const float* last = instance->lut.getData() + (kLutPlaneElements - 1) * 4;
    EXPECT_EQ(last[0], (kLutPlaneElements - 1) / 4096.0f);
    EXPECT_EQ(last[2], (2000 + kLutPlaneElements - 1) / 4096.0f);
}

TEST_F(TakeBackTest, ALutForAnotherInstanceKeepsWaiting) {
    offer(2);
    records.lut().instanceId = instance->instanceId + 1;
    checkLutMapping(&slider, instance.get());
    expectUntouched();
}

TEST_F(TakeBackTest, NothingWaitingChangesNothing) {
    offer(2);
    records.lut().lutReady = 0;
    checkLutMapping(&slider, instance.get());
    EXPECT_FALSE(instance->lut.isLoaded());
    EXPECT_EQ(slider.u.sd.value, 99);
}

class TakeBackRefused : public TakeBackTest, public ::testing::WithParamInterface<int> {};

// Each size is outside 1 to 64: 65³ = 274,625 entries would not fit in the 262,144 elements of a
// plane.
TEST_P(TakeBackRefused, ASizeThePlanesCannotHoldIsNeverRead) {
    offer(GetParam());
    checkLutMapping(&slider, instance.get());
    expectUntouched();
}

// A size of 0 is no LUT: taking it would replace the user's LUT with an empty one.
INSTANTIATE_TEST_SUITE_P(Sizes, TakeBackRefused, ::testing::Values(0, 65, 1000, INT_MAX, -1, INT_MIN),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The name becomes, say, "minus1" or "minus2147483648", since gtest
                             // names allow only letters, digits and underscores.
                             const long long size = info.param;  // INT_MIN has no int opposite
                             return size < 0 ? "minus" + std::to_string(-size) : std::to_string(size);
                         });

// A refused offer after an accepted one leaves the earlier LUT and name in place, and the refused
// offer stays waiting.
TEST_F(TakeBackTest, ARefusedSizeKeepsTheInstancesLut) {
    offer(2, "First");
    checkLutMapping(&slider, instance.get());
    ASSERT_TRUE(instance->lut.isLoaded());
    offer(0, "Nothing");
    checkLutMapping(&slider, instance.get());
    EXPECT_TRUE(instance->lut.isLoaded());
    EXPECT_EQ(instance->lut.getDimSize(), 2);
    EXPECT_STREQ(instance->lutName, "Kolvane First");
    EXPECT_EQ(records.lut().lutReady, 1);
}

// With all 256 name bytes set and no terminator, the name stops at the end of the field: 8 + 256 =
// 264 characters.
TEST_F(TakeBackTest, ANameFillingTheWholeFieldIsCutAtItsEnd) {
    offer(1);
    std::memset(records.lut().lutName, 'N', sizeof(records.lut().lutName));
    checkLutMapping(&slider, instance.get());
    EXPECT_EQ(std::string(instance->lutName), "Kolvane " + std::string(256, 'N'));
    EXPECT_EQ(instance->lutNameLength, 8 + 256);
}

// The 1234 preset bytes follow i × 7, wrapping at 256. The preset reader prints the size it read,
// and both preset flags end cleared.
TEST_F(TakeBackTest, ASavedPresetBecomesTheInstancesPreset) {
    std::string preset(1234, '\0');
    for (size_t i = 0; i < preset.size(); ++i) preset[i] = static_cast<char>(i * 7);
    writeFile(instance->presetPath, preset);
    offer(2);
    records.image().presetSaved = 1;
    ::testing::internal::CaptureStdout();
    checkLutMapping(&slider, instance.get());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1234\n");
    EXPECT_EQ(std::string(instance->preset.begin(), instance->preset.end()), preset);
    EXPECT_EQ(instance->presetSize, 1234);
    EXPECT_EQ(records.image().presetSaved, 0);
    EXPECT_EQ(records.image().presetBusy, 0);
}

// Sees presetBusy each time the preset reader reports on the standard output stream, which it
// does right after reading the file.
class BusyWatcher : public std::streambuf {
public:
    // Puts itself in place of cout's buffer and keeps the old one, which the destructor puts back.
    explicit BusyWatcher(const ImageMapping& image) : image_(image), old_(std::cout.rdbuf(this)) {}
    ~BusyWatcher() override { std::cout.rdbuf(old_); }
    std::vector<int> seen;

protected:
    // With no put area set, every character written to cout comes here, so seen gets one value per
    // character. Returning c, not EOF, reports success.
    int overflow(int c) override {
        seen.push_back(image_.presetBusy);
        return c;
    }

private:
    const ImageMapping& image_;
    std::streambuf* old_;
};

TEST_F(TakeBackTest, PresetBusyIsSetOnlyWhileThePresetIsRead) {
    writeFile(instance->presetPath, "PRESET");
    offer(2);
    records.image().presetSaved = 1;
    {
        BusyWatcher watcher(records.image());
        checkLutMapping(&slider, instance.get());
        ASSERT_FALSE(watcher.seen.empty());
        for (int busy : watcher.seen) EXPECT_EQ(busy, 1);
    }
    // The six characters of "PRESET" were read, and presetBusy is back to 0 once reading ends.
    EXPECT_EQ(records.image().presetBusy, 0);
    EXPECT_EQ(instance->presetSize, 6);
}

// With presetSaved clear, nothing is printed and the instance keeps its old preset.
TEST_F(TakeBackTest, WithoutPresetSavedTheFileIsNotRead) {
    writeFile(instance->presetPath, "new preset");
    instance->preset = {'o', 'l', 'd'};
    instance->presetSize = 3;
    offer(2);
    ::testing::internal::CaptureStdout();
    checkLutMapping(&slider, instance.get());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(instance->presetSize, 3);
    EXPECT_EQ(instance->preset, (std::vector<unsigned char>{'o', 'l', 'd'}));
}

struct MissingPresetCase {
    const char* what;
    void (*prepare)(const std::string& presetPath, const std::string& elsewhere);
};
static void PrintTo(const MissingPresetCase& c, std::ostream* os) { *os << c.what; }

class TakeBackPresetUnreadable : public TakeBackTest, public ::testing::WithParamInterface<MissingPresetCase> {};

// Whether the preset file is missing, a link or a directory, the old preset stays. The flags are
// cleared and the LUT is still taken.
TEST_P(TakeBackPresetUnreadable, KeepsThePreviousPresetAndClearsPresetSaved) {
    TempDir other;
    writeFile(other / "secret", "not a preset");
    GetParam().prepare(instance->presetPath, other / "secret");
    instance->preset = {'o', 'l', 'd'};
    instance->presetSize = 3;
    offer(2);
    records.image().presetSaved = 1;
    checkLutMapping(&slider, instance.get());
    EXPECT_EQ(instance->preset, (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_EQ(instance->presetSize, 3);
    EXPECT_EQ(records.image().presetSaved, 0);
    EXPECT_EQ(records.image().presetBusy, 0);
    EXPECT_TRUE(instance->lut.isLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakeBackPresetUnreadable,
    ::testing::Values(MissingPresetCase{"Missing", [](const std::string&, const std::string&) {}},
                      MissingPresetCase{"SymbolicLink",
                                        [](const std::string& path, const std::string& elsewhere) {
                                            // Read through this link, the preset would become "not
                                            // a preset", and presetSize would no longer be 3.
                                            std::filesystem::create_symlink(elsewhere, path);
                                        }},
                      MissingPresetCase{"Directory",
                                        [](const std::string& path, const std::string&) {
                                            std::filesystem::create_directory(path);
                                        }}),
    [](const ::testing::TestParamInfo<MissingPresetCase>& info) { return std::string(info.param.what); });

// With the global lutFileMapping reset, checkLutMapping reads nothing, though a LUT is offered.
TEST_F(TakeBackTest, WithoutTheRecordsNothingIsRead) {
    offer(2);
    lutFileMapping.reset();
    checkLutMapping(&slider, instance.get());
    EXPECT_FALSE(instance->lut.isLoaded());
    EXPECT_EQ(slider.u.sd.value, 99);
}

// ReadAllBytes prints the number of bytes it read. An absent file gives −1 from filesize and no
// value from ReadAllBytes.
TEST(PresetFiles, ReadAllBytesAndFilesize) {
    TempDir dir;
    writeFile(dir / "p.kvp", std::string("\0\1\2", 3));
    ::testing::internal::CaptureStdout();
    auto bytes = ReadAllBytes((dir / "p.kvp").c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "3\n");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (std::vector<unsigned char>{0, 1, 2}));
    EXPECT_EQ(filesize((dir / "p.kvp").c_str()), 3);
    EXPECT_EQ(filesize((dir / "absent").c_str()), -1);
    EXPECT_FALSE(ReadAllBytes((dir / "absent").c_str()).has_value());
}

// A FIFO at a preset's name would make a reader wait for a writer that never comes.
TEST(PresetFiles, AFifoIsNeitherReadNorMeasured) {
    TempDir dir;
    const std::string fifo = dir / "LutPreset1.kvp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // alarm(10) ends the child with SIGALRM if either call blocks on the FIFO; return codes 1 and
    // 2 name which call did not refuse it.
    const int status = runInChild([&] {
        ::alarm(10);
        if (filesize(fifo.c_str()) != -1) return 1;
        if (ReadAllBytes(fifo.c_str()).has_value()) return 2;
        return 0;
    });
    ASSERT_FALSE(WIFSIGNALED(status)) << "blocked on the FIFO until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
