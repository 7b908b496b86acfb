// "Open Kolvane" called directly: what lands in the two records, the preset file and the command
// line, in which order, for every kind of frame.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "bridge/kolvane_bridge.h"
#include "tests/bridge/instance_support.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

// A format that none of the 8-, 16- or 32-bit cases below match; a press with it writes only the
// first header fields and starts nothing.
constexpr PrPixelFormat kInvalidFormat = 0x66646162;

// Members are built in declaration order, so the records and the box recorder exist before the
// instance record is made and are destroyed after it; each test sets a frame, and maybe a preset,
// on the instance and then calls press().
class HandoverTest : public ::testing::Test {
protected:
    UnitRecords records;
    FakeApplicationSetup desktop;
    BoxRecorder boxes;
    Instance instance;
    // Starts at 5, so a modal hand-over that takes the LUT back shows as 6.
    PF_ParamDef slider = updateSlider(5);
    // Zeroed so a test can tell whether the press raised PF_OutFlag_FORCE_RERENDER or left
    // out_flags at 0.
    PF_OutData out{};

    // Copies the layer record into the instance, but its data still points into the HostWorld's
    // bytes, so the world must live until the press is over.
    void setFrame(HostWorld& world, PrPixelFormat format) {
        *instance->sourceWorld = world.def();
        instance->pixelFormat = format;
    }
    // The size is set apart from the bytes so a test can claim more than it gives, as the
    // short-preset test does with 4 bytes and size 10.
    void setPreset(const std::string& bytes, int32_t size) {
        instance->preset.assign(bytes.begin(), bytes.end());
        instance->presetSize = size;
    }
    PF_Err press() { return openKolvane(instance.get(), &slider, &out); }
    std::vector<unsigned char> pixels(size_t count) {
        return std::vector<unsigned char>(records.image().framePixels, records.image().framePixels + count);
    }
};

HostWorld twoByTwo8(bool bottomUp) {
    HostWorld world(2, 2, 4, bottomUp);
    world.set8(0, 0, PF_Pixel{255, 10, 20, 30});
    world.set8(1, 0, PF_Pixel{255, 40, 50, 60});
    world.set8(0, 1, PF_Pixel{255, 70, 80, 90});
    world.set8(1, 1, PF_Pixel{255, 100, 110, 120});
    return world;
}

}  // namespace

