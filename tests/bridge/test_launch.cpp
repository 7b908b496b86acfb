// Starting the desktop application: the checks before, the command line, waiting or not.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

#include "bridge/launch.h"
#include "tests/bridge/unit_support.h"

using namespace bridge_test;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    UnitRecords records;  // the stand-in application needs the records of its TMPDIR
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().c_str()};
    Preferences prefs{home};
    TempDir work;
    std::string report = work / "report.txt";
    ScopedEnv reportEnv{"FAKE_KOLVANE_REPORT", report.c_str()};
    BoxRecorder boxes;

    void useApplication(const std::string& program, const std::string& modal = "1") {
        prefs.write(preferencesWith({{"ProgramPath", program}, {"ModalPluginMode", modal}}));
    }
};

// No child of this process is left, running or ended.
bool noChildren() {
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace

TEST_F(LaunchTest, ModalStartWaitsForTheApplicationWithPluginAndTheArgument) {
    useApplication(fakeApplicationPath());
    startKolvane("/tmp/LutPresetSave.kvp", true);
    ASSERT_TRUE(fileExists(report)) << "the call returned before the application ended";
    auto seen = readReport(report);
    EXPECT_EQ(seen["argc"], "3");
    EXPECT_EQ(seen["arg1"], "-plugin");
    EXPECT_EQ(seen["arg2"], "/tmp/LutPresetSave.kvp");
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(noChildren());
}

TEST_F(LaunchTest, AnEmptyArgumentIsLeftOut) {
    useApplication(fakeApplicationPath());
    startKolvane("", true);
    ASSERT_TRUE(fileExists(report));
    auto seen = readReport(report);
    EXPECT_EQ(seen["argc"], "2");
    EXPECT_EQ(seen.count("arg2"), 0u);
}

TEST_F(LaunchTest, ShellCharactersInTheArgumentReachTheApplicationAsOneArgument) {
    useApplication(fakeApplicationPath());
    const std::string marker = work / "INJECTED";
    const std::string argument = "/Volumes/My LUTs/it's \"a\" look; touch " + marker + " & $(touch " + marker +
                                 ") `touch " + marker + "` | cat > x (1).cube";
    startKolvane(argument, true);
    ASSERT_TRUE(fileExists(report));
    auto seen = readReport(report);
    EXPECT_EQ(seen["argc"], "3");
    EXPECT_EQ(seen["arg2"], argument);
    EXPECT_FALSE(fileExists(marker));
}

TEST_F(LaunchTest, AProgramPathWithBlanksIsStarted) {
    std::filesystem::create_directories(work / "Kolvane App");
    const std::string program = work / "Kolvane App/Kolvane Desktop";
    std::filesystem::create_symlink(fakeApplicationPath(), program);
    useApplication(program);
    startKolvane("Film look.cube", true);
    ASSERT_TRUE(fileExists(report));
    EXPECT_EQ(readReport(report)["arg2"], "Film look.cube");
}

TEST_F(LaunchTest, NonModalStartReturnsAndLeavesNoZombie) {
    useApplication(fakeApplicationPath(), "0");
    ScopedEnv linger("FAKE_KOLVANE_LINGER_MS", "200");
    startKolvane("look.cube", false);
    EXPECT_TRUE(noChildren());  // the application is not a child of the host
    ASSERT_TRUE(waitForFile(report));
    EXPECT_EQ(readReport(report)["arg2"], "look.cube");
}

TEST_F(LaunchTest, MissingPreferencesFileShowsItsPathAndStartsNothing) {
    std::filesystem::remove_all(prefs.folder);
    startKolvane("look.cube", true);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text,
              "Failed to open Kolvane preferences file. Please check that path is accessible and permissions "
              "are granted:\n" + home.path() + "/.config/KolvaneMac/reg.xml");
    EXPECT_FALSE(fileExists(report));
}

TEST_F(LaunchTest, MissingProgramPathNamesTheArgument) {
    prefs.write(preferencesWith({{"ModalPluginMode", "1"}}));
    startKolvane("/tmp/x/LutPresetSave.kvp", true);
    startKolvane("", true);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    const std::string lead =
        "Kolvane preferences not found. Please install Kolvane and run it before using this function. \n\nFile ";
    EXPECT_EQ(boxes.boxes()[0].title, "Error");
    EXPECT_EQ(boxes.boxes()[0].text, lead + "/tmp/x/LutPresetSave.kvp not found");
    EXPECT_EQ(boxes.boxes()[1].text, lead + " not found");
    EXPECT_EQ(boxes.boxes()[1].style, 2);  // critical
    EXPECT_FALSE(fileExists(report));
}

TEST_F(LaunchTest, AProgramThatDoesNotExistShowsNothing) {
    useApplication(work / "no-such-program");
    startKolvane("look.cube", true);
    startKolvane("look.cube", false);
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_TRUE(noChildren());
}

struct ModalCase {
    const char* what;
    const char* value;  // null: no ModalPluginMode line
    bool modal;
};

class ModalMode : public LaunchTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(ModalMode, FollowsModalPluginMode) {
    if (GetParam().value) {
        prefs.write(preferencesWith({{"ModalPluginMode", GetParam().value}}));
    } else {
        prefs.write(preferencesWith({}));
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
