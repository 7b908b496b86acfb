// "Open Kolvane" end to end: the stand-in host loads the real module (which makes its records in
// this test's own TMPDIR), renders, presses the button, and the stand-in application runs as a real
// second process that writes its LUT back.
//
// Each test is one host session: the module makes its records when it is first loaded into a
// process and then stays loaded, so every test runs in a child process of its own that has never
// loaded it, and the whole program runs as one process as well as one test at a time.
#include <dlfcn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "host/standin/standin.h"
#include "tests/bridge/bridge_test_support.h"

using namespace bridge_test;
using standin::Depth;
using standin::Host;
using standin::HostApp;
using standin::Module;
using standin::World;

namespace {

int32_t recordInt(const std::string& path, size_t offset) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    int32_t v = 0;
    in.read(reinterpret_cast<char*>(&v), 4);
    return v;
}

World testFrame(int width, int height) {
    World frame(width, height, Depth::Eight);
    frame.fill8([](int x, int y) {
        return PF_Pixel{255, static_cast<A_u_char>(x * 40 + 5), static_cast<A_u_char>(y * 50 + 7),
                        static_cast<A_u_char>(200 - x * 10)};
    });
    return frame;
}

// One host process's surroundings: its own TMPDIR and HOME, set before the module is loaded.
class BridgeHostTest : public ::testing::Test {
protected:
    TempDir tmp;
    ScopedEnv tmpEnv{"TMPDIR", tmp.path().c_str()};
    FakeApplicationSetup desktop;
    std::shared_ptr<Module> module;
    std::unique_ptr<Host> host;
    World input = testFrame(6, 4);
    World output = World(6, 4, Depth::Eight);

    // Runs body in a forked child and fails here unless the child passed. The child prints its own
    // failures, ends its host session and leaves with the result; this process never loads the
    // module, so no test sees another's records or load.
    void inOwnProcess(const std::function<void()>& body) {
        const int status = runInChild([&] {
            if (::dlopen(KOLVANE_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr) {
                ADD_FAILURE() << "the module was loaded before the test began";
                return 1;
            }
            body();
            host.reset();
            module.reset();
            return HasFailure() ? 1 : 0;
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the test's own process failed (its failures are above): "
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "exit " + std::to_string(WEXITSTATUS(status)));
    }

    void load(HostApp app = HostApp::AfterEffects) {
        module = Module::load(KOLVANE_PLUGIN_PATH);
        host = std::make_unique<Host>(module, app);
        ASSERT_EQ(host->apply(), PF_Err_NONE);
        host->setRenderChoice(2);  // the CPU path
        host->setBlend(255);
    }
    std::string lutRecord() const { return tmp / "$LutShared$"; }
    std::string imageRecord() const { return tmp / "$LutSharedImage$"; }
    std::vector<standin::MessageBoxCall> boxes() { return host->dialogs().messageBoxes(); }

    // The output is the input through the stand-in application's LUT (red inverted).
    void expectRedInverted() {
        for (int y = 0; y < input.height(); ++y) {
            for (int x = 0; x < input.width(); ++x) {
                const PF_Pixel in = input.pixel8(x, y), out = output.pixel8(x, y);
                EXPECT_NEAR(out.red, 255 - in.red, 1) << x << "," << y;
                EXPECT_NEAR(out.green, in.green, 1) << x << "," << y;
                EXPECT_NEAR(out.blue, in.blue, 1) << x << "," << y;
                EXPECT_EQ(out.alpha, in.alpha);
            }
        }
    }
    // The instance's flat record ends with its LUT name.
    std::string flatName() {
        std::vector<unsigned char> flat;
        EXPECT_EQ(host->getFlattenedSequenceData(&flat), PF_Err_NONE);
        if (flat.size() < 24) return "";
        const std::string tail(flat.end() - 12, flat.end());
        return tail;
    }
};

}  // namespace

TEST_F(BridgeHostTest, LoadingTheModuleMakesBothRecordsAtFullSizeAllZero) {
    inOwnProcess([&] {
        writeFile(lutRecord(), std::string(4000000, 'L'));
        writeFile(imageRecord(), "stale");
        module = Module::load(KOLVANE_PLUGIN_PATH);
        EXPECT_EQ(readFile(lutRecord()), std::string(3146008, '\0'));
        std::ifstream image(imageRecord(), std::ios::binary | std::ios::ate);
        EXPECT_EQ(static_cast<long long>(image.tellg()), 141558048LL);
        image.seekg(0);
        std::vector<char> head(4096, 1);
        image.read(head.data(), head.size());
        EXPECT_EQ(head, std::vector<char>(4096, 0));
    });
}

TEST_F(BridgeHostTest, AnUnusableTemporaryFolderLeavesTheHostWorking) {
    inOwnProcess([&] {
        const std::string notAFolder = desktop.work / "file";
        writeFile(notAFolder, "x");
        ScopedEnv badTmp("TMPDIR", notAFolder.c_str());
        ::testing::internal::CaptureStderr();
        load();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("MemoryMappingFile fail! Could not open file:" + notAFolder + "/$LutSharedImage$\n"),
                  std::string::npos);
        EXPECT_NE(err.find("MemoryMappingFile fail! Could not open file:" + notAFolder + "/$LutShared$\n"),
                  std::string::npos);

        desktop.useApplication("1");
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_TRUE(output.samePixels(input));  // no LUT yet: copied through
        EXPECT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find("exchange with Kolvane is unavailable"), std::string::npos);
        EXPECT_FALSE(fileExists(desktop.report));
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
    });
}