// With no source frame the press returns at once: neither record is marked connected, no flags are
// raised and no box is shown.
TEST_F(HandoverTest, WithoutASourceFrameNothingHappens) {
    delete instance->sourceWorld;
    instance->sourceWorld = nullptr;
    EXPECT_EQ(press(), PF_Err_NONE);
    EXPECT_EQ(records.image().connected, 0);
    EXPECT_EQ(records.image().presetBusy, 0);
    EXPECT_EQ(records.lut().connected, 0);
    EXPECT_EQ(out.out_flags, 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

// With a format no case matches, the press marks the image record connected and busy with this
// instance's id, then stops before the frame: imageReady and frameWidth stay 0, the LUT record is
// untouched and no application starts.
TEST_F(HandoverTest, BeforeAnyRenderOnlyTheFirstHeaderFieldsAreWritten) {
    desktop.useApplication("1");
    HostWorld world = twoByTwo8(false);
    setFrame(world, kInvalidFormat);
    instance->presetSize = 0;
    EXPECT_EQ(press(), PF_Err_NONE);
    const ImageMapping& image = records.image();
    EXPECT_EQ(image.connected, 1);
    EXPECT_EQ(image.instanceId, instance->instanceId);
    EXPECT_EQ(image.presetBusy, 1);
    EXPECT_EQ(image.imageReady, 0);
    EXPECT_EQ(image.frameWidth, 0);
    EXPECT_EQ(records.lut().connected, 0);
    EXPECT_EQ(out.out_flags, 0);
    EXPECT_FALSE(fileExists(desktop.report));  // nothing started
    EXPECT_FALSE(instance->awaitingBridge);
}

struct Frame8Case {
    const char* what;
    PrPixelFormat format;
    bool bottomUp;
};
// Lets GoogleTest print a case by its label instead of its bytes.
static void PrintTo(const Frame8Case& c, std::ostream* os) { *os << c.what; }

class Handover8 : public HandoverTest, public ::testing::WithParamInterface<Frame8Case> {};

// The records start with stale values (presetSaved, lutReady, text inside clipName) so the test
// shows that the press clears them.
TEST_P(Handover8, SendsTheFrameBottomRowFirstAsRgba) {
    records.image().presetSaved = 1;
    records.lut().lutReady = 1;
    std::strcpy(records.image().clipName + 100, "old");
    HostWorld world = twoByTwo8(GetParam().bottomUp);
    setFrame(world, GetParam().format);
    EXPECT_EQ(press(), PF_Err_NONE);

    const ImageMapping& image = records.image();
    // Row y = 1 goes first, (70, 80, 90) then (100, 110, 120), each written as R, G, B and closed
    // by alpha 255, then row y = 0; every case, top-down or bottom-up and either host format,
    // gives these same 16 bytes.
    EXPECT_EQ(pixels(16), (std::vector<unsigned char>{70, 80, 90, 255, 100, 110, 120, 255, 10, 20, 30, 255, 40, 50,
                                                       60, 255}));
    EXPECT_EQ(image.bytesPerPixel, 4);
    EXPECT_EQ(image.frameWidth, 2);
    EXPECT_EQ(image.frameHeight, 2);
    EXPECT_EQ(image.imageReady, 1);
    EXPECT_EQ(image.presetSaved, 0);
    EXPECT_EQ(image.presetBusy, 0);
    // The whole field is rewritten: "clipName" and 248 zero bytes fill its 256, and the stale
    // "old" at offset 100 is gone.
    std::string clip(image.clipName, sizeof(image.clipName));
    EXPECT_EQ(clip, std::string("clipName") + std::string(248, '\0'));
    // The LUT record is claimed for this instance with lutReady cleared, and the host is asked to
    // render again.
    EXPECT_EQ(records.lut().connected, 1);
    EXPECT_EQ(records.lut().instanceId, instance->instanceId);
    EXPECT_EQ(records.lut().lutReady, 0);
    EXPECT_EQ(out.out_flags & PF_OutFlag_FORCE_RERENDER, PF_OutFlag_FORCE_RERENDER);
}

INSTANTIATE_TEST_SUITE_P(Formats, Handover8,
                         ::testing::Values(Frame8Case{"Premiere", PrPixelFormat_BGRA_4444_8u, false},
                                           Frame8Case{"PremiereBottomUp", PrPixelFormat_BGRA_4444_8u, true},
                                           Frame8Case{"AfterEffects", PF_PixelFormat_ARGB32, false},
                                           Frame8Case{"AfterEffectsBottomUp", PF_PixelFormat_ARGB32, true}),
                         [](const ::testing::TestParamInfo<Frame8Case>& info) { return std::string(info.param.what); });

// Names a format case after the host that hands frames over in that format.
static std::string hostOfFormat(const ::testing::TestParamInfo<PrPixelFormat>& info) {
    // The ARGB64 and ARGB128 formats are named for After Effects, and any other format for
    // Premiere.
    return info.param == PF_PixelFormat_ARGB64 || info.param == PF_PixelFormat_ARGB128 ? "AfterEffects" : "Premiere";
}

class Handover16 : public HandoverTest, public ::testing::WithParamInterface<PrPixelFormat> {};

// Host white is 32768, and each channel becomes floor(v × 65535 / 32768), written R, G, B, A
// although PF_Pixel16 holds alpha first. For example, red 2 gives 3 (3.99 rounded down), blue
// 16384 gives 32767 and alpha 32768 gives 65535.
TEST_P(Handover16, WidensHostWhiteToTheFullSixteenBitRange) {
    HostWorld world(2, 1, 8);
    world.set16(0, 0, PF_Pixel16{32768, 1, 0, 16384});  // alpha, red, green, blue
    world.set16(1, 0, PF_Pixel16{0, 2, 32767, 3});
    setFrame(world, GetParam());
    press();
    std::vector<uint16_t> values(8);
    std::memcpy(values.data(), records.image().framePixels, 16);
    EXPECT_EQ(values, (std::vector<uint16_t>{1, 0, 32767, 65535, 3, 65533, 5, 0}));
    EXPECT_EQ(records.image().bytesPerPixel, 8);
    EXPECT_EQ(records.image().imageReady, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, Handover16,
                         ::testing::Values(PrPixelFormat_BGRA_4444_16u, PF_PixelFormat_ARGB64), hostOfFormat);

// Every channel here, from 32768 up to 65535, comes out as 65535.
TEST_F(HandoverTest, AboveHostWhiteSaturates) {
    HostWorld world(1, 1, 8);
    world.set16(0, 0, PF_Pixel16{65535, 40000, 32769, 32768});
    setFrame(world, PrPixelFormat_BGRA_4444_16u);
    press();
    std::vector<uint16_t> values(4);
    std::memcpy(values.data(), records.image().framePixels, 8);
    EXPECT_EQ(values, (std::vector<uint16_t>{65535, 65535, 65535, 65535}));
}

class HandoverFloat : public HandoverTest, public ::testing::WithParamInterface<PrPixelFormat> {};

// A float frame sends only its size, with bytesPerPixel 0 and imageReady 1; the 0x5A filler shows
// that no pixel byte is written.
TEST_P(HandoverFloat, SendsTheHeaderOnly) {
    std::memset(records.image().framePixels, 0x5A, 64);
    HostWorld world(3, 2, 16);
    setFrame(world, GetParam());
    press();
    EXPECT_EQ(records.image().frameWidth, 3);
    EXPECT_EQ(records.image().frameHeight, 2);
    EXPECT_EQ(records.image().bytesPerPixel, 0);
    EXPECT_EQ(records.image().imageReady, 1);
    EXPECT_EQ(pixels(64), std::vector<unsigned char>(64, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(Formats, HandoverFloat,
                         ::testing::Values(PrPixelFormat_BGRA_4444_32f, PF_PixelFormat_ARGB128), hostOfFormat);

// A frame with a null data pointer leaves presetBusy at 1 and imageReady at 0, and no application
// starts.
TEST_F(HandoverTest, AWorldWithoutPixelsEndsTheHandOver) {
    desktop.useApplication("1");
    HostWorld world(2, 2, 4);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    instance->sourceWorld->data = nullptr;
    EXPECT_EQ(press(), PF_Err_NONE);
    EXPECT_EQ(records.image().presetBusy, 1);
    EXPECT_EQ(records.image().imageReady, 0);
    EXPECT_FALSE(fileExists(desktop.report));
}

// Zero width is not refused: 0 x 3 at 4 bytes per pixel is sent as a header with imageReady set.
TEST_F(HandoverTest, AnEmptyFrameSendsItsSizeOnly) {
    HostWorld world(0, 3, 4);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    EXPECT_EQ(press(), PF_Err_NONE);
    EXPECT_EQ(records.image().frameWidth, 0);
    EXPECT_EQ(records.image().frameHeight, 3);
    EXPECT_EQ(records.image().bytesPerPixel, 4);
    EXPECT_EQ(records.image().imageReady, 1);
}

// At 8 bytes per pixel, 4097 × 4320 is one column (34,560 bytes) more than the largest frame, so
// the press shows an Error box naming the size and starts nothing.
TEST_F(HandoverTest, AFrameLargerThanTheRecordIsRefusedWithAMessage) {
    desktop.useApplication("1");
    HostWorld world(4097, 4320, 8);
    setFrame(world, PrPixelFormat_BGRA_4444_16u);
    EXPECT_EQ(press(), PF_Err_NONE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_NE(boxes.boxes()[0].text.find("4097 x 4320"), std::string::npos);
    EXPECT_EQ(records.image().imageReady, 0);
    EXPECT_FALSE(fileExists(desktop.report));
}

// 4096 × 4320 × 8 = 141,557,760 bytes, which the test takes to fill the frame area exactly, since
// the top row is sent last.
TEST_F(HandoverTest, TheLargestFrameFits) {
    HostWorld world(4096, 4320, 8);
    // After widening, 32768 in every channel is 0xFF in all eight bytes.
    world.set16(4095, 0, PF_Pixel16{32768, 32768, 32768, 32768});
    setFrame(world, PrPixelFormat_BGRA_4444_16u);
    press();
    EXPECT_EQ(records.image().imageReady, 1);
    // The top row's last pixel is the last one in the record.
    const unsigned char* last = records.image().framePixels + kFramePixelBytes - 8;
    EXPECT_EQ(std::vector<unsigned char>(last, last + 8), std::vector<unsigned char>(8, 0xFF));
}

// The state the application finds when the start fails with a message (as when it starts).
TEST_F(HandoverTest, TheFrameAndFlagsAreInPlaceBeforeTheStart) {
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    // Holds what the records show at the moment the box is on screen; -1 means the value was never
    // seen.
    struct Seen {
        UnitRecords* records;
        int presetBusy = -1, imageReady = -1, lutReady = -1, connected = -1;
    } seen{&records};
    records.lut().lutReady = 1;
    // The recorder calls this with the Seen pointer while the box is shown, so the values are
    // those in place when the start fails.
    boxes.setWhileShown(
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            s->presetBusy = s->records->image().presetBusy;
            s->imageReady = s->records->image().imageReady;
            s->lutReady = s->records->lut().lutReady;
            s->connected = s->records->lut().connected;
        },
        &seen);
    press();  // no preferences file: the start shows its message
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(seen.presetBusy, 0);
    EXPECT_EQ(seen.imageReady, 1);
    EXPECT_EQ(seen.lutReady, 0);
    EXPECT_EQ(seen.connected, 1);
}

// The old, longer file is replaced whole, the zero byte inside the preset is kept (hex 50 52 00 53
// 54), and the file's path is the second argument.
TEST_F(HandoverTest, WithAPresetTheOldFileIsReplacedAndItsPathIsTheArgument) {
    desktop.useApplication("1");
    writeFile(instance->presetSavePath, "an older and much longer preset");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    setPreset(std::string("PR\0ST", 5), 5);
    press();
    EXPECT_EQ(readFile(instance->presetSavePath), std::string("PR\0ST", 5));
    ASSERT_TRUE(fileExists(desktop.report));
    auto seen = readReport(desktop.report);
    EXPECT_EQ(seen["arg2"], instance->presetSavePath);
    EXPECT_EQ(seen["argumentFile"], "5052005354");
    EXPECT_EQ(seen["image.presetBusy"], "0");
    EXPECT_EQ(seen["image.imageReady"], "1");
    // Hex of the frame as sent: 46 50 5a ff is (70, 80, 90, 255), the bottom row's first pixel.
    EXPECT_EQ(seen["image.pixels"], "46505aff646e78ff0a141eff28323cff");
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(HandoverTest, APresetFileThatIsASymbolicLinkIsReplacedNotFollowed) {
    desktop.useApplication("1");
    writeFile(desktop.work / "victim", "must stay");
    // The preset path is a link to another file; the press puts a plain file in its place, and the
    // link's target keeps its bytes.
    std::filesystem::create_symlink(desktop.work / "victim", instance->presetSavePath);
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    setPreset("PRESET", 6);
    press();
    EXPECT_EQ(readFile(desktop.work / "victim"), "must stay");
    EXPECT_FALSE(std::filesystem::is_symlink(instance->presetSavePath));
    EXPECT_EQ(readFile(instance->presetSavePath), "PRESET");
}

// What stands at the preset file's name cannot be replaced by a file of this user: the application
// must not be started with whatever that path holds.
struct BlockedPresetCase {
    const char* what;
    // Puts something at the preset path, or takes away its folder, before the press.
    void (*prepare)(const std::string& path);
};
static void PrintTo(const BlockedPresetCase& c, std::ostream* os) { *os << c.what; }

class HandoverPresetBlocked : public HandoverTest, public ::testing::WithParamInterface<BlockedPresetCase> {};

TEST_P(HandoverPresetBlocked, ShowsTheMessageAndStartsNothing) {
    desktop.useApplication("1");
    GetParam().prepare(instance->presetSavePath);
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    setPreset("PRESET", 6);
    EXPECT_EQ(press(), PF_Err_NONE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text, "The preset file " + std::string(instance->presetSavePath) +
                                         " belongs to another user or cannot be replaced. Remove it and try again.");
    EXPECT_FALSE(fileExists(desktop.report));
    // Besides the message naming the path, presetBusy is back at 0, no flags are raised and the
    // instance does not wait for the application.
    EXPECT_EQ(records.image().presetBusy, 0);
    EXPECT_FALSE(instance->awaitingBridge);
    EXPECT_EQ(out.out_flags, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandoverPresetBlocked,
    ::testing::Values(
        BlockedPresetCase{"FolderThatCannotBeRemoved",
                          [](const std::string& path) {
                              // A non-empty folder takes the preset file's name.
                              std::filesystem::create_directory(path);
                              writeFile(path + "/inside", "x");
                          }},
        BlockedPresetCase{"FolderOfTheNameIsMissing",
                          [](const std::string& path) {
                              // Removing the parent leaves no folder in which to write the preset
                              // file.
                              std::filesystem::remove_all(std::filesystem::path(path).parent_path());
                          }}),
    [](const ::testing::TestParamInfo<BlockedPresetCase>& info) { return std::string(info.param.what); });

// In a shared temporary folder (world-writable, sticky) another user's file cannot be removed by
// this user. Run as an ordinary user in a child process: the superuser could remove anything.
TEST_F(HandoverTest, AnotherUsersPresetFileInAStickyFolderStartsNothing) {
    const std::string shared = desktop.work / "shared";
    std::filesystem::create_directory(shared);
    // World-writable with the sticky bit: in such a folder only a file's owner, or root, may
    // remove or rename it.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    // Lets the unprivileged child reach the shared folder.
    ASSERT_EQ(::chmod(desktop.work.path().c_str(), 0755), 0);
    const std::string path = shared + "/LutPresetSave.kvp";
    writeFile(path, "someone else's bytes");
    // Giving the file to uid 65533 needs root; the child later runs as 65534, so the file belongs
    // to another user.
    ASSERT_EQ(::chown(path.c_str(), 65533, 65533), 0) << "needs to run as root";
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    setPreset("PRESET", 6);
    delete[] instance->presetSavePath;
    // The instance's preset path is swapped for one inside the sticky folder, and the old text is
    // freed with delete[].
    instance->presetSavePath = duplicateText(path);
    const int status = runInChild([&] {
        // The group is changed first, because after setuid the process can no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 100;
        BoxRecorder childBoxes;
        openKolvane(instance.get(), &slider, &out);
        if (childBoxes.boxes().size() != 1) return 1;
        if (childBoxes.boxes()[0].text.find("belongs to another user") == std::string::npos) return 2;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: could not become another user; 1: no single box; 2: other text";
    EXPECT_EQ(readFile(path), "someone else's bytes");
    EXPECT_FALSE(fileExists(desktop.report));
}

TEST_F(HandoverTest, AShortPresetIsReportedWhileBusyAndTheStartGoesOn) {
    desktop.useApplication("1");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    // Ten bytes are claimed but four are given: the press reports truncation, writes the four it
    // has, and still starts the application with the file.
    setPreset("ABCD", 10);
    int busyWhileShown = -1;
    struct Seen {
        UnitRecords* records;
        int* busy;
    } seen{&records, &busyWhileShown};
    // Records presetBusy while the box is shown, and it must still be 1.
    boxes.setWhileShown([](void* c) { *static_cast<Seen*>(c)->busy = static_cast<Seen*>(c)->records->image().presetBusy; },
                        &seen);
    press();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error!");
    EXPECT_EQ(boxes.boxes()[0].text, "Kolvane Preset corrupt: data truncated");
    EXPECT_EQ(busyWhileShown, 1);
    EXPECT_EQ(readFile(instance->presetSavePath), "ABCD");
    ASSERT_TRUE(fileExists(desktop.report));
    EXPECT_EQ(readReport(desktop.report)["arg2"], instance->presetSavePath);
}

// The LUT name, spaces and all, is passed as one argument (argc 3), and the preset file is not
// touched.
TEST_F(HandoverTest, WithoutAPresetTheLutNameIsTheArgumentUnescaped) {
    desktop.useApplication("1");
    writeFile(instance->presetSavePath, "untouched");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    setLutName(instance.get(), "/Volumes/Media/My LUTs/Film look.cube");
    press();
    ASSERT_TRUE(fileExists(desktop.report));
    auto seen = readReport(desktop.report);
    EXPECT_EQ(seen["argc"], "3");
    EXPECT_EQ(seen["arg2"], "/Volumes/Media/My LUTs/Film look.cube");
    EXPECT_EQ(readFile(instance->presetSavePath), "untouched");
}

TEST_F(HandoverTest, WithoutPresetAndNameTheApplicationGetsNoArgument) {
    desktop.useApplication("1");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    press();
    ASSERT_TRUE(fileExists(desktop.report));
    // Without a preset or a name, argc is 2, one fewer than with a LUT name.
    EXPECT_EQ(readReport(desktop.report)["argc"], "2");
}

// A modal application has exited by the time the press returns, so the press loads the LUT at
// once: dimension 2, the name prefixed with "Kolvane ", apply enabled, the slider moved from 5 to
// 6 and lutReady cleared.
TEST_F(HandoverTest, ModalTakesTheLutBackOnceTheApplicationExited) {
    desktop.useApplication("1");
    ScopedEnv name("FAKE_KOLVANE_LUT_NAME", "Teal Punch");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    press();
    EXPECT_FALSE(instance->awaitingBridge);
    EXPECT_TRUE(instance->lut.isLoaded());
    EXPECT_EQ(instance->lut.getDimSize(), 2);
    EXPECT_STREQ(instance->lutName, "Kolvane Teal Punch");
    EXPECT_TRUE(instance->applyEnabled);
    EXPECT_EQ(slider.u.sd.value, 6);
    EXPECT_EQ(records.lut().lutReady, 0);
}

// A non-modal application is still running when the press returns, so the instance waits and the
// host re-renders; lutReady stays 1 until checkLutMapping loads the LUT.
TEST_F(HandoverTest, NonModalMarksTheInstanceToPollAtEveryRender) {
    desktop.useApplication("0");
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    press();
    EXPECT_TRUE(instance->awaitingBridge);
    EXPECT_EQ(out.out_flags & PF_OutFlag_FORCE_RERENDER, PF_OutFlag_FORCE_RERENDER);
    ASSERT_TRUE(waitForFile(desktop.report));
    EXPECT_EQ(records.lut().lutReady, 1);  // waiting for the next render
    EXPECT_FALSE(instance->lut.isLoaded());
    checkLutMapping(&slider, instance.get());
    EXPECT_TRUE(instance->lut.isLoaded());
    EXPECT_STREQ(instance->lutName, "Kolvane Teal");
}

TEST_F(HandoverTest, WithoutTheRecordsTheButtonSaysTheExchangeIsUnavailable) {
    // Dropping the mapping object leaves the bridge without records: the press shows an Error box,
    // claims no LUT record and raises no flags.
    fileMapping.reset();
    HostWorld world = twoByTwo8(false);
    setFrame(world, PrPixelFormat_BGRA_4444_8u);
    EXPECT_EQ(press(), PF_Err_NONE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_NE(boxes.boxes()[0].text.find("exchange with Kolvane is unavailable"), std::string::npos);
    EXPECT_EQ(records.lut().connected, 0);
    EXPECT_EQ(out.out_flags, 0);
}
