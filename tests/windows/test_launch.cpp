// Starting the desktop application: the registry checks and their messages, the running check on
// real processes, the parameter text as the started application receives it, and modal waiting.
// The stand-in application (fake_kolvane.exe) reports its arguments to FAKE_KOLVANE_REPORT.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "bridge/launch.h"
#include "platform/windows/launch.h"
#include "platform/windows/text_conversion.h"
#include "tests/windows/windows_test_support.h"

namespace {

const char* const kPreferencesMissing =
    "Kolvane preferences not found. Please install Kolvane and run it before using this function.";
const char* const kAlreadyRunning = "Kolvane is already running! Please close it and try again";
const char* const kVersionTooOld =
    "Kolvane version 1.50 or higher is required for the OFX Plug-in. Please update Kolvane.";
std::string executableMissing(const std::string& program) {
    return "Kolvane executable not found. Please install Kolvane and run it before using this function.\n"
           "Expected location: " + program;
}

void setEnvironment(const char* name, const std::string& value) {
    _putenv_s(name, value.c_str());
    SetEnvironmentVariableW(utf8ToWide(name).c_str(), value.empty() ? nullptr : utf8ToWide(value).c_str());
}

// The application's report, lines "key=value" (written in text mode: CR LF), with LF line ends.
std::string reportText(const std::string& path) {
    std::string text = wintest::readFile(path);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The report once the application has written it, or "".
std::string waitForReport(const std::string& path, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (wintest::fileExists(path)) return reportText(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
}

class Launch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CopyFileW(utf8ToWide(wintest::programFolder() + "\\fake_kolvane.exe").c_str(),
                              utf8ToWide(program).c_str(), FALSE));
        setEnvironment("FAKE_KOLVANE_REPORT", report);
        setEnvironment("FAKE_KOLVANE_LINGER_MS", "");
    }
    void TearDown() override {
        setEnvironment("FAKE_KOLVANE_REPORT", "");
        setEnvironment("FAKE_KOLVANE_LINGER_MS", "");
    }
    void installed(const std::string& version) {
        wintest::setText("ProgramPath", program);
        if (!version.empty()) wintest::setText("Version", version);
    }
    std::vector<std::string> shownTexts() const {
        std::vector<std::string> texts;
        for (const wintest::Box& box : boxes.boxes()) {
            EXPECT_EQ(box.title, "Error");
            texts.push_back(box.text);
        }
        return texts;
    }

    wintest::CleanApplicationKey key;
    wintest::Records records;  // the application maps them
    wintest::RecordedBoxes boxes;
    wintest::ScratchFolder folder{"launch"};
    std::string program = folder / "Kolvane.exe";
    std::string report = folder / "report.txt";
};

TEST_F(Launch, EachRefusalShowsItsMessageAndTheFirstFailingCheckWins) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string expected;
    };
    const std::string missingProgram = "C:\\nowhere\\Kolvane.exe";
    const Case cases[] = {
        {"no ProgramPath, no Version", [] {}, kPreferencesMissing},
        {"executable missing, no Version",
         [&] { wintest::setText("ProgramPath", missingProgram); }, executableMissing(missingProgram)},
        {"Version missing", [this] { installed(""); }, kVersionTooOld},
        {"Version 1.49", [this] { installed("1.49"); }, kVersionTooOld},
        {"Version not a number", [this] { installed("new"); }, kVersionTooOld},
    };
    for (const Case& c : cases) {
        wintest::CleanApplicationKey fresh;
        const size_t shown = boxes.boxes().size();
        c.prepare();
        startKolvane("C:\\LUTs\\a.cube", true);
        ASSERT_EQ(boxes.boxes().size(), shown + 1) << c.name;
        EXPECT_EQ(boxes.boxes().back().title, "Error") << c.name;
        EXPECT_EQ(boxes.boxes().back().text, c.expected) << c.name;
        EXPECT_FALSE(wintest::fileExists(report)) << c.name << ": the application must not start";
    }
}

TEST_F(Launch, VersionGate) {
    for (const char* refused : {"1.49", "text", ""}) {
        wintest::CleanApplicationKey fresh;
        if (*refused) wintest::setText("Version", refused);
        EXPECT_FALSE(checkDesktopAppVersion()) << refused;
    }
    wintest::setText("Version", "1.5");
    EXPECT_TRUE(checkDesktopAppVersion());
    wintest::setText("Version", "2.0.1");
    EXPECT_TRUE(checkDesktopAppVersion());
    EXPECT_EQ(shownTexts(), (std::vector<std::string>(3, kVersionTooOld)));
}

