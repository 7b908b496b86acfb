// The instance record: setup, the flat record's bytes, resetup from a project, damaged and newer
// records, setdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/lut.h"
#include "tests/plugin/plugin_support.h"

namespace {

using plugintest::appliedHost;
using plugintest::chooseLut;
using plugintest::floatAt;
using plugintest::int32At;
using plugintest::record;
using plugintest::Rgb;
using standin::Host;

Rgb warm(int r, int g, int b, int n) {
    const Rgb c = plugintest::identity(r, g, b, n);
    return {c.r * 0.9f + 0.1f, c.g, c.b * 0.8f};
}

std::vector<unsigned char> flatOf(Host& host) {
    std::vector<unsigned char> flat;
    EXPECT_EQ(host.getFlattenedSequenceData(&flat), PF_Err_NONE);
    return flat;
}

std::vector<unsigned char> header(int version) {
    std::vector<unsigned char> b(12);
    const int32_t v = version, four = 4;
    std::memcpy(&b[0], &v, 4);
    std::memcpy(&b[4], &four, 4);
    std::memcpy(&b[8], "FLAT", 4);
    return b;
}

void appendInt(std::vector<unsigned char>& b, int32_t v) {
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(&b[at], &v, 4);
}

void appendText(std::vector<unsigned char>& b, const std::string& s) {
    appendInt(b, static_cast<int32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
}

std::vector<unsigned char> render(Host& host, A_long choice) {
    standin::World in = plugintest::testFrame8(23, 9);
    standin::World out(23, 9, standin::Depth::Eight);
    host.setRenderChoice(choice);
    EXPECT_EQ(host.render(in, out), PF_Err_NONE);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < out.height(); ++y) pixels.insert(pixels.end(), out.row(y), out.row(y) + 23 * 4);
    return pixels;
}

std::vector<unsigned char> inputPixels() {
    standin::World in = plugintest::testFrame8(23, 9);
    std::vector<unsigned char> pixels;
    for (int y = 0; y < in.height(); ++y) pixels.insert(pixels.end(), in.row(y), in.row(y) + 23 * 4);
    return pixels;
}

// Runs in a process of its own, so the counter starts there.
TEST(SequenceSetup, FirstInstanceOfAProcessIsNumberZeroWithItsPresetPaths) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto first = appliedHost();
            auto second = appliedHost();
            const PluginData* a = record(*first);
            const PluginData* b = record(*second);
            const std::string tmp = plugintest::scratchDir() + "/";
            const bool ok = a && b && a->instanceId == 0 && b->instanceId == 1 && a->tempFolder == tmp &&
                            std::string(a->presetPath) == tmp + "LutPreset0.kvp" &&
                            std::string(b->presetPath) == tmp + "LutPreset1.kvp" &&
                            std::string(a->presetSavePath) == tmp + "LutPresetSave.kvp";
            std::filesystem::remove_all(plugintest::scratchDir());
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SequenceSetup, AFreshRecordIsEmptyAndAsksForARender) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    host.setInitialOutFlags(0, 0);
    ASSERT_EQ(host.sequenceSetup(), PF_Err_NONE);
    EXPECT_TRUE(host.lastOutData().out_flags & PF_OutFlag_FORCE_RERENDER);
    const PluginData* data = record(host);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->reserved0, 0);
    EXPECT_EQ(data->pixelFormat, 0x66646162u);
    ASSERT_NE(data->sourceWorld, nullptr);
    EXPECT_EQ(data->sourceWorld->data, nullptr);
    EXPECT_FALSE(data->applyEnabled);
    EXPECT_FALSE(data->awaitingBridge);
    EXPECT_FALSE(data->lut.isLoaded());
    EXPECT_EQ(data->lut.getDimSize(), 0);
    EXPECT_EQ(data->lut.getInputRange1(), 1.0f);
    EXPECT_EQ(data->lutName, nullptr);
    EXPECT_EQ(data->lutNameLength, 0);
    EXPECT_EQ(data->presetSize, 0);
    EXPECT_EQ(std::string(data->presetPath), std::string(data->tempFolder) + "LutPreset" +
                                                 std::to_string(data->instanceId) + ".kvp");
}

