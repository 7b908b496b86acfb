// The plug-in DLL end to end: its PiPL resource, and fxhost.exe loading it with LoadLibrary and
// driving it under Wine (a LUT file on the CPU and on the GPU through the system's OpenCL.dll, a
// saved project, and "Open Kolvane" with the stand-in application over the named records).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "platform/lut_folders.h"
#include "platform/windows/text_conversion.h"
#include "plugin/pipl.h"
#include "tests/windows/windows_test_support.h"

namespace {

using wintest::FxhostRun;
using wintest::pluginPath;
using wintest::runFxhost;

constexpr int kWidth = 48, kHeight = 20;

// A frame of ramps: red across, green down, blue from both; alpha opaque.
std::string framePam() {
    std::ostringstream pam;
    pam << "P7\nWIDTH " << kWidth << "\nHEIGHT " << kHeight << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pam << char(x * 255 / (kWidth - 1)) << char(y * 255 / (kHeight - 1)) << char((x + y) * 3) << char(255);
    return pam.str();
}

// The pixels of a PAM file written by fxhost (R, G, B, A bytes), or empty.
std::string pamPixels(const std::string& path) {
    const std::string file = wintest::readFile(path);
    const size_t end = file.find("ENDHDR\n");
    return end == std::string::npos ? "" : file.substr(end + 7);
}

// A 2-sample LUT that inverts red and keeps green and blue, with CRLF line ends.
const char* const kInvertRedCube =
    "TITLE \"invert red\"\r\nLUT_3D_SIZE 2\r\n1 0 0\r\n0 0 0\r\n1 1 0\r\n0 1 0\r\n1 0 1\r\n0 0 1\r\n1 1 1\r\n0 1 1\r\n";

// Every pixel has red inverted and green, blue and alpha kept, each within one step of rounding
// (the CPU path keeps green, blue and alpha exactly).
void expectRedInverted(const std::string& in, const std::string& out, int keptStep = 0) {
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); i += 4) {
        const int r = static_cast<unsigned char>(in[i]);
        EXPECT_LE(std::abs(static_cast<unsigned char>(out[i]) - (255 - r)), 1) << "pixel " << i / 4;
        for (size_t c = i + 1; c < i + 4; ++c)
            EXPECT_LE(std::abs(static_cast<unsigned char>(out[c]) - static_cast<unsigned char>(in[c])), keptStep)
                << "pixel " << i / 4;
    }
}

TEST(PluginDll, PiPLResourceHoldsTheEffectsBytes) {
    HMODULE dll = LoadLibraryExW(utf8ToWide(pluginPath()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(dll, nullptr);
    HRSRC resource = FindResourceExW(dll, L"PIPL", MAKEINTRESOURCEW(16000), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(dll, resource)));
    const std::vector<uint8_t> stored(bytes, bytes + SizeofResource(dll, resource));
    EXPECT_EQ(stored, buildPiPLResource());
    FreeLibrary(dll);
}

TEST(PluginDll, ExportsTheEntryPointAndTheDialogHooks) {
    HMODULE dll = LoadLibraryW(utf8ToWide(pluginPath()).c_str());
    ASSERT_NE(dll, nullptr);
    EXPECT_NE(GetProcAddress(dll, "EntryPointFunc"), nullptr);
    EXPECT_NE(GetProcAddress(dll, "KolvaneSetDialogHooks"), nullptr);
    FreeLibrary(dll);
}

class Fxhost : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::writeFile(frame, framePam());
        wintest::writeFile(lut, kInvertRedCube);
    }
    wintest::CleanApplicationKey key;
    wintest::ScratchFolder folder{"fxhost"};
    std::string frame = folder / "frame.pam";
    std::string lut = folder / "invert red \xC3\xA9.cube";  // a name outside ASCII
    std::string out = folder / "out.pam";
};

TEST_F(Fxhost, RendersALutFileOnTheCpu) {
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --lut \"" + lut + "\" --render cpu --out \"" + out + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    expectRedInverted(pamPixels(frame), pamPixels(out));
}

TEST_F(Fxhost, WithoutALutTheFrameIsCopiedThrough) {
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --out \"" + out + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(pamPixels(out), pamPixels(frame));
}

TEST_F(Fxhost, RendersALutFileOnTheGpu) {
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --lut \"" + lut + "\" --render gpu --out \"" + out + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    expectRedInverted(pamPixels(frame), pamPixels(out), 1);  // the kernels truncate
}

