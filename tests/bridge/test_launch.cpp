// Starting the desktop application: the checks before, the command line, waiting or not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "bridge/launch.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    UnitRecords records;  // the stand-in application needs the records of its TMPDIR
    FakeApplicationSetup desktop;
    BoxRecorder boxes;
};

// No child of this process is left, running or ended.
bool noChildren() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

TEST_F(LaunchTest, ModalStartWaitsForTheApplicationWithPluginAndTheArgument) {
    desktop.useApplication("1");
    startKolvane("/tmp/LutPresetSave.kvp", true);
    ASSERT_TRUE(fileExists(desktop.report)) << "the call returned before the application ended";
    auto seen = readReport(desktop.report);
    EXPECT_EQ(seen["argc"], "3");
    EXPECT_EQ(seen["arg1"], "-plugin");
    EXPECT_EQ(seen["arg2"], "/tmp/LutPresetSave.kvp");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(noChildren());
}

TEST_F(LaunchTest, AnEmptyArgumentIsLeftOut) {
    desktop.useApplication("1");
    startKolvane("", true);
    ASSERT_TRUE(fileExists(desktop.report));
    auto seen = readReport(desktop.report);
    EXPECT_EQ(seen["argc"], "2");
    EXPECT_EQ(seen.count("arg2"), 0u);
}

TEST_F(LaunchTest, ShellCharactersInTheArgumentReachTheApplicationAsOneArgument) {
    desktop.useApplication("1");
    const std::string marker = desktop.work / "INJECTED";
    const std::string argument = "/Volumes/My LUTs/it's \"a\" look; touch " + marker + " & $(touch " + marker +
                                 ") `touch " + marker + "` | cat > x (1).cube";
    startKolvane(argument, true);
    ASSERT_TRUE(fileExists(desktop.report));
    auto seen = readReport(desktop.report);
    EXPECT_EQ(seen["argc"], "3");
    EXPECT_EQ(seen["arg2"], argument);
    EXPECT_FALSE(fileExists(marker));
}

TEST_F(LaunchTest, AProgramPathWithBlanksIsStarted) {
    std::filesystem::create_directories(desktop.work / "Kolvane App");
    const std::string program = desktop.work / "Kolvane App/Kolvane Desktop";
    std::filesystem::create_symlink(fakeApplicationPath(), program);
    desktop.useApplication("1", program);
    startKolvane("Film look.cube", true);
    ASSERT_TRUE(fileExists(desktop.report));
    EXPECT_EQ(readReport(desktop.report)["arg2"], "Film look.cube");
}

TEST_F(LaunchTest, NonModalStartReturnsAndLeavesNoZombie) {
    desktop.useApplication("0");
    ScopedEnv linger("FAKE_KOLVANE_LINGER_MS", "200");
    startKolvane("look.cube", false);
    EXPECT_TRUE(noChildren());  // the application is not a child of the host
    ASSERT_TRUE(waitForFile(desktop.report));
    EXPECT_EQ(readReport(desktop.report)["arg2"], "look.cube");
}

TEST_F(LaunchTest, MissingPreferencesFileShowsItsPathAndStartsNothing) {
    std::filesystem::remove_all(desktop.prefs.folder);
    startKolvane("look.cube", true);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text,
              "Failed to open Kolvane preferences file. Please check that path is accessible and permissions "
              "are granted:\n" + desktop.home.path() + "/.config/KolvaneMac/reg.xml");
    EXPECT_FALSE(fileExists(desktop.report));
}

TEST_F(LaunchTest, MissingProgramPathNamesTheArgument) {
    desktop.prefs.write(preferencesWith({{"ModalPluginMode", "1"}}));
    startKolvane("/tmp/x/LutPresetSave.kvp", true);
    startKolvane("", true);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    const std::string lead =
        "Kolvane preferences not found. Please install Kolvane and run it before using this function. \n\nFile ";
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text, lead + "/tmp/x/LutPresetSave.kvp not found");
    EXPECT_EQ(boxes.boxes()[1].text, lead + " not found");
    EXPECT_EQ(boxes.boxes()[1].style, 2);  // critical
    EXPECT_FALSE(fileExists(desktop.report));
}