// A temporary folder with room for the LUT record but not for the frame record: a 4 MB tmpfs,
// mounted in a mount namespace of this test's process alone. The module loads, "Open Kolvane" says
// the exchange is unavailable, and the host goes on, instead of dying with SIGBUS once a 2 MB frame
// is written into a record whose blocks were never there.
TEST_F(BridgeHostTest, AFullTemporaryFolderMakesTheExchangeUnavailable) {
    inOwnProcess([&] {
        const std::string small = desktop.work / "small";
        std::filesystem::create_directory(small);
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << "mounting needs root (CAP_SYS_ADMIN)";
        ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
        ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m"), 0);
        ScopedEnv smallTmp("TMPDIR", small.c_str());
        ::testing::internal::CaptureStderr();
        load();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "MemoryMappingFile fail! Could not reserve space on disk for file:" + small + "/$LutSharedImage$\n");

        desktop.useApplication("1");
        World frame = testFrame(1024, 512), out(1024, 512, Depth::Eight);
        ASSERT_EQ(host->render(frame, out), PF_Err_NONE);
        EXPECT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_NE(boxes()[0].text.find("exchange with Kolvane is unavailable"), std::string::npos);
        EXPECT_FALSE(fileExists(desktop.report));
        ASSERT_EQ(host->render(frame, out), PF_Err_NONE);
        ::umount2(small.c_str(), MNT_DETACH);
    });
}

class BridgeRoundTrip : public BridgeHostTest, public ::testing::WithParamInterface<HostApp> {};

TEST_P(BridgeRoundTrip, ModalTakesTheLutAndPresetAtOnce) {
    inOwnProcess([&] {
        load(GetParam());
        desktop.useApplication("1");
        ScopedEnv preset("FAKE_KOLVANE_PRESET", "PRESET-1");
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_TRUE(output.samePixels(input));
        const A_long update = host->value(standin::kUpdateParam);

        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        EXPECT_TRUE(boxes().empty());
        ASSERT_TRUE(fileExists(desktop.report)) << "the press returned before the application ended";
        auto seen = readReport(desktop.report);
        EXPECT_EQ(seen["argc"], "2");  // no preset and no LUT name yet
        EXPECT_EQ(seen["image.imageReady"], "1");
        EXPECT_EQ(seen["image.presetBusy"], "0");
        EXPECT_EQ(seen["image.bytesPerPixel"], "4");
        EXPECT_EQ(seen["image.frameWidth"], "6");
        EXPECT_EQ(seen["image.frameHeight"], "4");
        // The first pixel sent is the bottom row's first: (5, 157, 200, 255).
        EXPECT_EQ(seen["image.pixels"].substr(0, 8), "059dc8ff");
        EXPECT_EQ(host->value(standin::kUpdateParam), (update + 1) % 100);
        EXPECT_EQ(recordInt(lutRecord(), 8), 0);     // lutReady
        EXPECT_EQ(recordInt(imageRecord(), 16), 0);  // presetSaved
        EXPECT_EQ(flatName(), "Kolvane Teal");

        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        expectRedInverted();

        // The second press hands the application its preset back as a file.
        std::filesystem::remove(desktop.report);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_TRUE(fileExists(desktop.report));
        seen = readReport(desktop.report);
        EXPECT_EQ(seen["arg2"], tmp / "LutPresetSave.kvp");
        EXPECT_EQ(seen["argumentFile"], "5052455345542d31");  // "PRESET-1"
    });
}