TEST(SequenceSetup, HandleThatCannotBeMadeGives512AndLeavesNoHandle) {
    Host host(plugintest::module());
    ASSERT_EQ(host.globalSetup(), PF_Err_NONE);
    ASSERT_EQ(host.paramsSetup(), PF_Err_NONE);
    host.faults().failNewHandle = true;
    EXPECT_EQ(host.sequenceSetup(), 512);
    EXPECT_EQ(host.sequenceHandle(), nullptr);
    host.faults().failNewHandle = false;
    host.faults().failLock = true;
    EXPECT_EQ(host.sequenceSetup(), PF_Err_NONE);
    EXPECT_EQ(host.sequenceHandle(), nullptr);
    host.faults().failLock = false;
}

TEST(SequenceSetup, ReplacingARecordReleasesItAndNeverLeavesTheOldHandleNamed) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("replaced.cube", 3, warm)), PF_Err_NONE);
    const int badCalls = standin::handles::badHandleCalls();
    EXPECT_EQ(host->sequenceSetup(), PF_Err_NONE);
    ASSERT_NE(record(*host), nullptr);
    EXPECT_EQ(record(*host)->lutName, nullptr);

    host->faults().failNewHandle = true;
    EXPECT_EQ(host->sequenceSetup(), 512);
    host->faults().failNewHandle = false;
    EXPECT_EQ(host->sequenceHandle(), nullptr);
    EXPECT_EQ(standin::handles::badHandleCalls(), badCalls);
}

TEST(SequenceFlatten, InstanceWithoutLutOrNameIsTwentyBytes) {
    auto host = appliedHost();
    std::vector<unsigned char> expected = header(1);
    appendInt(expected, 0);  // N
    appendInt(expected, 0);  // L
    EXPECT_EQ(flatOf(*host), expected);
}

TEST(SequenceFlatten, LayoutWithALutAndAName) {
    // A six-byte name: the file is chosen by a relative path from the scratch folder.
    const std::string path = plugintest::writeCube("a.cube", 33, warm);
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(plugintest::scratchDir());
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, "a.cube"), PF_Err_NONE);
    std::filesystem::current_path(cwd);

    const std::vector<unsigned char> flat = flatOf(*host);
    ASSERT_EQ(flat.size(), 575034u);
    EXPECT_EQ(std::vector<unsigned char>(flat.begin(), flat.begin() + 12), header(1));
    EXPECT_EQ(int32At(flat, 12), 33);
    std::string blob;
    const Lut file = Lut::loadFromFile(path, blob, true, 0);
    ASSERT_EQ(file.getDimSize(), 33);
    EXPECT_EQ(std::memcmp(flat.data() + 16, file.getData(), 16 * 35937), 0);
    const size_t at = 16 + 16 * 35937;
    EXPECT_EQ(floatAt(flat, at), 0.0f);
    EXPECT_EQ(floatAt(flat, at + 4), 1.0f);
    EXPECT_EQ(int32At(flat, at + 8), 0);   // preset size
    EXPECT_EQ(int32At(flat, at + 12), 6);  // name length
    EXPECT_EQ(int32At(flat, at + 16), 6);  // the string's own length
    EXPECT_EQ(std::string(flat.begin() + at + 20, flat.end()), "a.cube");
}

TEST(SequenceFlatten, InputRangeTravelsWithTheTable) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("range.cube", 2, warm, "LUT_3D_INPUT_RANGE -0.5 2.5\n")),
              PF_Err_NONE);
    const std::vector<unsigned char> flat = flatOf(*host);
    EXPECT_EQ(floatAt(flat, 16 + 128), -0.5f);
    EXPECT_EQ(floatAt(flat, 16 + 132), 2.5f);
}

TEST(SequenceFlatten, GettingTheFlatRecordLeavesTheInstanceAsItWas) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("usable.cube", 9, warm)), PF_Err_NONE);
    const std::vector<unsigned char> applied = render(*host, 2);
    const PF_Handle handle = host->sequenceHandle();
    const std::vector<unsigned char> bytes = host->sequenceBytes();
    flatOf(*host);
    EXPECT_EQ(host->sequenceHandle(), handle);
    EXPECT_EQ(host->sequenceBytes(), bytes);
    EXPECT_EQ(render(*host, 2), applied);
}