// A ProgramPath that cannot be started, in both modes: the message names it, nothing runs.
struct UnstartableCase {
    const char* what;
    void (*prepare)(const std::string& program);
};
static void PrintTo(const UnstartableCase& c, std::ostream* os) { *os << c.what; }

class LaunchUnstartable : public LaunchTest, public ::testing::WithParamInterface<UnstartableCase> {};

TEST_P(LaunchUnstartable, ShowsTheExpectedLocation) {
    const std::string program = desktop.work / "Kolvane App";
    GetParam().prepare(program);
    desktop.useApplication("1", program);
    startKolvane("look.cube", true);
    startKolvane("look.cube", false);
    const std::string text =
        "Kolvane executable not found. Please install Kolvane and run it before using this function.\n"
        "Expected location: " + program;
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const Box& box : boxes.boxes()) {
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, text);
    }
    EXPECT_TRUE(noChildren());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchUnstartable,
    ::testing::Values(UnstartableCase{"Missing", [](const std::string&) {}},
                      UnstartableCase{"NotExecutable",
                                      [](const std::string& program) {
                                          writeFile(program, "#!/bin/sh\n");
                                          ASSERT_EQ(::chmod(program.c_str(), 0644), 0);
                                      }},
                      UnstartableCase{"Folder",
                                      [](const std::string& program) {
                                          std::filesystem::create_directory(program);
                                      }}),
    [](const ::testing::TestParamInfo<UnstartableCase>& info) { return std::string(info.param.what); });

// "Open Kolvane" reads the preferences twice (modal mode, then ProgramPath): a FIFO at their name
// must not block it. Run in a child process that an alarm ends.
TEST_F(LaunchTest, AFifoAtThePreferencesNameDoesNotBlockTheStart) {
    ASSERT_EQ(::mkfifo(desktop.prefs.file.c_str(), 0600), 0);
    const int status = runInChild([] {
        ::alarm(10);
        BoxRecorder childBoxes;
        startKolvane("look.cube", isModalMode());
        if (childBoxes.boxes().size() != 1) return 1;
        if (childBoxes.boxes()[0].text.rfind("Kolvane preferences not found.", 0) != 0) return 2;
        return 0;
    });
    ASSERT_FALSE(WIFSIGNALED(status)) << "blocked on the FIFO until signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fileExists(desktop.report));
}

struct ModalCase {
    const char* what;
    const char* value;  // null: no ModalPluginMode line
    bool modal;
};
static void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.what; }

class ModalMode : public LaunchTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalMode, FollowsModalPluginMode) {
    if (GetParam().value) {
        desktop.prefs.write(preferencesWith({{"ModalPluginMode", GetParam().value}}));
    } else {
        desktop.prefs.write(preferencesWith({}));
    }
    EXPECT_EQ(isModalMode(), GetParam().modal);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalMode,
                         ::testing::Values(ModalCase{"One", "1", true}, ModalCase{"Zero", "0", false},
                                           ModalCase{"BlankBeforeOne", " 1", false},
                                           ModalCase{"Word", "yes", false}, ModalCase{"Empty", "", true},
                                           ModalCase{"Missing", nullptr, true}),
                         [](const ::testing::TestParamInfo<ModalCase>& info) { return std::string(info.param.what); });

TEST(ModalModeWithoutFile, Waits) {
    TempDir home;
    ScopedEnv homeEnv("HOME", home.path().c_str());
    EXPECT_TRUE(isModalMode());
}

TEST(PathAccess, ReadableExistingPathsOnly) {
    TempDir dir;
    writeFile(dir / "present", "x");
    EXPECT_TRUE(isPathAccessible((dir / "present").c_str(), AccessRead));
    EXPECT_FALSE(isPathAccessible((dir / "absent").c_str(), AccessRead));
    // An existing file whose name is not valid UTF-8 does not count.
    const std::string invalid = dir / "bad\xff\xfe";
    writeFile(invalid, "x");
    ASSERT_TRUE(fileExists(invalid));
    EXPECT_FALSE(isPathAccessibleFunc(invalid.c_str(), AccessRead));
    writeFile(dir / "caf\xc3\xa9", "x");
    EXPECT_TRUE(isPathAccessibleFunc((dir / "caf\xc3\xa9").c_str(), AccessRead));
}