TEST_P(BridgeRoundTrip, NonModalTakesTheLutAtTheNextRender) {
    inOwnProcess([&] {
        load(GetParam());
        desktop.useApplication("0");
        ScopedEnv name("FAKE_KOLVANE_LUT_NAME", "Night Drive");
        ScopedEnv linger("FAKE_KOLVANE_LINGER_MS", "300");  // still running when the press returns
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_TRUE(waitForFile(desktop.report));
        EXPECT_EQ(recordInt(lutRecord(), 8), 1);  // waiting for the render

        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        expectRedInverted();
        EXPECT_EQ(recordInt(lutRecord(), 8), 0);
        std::vector<unsigned char> flat;
        host->getFlattenedSequenceData(&flat);
        const std::string tail(flat.end() - 19, flat.end());
        EXPECT_EQ(tail, "Kolvane Night Drive");
    });
}

INSTANTIATE_TEST_SUITE_P(Hosts, BridgeRoundTrip, ::testing::Values(HostApp::AfterEffects, HostApp::Premiere),
                         [](const ::testing::TestParamInfo<HostApp>& info) {
                             return std::string(standin::appName(info.param));
                         });

TEST_F(BridgeHostTest, ALutForAnotherInstanceIsLeftWaiting) {
    inOwnProcess([&] {
        load();
        desktop.useApplication("0");
        ScopedEnv other("FAKE_KOLVANE_INSTANCE", "4242");
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_TRUE(waitForFile(desktop.report));
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        EXPECT_TRUE(output.samePixels(input));
        EXPECT_EQ(recordInt(lutRecord(), 8), 1);
        EXPECT_EQ(recordInt(lutRecord(), 4), 4242);
    });
}

TEST_F(BridgeHostTest, ASixteenBitFrameArrivesWidened) {
    inOwnProcess([&] {
        load(HostApp::Premiere);
        desktop.useApplication("1");
        World deep(1, 1, Depth::Sixteen);
        deep.setPixel16(0, 0, PF_Pixel16{32768, 16384, 1, 0});
        World deepOut(1, 1, Depth::Sixteen);
        ASSERT_EQ(host->render(deep, deepOut), PF_Err_NONE);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_TRUE(fileExists(desktop.report));
        auto seen = readReport(desktop.report);
        EXPECT_EQ(seen["image.bytesPerPixel"], "8");
        EXPECT_EQ(seen["image.pixels"], "ff7f01000000ffff");  // 32767, 1, 0, 65535 little-endian
    });
}

TEST_F(BridgeHostTest, ASavedProjectKeepsTheApplicationsLutAndPreset) {
    inOwnProcess([&] {
        load();
        desktop.useApplication("1");
        ScopedEnv preset("FAKE_KOLVANE_PRESET", "KEEP-ME");
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        const std::string project = desktop.work / "project.bin";
        ASSERT_EQ(host->saveProject(project), PF_Err_NONE);
        host.reset();

        host = std::make_unique<Host>(module, HostApp::AfterEffects);
        ASSERT_EQ(host->openProject(project), PF_Err_NONE);
        host->setRenderChoice(2);
        host->setBlend(255);
        ASSERT_EQ(host->render(input, output), PF_Err_NONE);
        expectRedInverted();
        EXPECT_EQ(flatName(), "Kolvane Teal");

        std::filesystem::remove(desktop.report);
        ASSERT_EQ(host->pressButton("Open Kolvane"), PF_Err_NONE);
        ASSERT_TRUE(fileExists(desktop.report));
        EXPECT_EQ(readReport(desktop.report)["argumentFile"], "4b4545502d4d45");  // "KEEP-ME"
    });
}
