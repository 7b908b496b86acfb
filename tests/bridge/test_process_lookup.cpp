// Finding the running desktop application by its process name, with real processes of that name.
// These tests start a process named like the application, so they run alone (RUN_SERIAL): any
// other test starting the application would find it running.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "bridge/launch.h"
#include "bridge/shared_records.h"
#include "tests/bridge/unit_support.h"

extern char** environ;

using namespace bridge_test;

namespace {

// A process whose short command name is `name`: a long sleep started through a link of that name.
class NamedProcess {
public:
    NamedProcess(const TempDir& dir, const std::string& name) {
        const std::string link = dir / name;
        std::filesystem::create_symlink("/bin/sleep", link);
        char* argv[] = {const_cast<char*>(link.c_str()), const_cast<char*>("600"), nullptr};
        started_ = ::posix_spawn(&pid_, link.c_str(), nullptr, nullptr, argv, environ) == 0;
        // The spawn returns while the new program is still being set up: wait until the process
        // carries its new name.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (started_ && commandName() != name.substr(0, 15) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~NamedProcess() {
        if (!started_) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    bool started() const { return started_; }
    std::string commandName() const {
        std::ifstream comm("/proc/" + std::to_string(pid_) + "/comm");
        std::string line;
        std::getline(comm, line);
        return line;
    }

private:
    pid_t pid_ = 0;
    bool started_ = false;
};

}  // namespace

TEST(FindPids, FindsAProcessOfExactlyThatName) {
    TempDir dir;
    EXPECT_FALSE(find_pids("KolvaneMac"));
    {
        NamedProcess app(dir, "KolvaneMac");
        ASSERT_TRUE(app.started());
        ASSERT_EQ(app.commandName(), "KolvaneMac");
        EXPECT_TRUE(find_pids("KolvaneMac"));
        EXPECT_FALSE(find_pids("KolvaneMa"));   // a prefix of the name
        EXPECT_FALSE(find_pids("kolvanemac"));  // other letter case
        EXPECT_FALSE(find_pids(""));
    }
    EXPECT_FALSE(find_pids("KolvaneMac"));
}

TEST(FindPids, ALongerNameDoesNotCount) {
    TempDir dir;
    NamedProcess other(dir, "KolvaneMacX");
    ASSERT_TRUE(other.started());
    ASSERT_EQ(other.commandName(), "KolvaneMacX");
    EXPECT_TRUE(find_pids("KolvaneMacX"));
    EXPECT_FALSE(find_pids("KolvaneMac"));
}

TEST(FindPids, ARunningApplicationMakesTheStartReturnAtOnce) {
    UnitRecords records;
    FakeApplicationSetup desktop;
    desktop.useApplication("1");
    BoxRecorder boxes;

    NamedProcess app(desktop.work, "KolvaneMac");
    ASSERT_TRUE(app.started());
    ASSERT_EQ(app.commandName(), "KolvaneMac");
    startKolvane("look.cube", true);
    EXPECT_FALSE(fileExists(desktop.report));
    EXPECT_TRUE(boxes.boxes().empty());
}

// The application takes no lock on the records: while it runs, a loading plug-in leaves them as
// they are; once it is gone, the next load empties them.
TEST(FindPids, RecordsAreNotEmptiedWhileTheApplicationRuns) {
    TempDir dir;
    ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
    std::string stale(sizeof(LutMapping), '\0');
    stale[4] = 42;  // instanceId
    writeFile(dir / "$LutShared$", stale);
    {
        NamedProcess app(dir, "KolvaneMac");
        ASSERT_TRUE(app.started());
        ASSERT_EQ(app.commandName(), "KolvaneMac");
        MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
        ASSERT_TRUE(lut.is_open());
        EXPECT_EQ(lut.data()->instanceId, 42);
    }
    MemoryMappingFile<LutMapping> lut(kLutMappingName, sizeof(LutMapping), true, true);
    ASSERT_TRUE(lut.is_open());
    EXPECT_EQ(lut.data()->instanceId, 0);
}