TEST(SequenceResetup, ProjectRendersTheSameFrameWithoutItsLutFile) {
    const std::string lutPath = plugintest::writeCube("project.cube", 17, warm);
    const std::string project = plugintest::scratchDir() + "/look.project";
    std::vector<unsigned char> before;
    int32_t firstId = -1;
    {
        auto host = appliedHost();
        ASSERT_EQ(chooseLut(*host, lutPath), PF_Err_NONE);
        host->setBlend(200);
        before = render(*host, 2);
        firstId = record(*host)->instanceId;
        ASSERT_EQ(host->saveProject(project), PF_Err_NONE);
    }
    std::filesystem::remove(lutPath);
    ASSERT_NE(before, inputPixels());

    Host reopened(plugintest::module());
    ASSERT_EQ(reopened.openProject(project), PF_Err_NONE);
    const PluginData* data = record(reopened);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->instanceId, firstId);  // a new number, hence new preset file names
    EXPECT_TRUE(data->applyEnabled);
    EXPECT_EQ(std::string(data->lutName), lutPath);
    EXPECT_EQ(data->lut.getDimSize(), 17);
    EXPECT_EQ(reopened.value(7), 200);
    EXPECT_EQ(render(reopened, 2), before);
}

TEST(SequenceResetup, NameWithoutTableComesBackWithRenderingOff) {
    auto host = appliedHost();
    const std::string broken = plugintest::writeText("broken.cube", "nothing here\n");
    ASSERT_EQ(chooseLut(*host, broken), PF_Err_NONE);
    std::vector<unsigned char> flat = flatOf(*host);
    std::vector<unsigned char> expected = header(1);
    appendInt(expected, 0);
    appendInt(expected, static_cast<int32_t>(broken.size()));
    appendText(expected, broken);
    EXPECT_EQ(flat, expected);

    auto restored = appliedHost();
    ASSERT_EQ(restored->sequenceResetup(flat), PF_Err_NONE);
    const PluginData* data = record(*restored);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data->lutName), broken);
    EXPECT_FALSE(data->lut.isLoaded());
    EXPECT_FALSE(data->applyEnabled);
    EXPECT_EQ(render(*restored, 2), inputPixels());
}

TEST(SequenceResetup, PresetBytesComeBackWithTheTable) {
    std::vector<unsigned char> flat = header(1);
    appendInt(flat, 2);
    for (int i = 0; i < 8; ++i)
        for (float v : {0.25f, 0.5f, 0.75f, 1.0f}) {
            int32_t bits;
            std::memcpy(&bits, &v, 4);
            appendInt(flat, bits);
        }
    appendInt(flat, 0);           // range 0.0
    appendInt(flat, 0x3f800000);  // range 1.0
    appendInt(flat, 5);
    for (unsigned char c : {1, 2, 3, 4, 5}) flat.push_back(c);
    appendInt(flat, 4);
    appendText(flat, "name");

    auto host = appliedHost();
    ASSERT_EQ(host->sequenceResetup(flat), PF_Err_NONE);
    const PluginData* data = record(*host);
    EXPECT_EQ(data->presetSize, 5);
    EXPECT_EQ(data->preset, (std::vector<unsigned char>{1, 2, 3, 4, 5}));
    EXPECT_EQ(data->lut.getName(), "name");
    EXPECT_EQ(flatOf(*host), flat);  // and it flattens back to the same bytes
}

TEST(SequenceResetup, NewerVersionLeavesTheMessageAndAnEmptyRecord) {
    std::vector<unsigned char> flat = header(2);
    appendInt(flat, 0);
    appendInt(flat, 0);
    auto host = appliedHost();
    EXPECT_EQ(host->sequenceResetup(flat), PF_Err_NONE);
    EXPECT_STREQ(host->lastOutData().return_msg,
                 "This preset was saved with a newer version of Kolvane plug-in. Please update it to load the "
                 "project correctly.");
    EXPECT_FALSE(host->lastOutData().out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    const PluginData* data = record(*host);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lutName, nullptr);
    EXPECT_FALSE(data->lut.isLoaded());
    // The instance goes on working.
    EXPECT_EQ(render(*host, 2), inputPixels());
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("after.cube", 3, warm)), PF_Err_NONE);
    EXPECT_NE(render(*host, 2), inputPixels());
}