TEST_F(Fxhost, SavedProjectRestoresTheLut) {
    const std::string project = folder / "look.kvproj";
    FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --lut \"" + lut + "\" --render cpu --out \"" + out +
                                    "\" --save-project \"" + project + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    DeleteFileW(utf8ToWide(lut).c_str());  // the project carries the LUT itself
    const std::string reopened = folder / "reopened.pam";
    run = runFxhost(folder, "render --in \"" + frame + "\" --project \"" + project + "\" --render cpu --out \"" + reopened + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(pamPixels(reopened), pamPixels(out));
}

TEST_F(Fxhost, OpenKolvaneRoundTripOverTheNamedRecords) {
    wintest::setText("ProgramPath", wintest::programFolder() + "\\fake_kolvane.exe");
    wintest::setText("Version", "1.5");
    wintest::setDword("ModalPluginMode", 1);
    const std::string report = folder / "report.txt";
    _putenv_s("FAKE_KOLVANE_REPORT", report.c_str());
    SetEnvironmentVariableW(L"FAKE_KOLVANE_REPORT", utf8ToWide(report).c_str());

    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --press \"Open Kolvane\" --render cpu --out \"" + out + "\"");
    SetEnvironmentVariableW(L"FAKE_KOLVANE_REPORT", nullptr);
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    std::string seen = wintest::readFile(report);
    seen.erase(std::remove(seen.begin(), seen.end(), '\r'), seen.end());
    EXPECT_NE(seen.find("image.frameWidth=" + std::to_string(kWidth) + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("image.imageReady=1\n"), std::string::npos) << seen;
    // The application's LUT (red inverted) colours the frame rendered after the press.
    expectRedInverted(pamPixels(frame), pamPixels(out));
}

TEST_F(Fxhost, NextLutStepsThroughEveryCubeBeforeAny3dl) {
    // a.cube, m.3dl, z.cube: this build lists a.cube, z.cube, m.3dl, so the step from a.cube goes to
    // z.cube (red inverted); a listing in name order would go to m.3dl (no data lines: all black).
    const std::string steps = folder / "steps";
    wintest::makeFolder(steps);
    wintest::writeFile(steps + "\\a.cube", "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    wintest::writeFile(steps + "\\m.3dl", "0 512 1023 0 512 1023\n");
    wintest::writeFile(steps + "\\z.cube", kInvertRedCube);
    ASSERT_EQ(findFilters(steps), (std::vector<std::string>{"a.cube", "z.cube", "m.3dl"}));
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --lut \"" + steps + "\\a.cube\" --render cpu"
                                            " --press \"Next LUT\" --out \"" + out + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    expectRedInverted(pamPixels(frame), pamPixels(out));
}

// This build reads and writes frames as PAM only, and its usage offers nothing else.
TEST_F(Fxhost, UsageOffersPamFramesOnly) {
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\"");
    EXPECT_EQ(run.exitCode, 2u) << run.output;
    EXPECT_NE(run.output.find("usage: fxhost render --in IN.pam --out OUT.pam ["), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("png"), std::string::npos) << run.output;
}

// A folder where a file belongs fails at once with one line, as in the other build.
TEST_F(Fxhost, AFolderGivenForAFileIsRefused) {
    for (const char* flag : {"--in", "--out", "--lut", "--project", "--save-project", "--plugin"}) {
        const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --out \"" + out + "\" " + flag + " \"" +
                                                    folder.path() + "\"");
        EXPECT_EQ(run.exitCode, 1u) << flag << ": " << run.output;
        EXPECT_NE(run.output.find(folder.path() + ": it is a folder"), std::string::npos) << run.output;
    }
}

TEST_F(Fxhost, TooSmallRecordMakesTheExchangeUnavailableAndTheHostGoesOn) {
    wintest::RecordHolder holder("small");
    ASSERT_TRUE(holder.started());
    wintest::setText("ProgramPath", wintest::programFolder() + "\\fake_kolvane.exe");
    wintest::setText("Version", "1.5");
    const FxhostRun run = runFxhost(folder, "render --in \"" + frame + "\" --press \"Open Kolvane\" --render cpu --out \"" + out + "\"");
    // fxhost reports the message box and ends with 1 on its own: the DLL's load and first render went on.
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_NE(run.output.find("The exchange with Kolvane is unavailable"), std::string::npos) << run.output;
}

}  // namespace