TEST_F(Launch, ParameterText) {
    EXPECT_EQ(pluginParameters(""), "-plugin ");
    EXPECT_EQ(pluginParameters("C:\\My LUTs\\Film look.cube"), "-plugin \"C:\\My LUTs\\Film look.cube\"");
    EXPECT_EQ(pluginParameters("say \"hi\""), "-plugin \"say \\\"hi\\\"\"");
    EXPECT_EQ(pluginParameters("C:\\LUTs\\"), "-plugin \"C:\\LUTs\\\\\"");
}

TEST_F(Launch, EveryArgumentArrivesWholeAndModalWaitsForTheExit) {
    installed("1.5");
    setEnvironment("FAKE_KOLVANE_LINGER_MS", "400");
    const std::string arguments[] = {
        "C:\\My LUTs\\Film look.cube",  // blanks
        "say \"hi\" & echo",            // quotes and a shell character
        "C:\\LUTs\\",                   // a trailing backslash
        "a\\\\\"b",                     // backslashes before a quote
        "Kolvane Teal",
        "%TEMP% stays",                 // no variable is substituted in the parameters
    };
    for (const std::string& argument : arguments) {
        DeleteFileW(utf8ToWide(report).c_str());
        const auto start = std::chrono::steady_clock::now();
        startKolvane(argument, true);
        const auto waited = std::chrono::steady_clock::now() - start;
        // Modal: the call returns only after the application wrote its report and lingered.
        ASSERT_TRUE(wintest::fileExists(report)) << argument;
        EXPECT_GE(waited, std::chrono::milliseconds(400)) << argument;
        const std::string lines = reportText(report);
        EXPECT_NE(lines.find("argc=3\narg1=-plugin\narg2=" + argument + "\n"), std::string::npos)
            << argument << "\n" << lines;
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(Launch, EmptyArgumentGivesOnlyThePluginSwitch) {
    installed("1.5");
    startKolvane("", true);
    EXPECT_NE(reportText(report).find("argc=2\narg1=-plugin\n"), std::string::npos);
}

TEST_F(Launch, RunningApplicationIsFoundByExactAndLowerCaseName) {
    // A copy of the application named in lower case, running until the test ends it.
    const std::string running = folder / "app.exe";
    ASSERT_TRUE(CopyFileW(utf8ToWide(program).c_str(), utf8ToWide(running).c_str(), FALSE));
    const std::string runningReport = folder / "running.txt";
    setEnvironment("FAKE_KOLVANE_REPORT", runningReport);
    setEnvironment("FAKE_KOLVANE_LINGER_MS", "30000");
    HANDLE process = wintest::startProcess(running, "-plugin");
    ASSERT_NE(process, nullptr);
    ASSERT_NE(waitForReport(runningReport, 20000), "") << "the running copy did not start";

    EXPECT_EQ(findProcessByName("app.exe"), GetProcessId(process));
    EXPECT_EQ(findProcessByName("App.exe"), 0u);  // the lookup itself is exact
    EXPECT_EQ(findProcessByName("no-such-program.exe"), 0u);

    // Not waiting: refused, whatever folder the registry names.
    wintest::setText("ProgramPath", "C:\\Program Files\\App\\App.exe");
    wintest::setText("Version", "1.5");
    startKolvane("C:\\LUTs\\a.cube", false);
    EXPECT_EQ(shownTexts(), (std::vector<std::string>{kAlreadyRunning}));

    // Waiting: a further copy starts and the call returns when that copy has exited.
    wintest::setText("ProgramPath", folder / "App.exe");
    setEnvironment("FAKE_KOLVANE_REPORT", report);
    setEnvironment("FAKE_KOLVANE_LINGER_MS", "300");
    startKolvane("second", true);
    EXPECT_NE(reportText(report).find("arg2=second\n"), std::string::npos);
    EXPECT_EQ(WaitForSingleObject(process, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the first copy still runs";

    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
    EXPECT_EQ(findProcessByName("app.exe"), 0u);
}

TEST(ModalMode, NotWaitingWhenTheValueIsMissing) {
    wintest::CleanApplicationKey key;
    EXPECT_FALSE(isModalMode());
}

}  // namespace