TEST(SequenceResetup, DamagedRecordsFailTheCommandAndLeaveAnEmptyUsableInstance) {
    std::vector<unsigned char> truncatedTable = header(1);
    appendInt(truncatedTable, 2);
    appendInt(truncatedTable, 0);
    std::vector<unsigned char> hugeDimension = header(1);
    appendInt(hugeDimension, 1000000);
    std::vector<unsigned char> cubeOverflow = header(1);
    appendInt(cubeOverflow, 2097152);
    std::vector<unsigned char> cubeWrapsToZero = header(1);  // 16 N^3 is 2^64
    appendInt(cubeWrapsToZero, 1 << 20);
    std::vector<unsigned char> hugePreset = header(1);
    appendInt(hugePreset, 1);
    for (int i = 0; i < 6; ++i) appendInt(hugePreset, 0);
    appendInt(hugePreset, 0x7fffffff);
    std::vector<unsigned char> nameCut = header(1);
    appendInt(nameCut, 0);
    appendInt(nameCut, 9);
    appendInt(nameCut, 9);
    nameCut.push_back('x');
    std::vector<unsigned char> markerCut = {1, 0, 0, 0, 4, 0, 0, 0, 'F', 'L'};
    std::vector<unsigned char> threeBytes = {1, 0, 0};

    for (const auto& flat :
         {truncatedTable, hugeDimension, cubeOverflow, cubeWrapsToZero, hugePreset, nameCut, markerCut, threeBytes}) {
        auto host = appliedHost();
        host->dialogs().clear();
        EXPECT_NE(host->sequenceResetup(flat), PF_Err_NONE) << flat.size();
        EXPECT_TRUE(host->dialogs().messageBoxes().empty());
        const PluginData* data = record(*host);
        ASSERT_NE(data, nullptr) << flat.size();
        EXPECT_FALSE(data->lut.isLoaded());
        EXPECT_EQ(render(*host, 2), inputPixels());
        ASSERT_EQ(chooseLut(*host, plugintest::writeCube("recover.cube", 3, warm)), PF_Err_NONE);
        EXPECT_NE(render(*host, 2), inputPixels());
    }
}

// A host with the effect's parameters but no record yet, as when a project opens.
std::unique_ptr<Host> hostWithoutRecord() {
    auto host = std::make_unique<Host>(plugintest::module());
    EXPECT_EQ(host->globalSetup(), PF_Err_NONE);
    EXPECT_EQ(host->paramsSetup(), PF_Err_NONE);
    return host;
}

// Resetup must take `bytes` as a damaged record: 512, an empty record of its own that renders
// the input unchanged and takes a new LUT.
void expectDamaged(const std::vector<unsigned char>& bytes, const char* what) {
    SCOPED_TRACE(what);
    auto host = hostWithoutRecord();
    EXPECT_EQ(host->sequenceResetup(bytes), PF_Err_INTERNAL_STRUCT_DAMAGED);
    const PluginData* data = record(*host);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->lut.isLoaded());
    EXPECT_EQ(data->lutName, nullptr);
    EXPECT_EQ(render(*host, 2), inputPixels());
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("after-damage.cube", 3, warm)), PF_Err_NONE);
    EXPECT_NE(render(*host, 2), inputPixels());
    EXPECT_EQ(host->sequenceSetdown(), PF_Err_NONE);
}

// A project record shaped like a live record of this process (its size, a zero second word) whose
// pointers lead nowhere: rendering through it would write through the file's bytes.
TEST(SequenceResetup, ACraftedLiveLookingRecordIsDamagedNotLive) {
    std::vector<unsigned char> crafted(sizeof(PluginData), 0x41);
    const int32_t id = 3, zero = 0;
    std::memcpy(&crafted[0], &id, 4);
    std::memcpy(&crafted[4], &zero, 4);
    const uint64_t guessedId = 1;
    std::memcpy(&crafted[offsetof(PluginData, recordId)], &guessedId, 8);
    expectDamaged(crafted, "crafted");
}

// The record of an instance that was set down: this process's token, but no longer registered.
TEST(SequenceResetup, ARecordAlreadySetDownIsDamaged) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("setdown.cube", 3, warm)), PF_Err_NONE);
    const std::vector<unsigned char> bytes = host->sequenceBytes();
    ASSERT_EQ(host->sequenceSetdown(), PF_Err_NONE);
    expectDamaged(bytes, "set down");
}

// One flipped byte in the marker: not a flat record, and no longer a silently blank instance.
TEST(SequenceResetup, AFlatRecordWithAFlippedMarkerByteIsDamaged) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("flipped.cube", 3, warm)), PF_Err_NONE);
    std::vector<unsigned char> flat = flatOf(*host);
    flat[11] ^= 0x01;  // "FLAT" -> "FLAU"
    expectDamaged(flat, "flipped marker");
}

// A host duplicating an instance hands the byte copy of its live record to resetup while the
// original lives on: the copy becomes an instance of its own that shares nothing with it.
TEST(SequenceResetup, AByteCopyOfALiveRecordBecomesAnIndependentDeepCopy) {
    auto original = appliedHost();
    const std::string lutPath = plugintest::writeCube("duplicated.cube", 9, warm);
    ASSERT_EQ(chooseLut(*original, lutPath), PF_Err_NONE);
    original->setBlend(180);
    const std::vector<unsigned char> applied = render(*original, 2);

    auto copy = hostWithoutRecord();
    copy->setBlend(180);
    ASSERT_EQ(copy->sequenceResetup(original->sequenceBytes()), PF_Err_NONE);
    const PluginData* a = record(*original);
    const PluginData* b = record(*copy);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->instanceId, a->instanceId);
    EXPECT_NE(b->recordId, a->recordId);
    EXPECT_NE(b->lutName, a->lutName);
    EXPECT_STREQ(b->lutName, lutPath.c_str());
    EXPECT_NE(b->sourceWorld, a->sourceWorld);
    EXPECT_NE(b->lut.getData(), a->lut.getData());
    ASSERT_EQ(b->lut.getDimSize(), 9);
    EXPECT_EQ(std::memcmp(b->lut.getData(), a->lut.getData(), 16 * 729), 0);
    EXPECT_TRUE(b->applyEnabled);
    EXPECT_EQ(render(*copy, 2), applied);

    // Setting the copy down leaves the original whole (and the other way round).
    ASSERT_EQ(copy->sequenceSetdown(), PF_Err_NONE);
    EXPECT_EQ(render(*original, 2), applied);
    EXPECT_STREQ(record(*original)->lutName, lutPath.c_str());
}

TEST(SequenceResetup, LiveRecordIsKeptAsItIs) {
    auto host = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("live.cube", 3, warm)), PF_Err_NONE);
    const std::vector<unsigned char> bytes = host->sequenceBytes();
    const int32_t id = record(*host)->instanceId;
    EXPECT_EQ(host->sequenceResetupLive(), PF_Err_NONE);
    EXPECT_EQ(record(*host)->instanceId, id);
    EXPECT_EQ(host->sequenceBytes(), bytes);
}

TEST(SequenceResetup, EmptyOrMissingDataGivesAFreshRecord) {
    auto host = appliedHost();
    const int32_t id = record(*host)->instanceId;
    EXPECT_EQ(host->sequenceResetup({}), PF_Err_NONE);
    ASSERT_NE(record(*host), nullptr);
    EXPECT_GT(record(*host)->instanceId, id);
}

TEST(SequenceSetdown, ReleasesTheRecordAndAnotherInstanceGoesOn) {
    auto host = appliedHost();
    auto other = appliedHost();
    ASSERT_EQ(chooseLut(*host, plugintest::writeCube("shared.cube", 5, warm)), PF_Err_NONE);
    ASSERT_EQ(chooseLut(*other, plugintest::writeCube("shared.cube", 5, warm)), PF_Err_NONE);
    const std::vector<unsigned char> applied = render(*other, 2);
    EXPECT_EQ(host->sequenceSetdown(), PF_Err_NONE);
    EXPECT_EQ(host->sequenceHandle(), nullptr);
    EXPECT_EQ(render(*other, 2), applied);
}

}  // namespace
