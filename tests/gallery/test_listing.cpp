// The local folder listings (the grid's and the step's), and the link opener (a stand-in opener
// on PATH records what it was given).
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gallery/web_link.h"
#include "platform/lut_folders.h"
#include "tests/support/temp_dir.h"

// Failures show an entry as its name and kind.
void PrintTo(const LutFolderEntry& entry, std::ostream* out) {
    *out << (entry.isFolder ? "folder " : "lut ") << entry.name;
}

namespace {

class ScratchFolder {
public:
    const std::string& path() const { return dir_.path(); }
    void folder(const std::string& name) const { ::mkdir((dir_ / name).c_str(), 0700); }
    void file(const std::string& name, const std::string& text = "") const { std::ofstream(dir_ / name) << text; }

private:
    testsupport::TempDir dir_{"kolvane-gallery"};
};

// The names in the order the system enumerates them (the listings keep that order).
std::vector<std::string> enumeration(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* e = ::readdir(dir)) names.push_back(e->d_name);
    ::closedir(dir);
    return names;
}

// What each listing makes of one entry.
enum class Shown { Nothing, Folder, Lut };

struct EntryCase {
    const char* name;
    const char* what;  // how the test makes it
    Shown shown;       // in the window's listing; the step lists exactly the LUTs
};

// An entry is listed by what it is, links followed: folders whatever their name, LUTs only as
// regular files ending in ".cube" or ".3dl" (letter case significant); nothing else, and each once.
const EntryCase kEntries[] = {
    {"Film", "folder", Shown::Folder},
    {"x.cube", "folder", Shown::Folder},
    {"pack.cube.d", "folder", Shown::Folder},
    {"look.cube", "file", Shown::Lut},
    {"look.3dl", "file", Shown::Lut},
    {"x.cube.txt", "file", Shown::Nothing},
    {"look.cube.bak", "file", Shown::Nothing},
    {"LOOK.CUBE", "file", Shown::Nothing},
    {"notes.txt", "file", Shown::Nothing},
    {".hidden.cube", "file", Shown::Nothing},
    {".git", "folder", Shown::Nothing},
    {"to-file.cube", "link to look.cube", Shown::Lut},
    {"to-file", "link to look.cube", Shown::Nothing},
    {"to-folder", "link to Film", Shown::Folder},
    {"to-folder.cube", "link to Film", Shown::Folder},
    {"loop.cube", "link to loop.cube", Shown::Nothing},
    {"ring-a.cube", "link to ring-b.cube", Shown::Nothing},
    {"ring-b.cube", "link to ring-a.cube", Shown::Nothing},
    {"gone.cube", "link to missing.cube", Shown::Nothing},
    {"pipe.cube", "fifo", Shown::Nothing},  // opening it would wait for a writer
    {"locked.cube", "unreadable file", Shown::Nothing},
    {"Locked", "unreadable folder", Shown::Nothing},
};

void make(const std::string& folder, const EntryCase& entry) {
    const std::string path = folder + "/" + entry.name;
    const std::string what = entry.what;
    if (what == "folder") ::mkdir(path.c_str(), 0755);
    else if (what == "file") std::ofstream(path) << "LUT_3D_SIZE 2\n";
    else if (what.rfind("link to ", 0) == 0) ASSERT_EQ(::symlink(what.substr(8).c_str(), path.c_str()), 0) << path;
    else if (what == "fifo") ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    else if (what == "unreadable folder") ::mkdir(path.c_str(), 0);
    else if (what == "unreadable file") {
        std::ofstream(path) << "LUT_3D_SIZE 2\n";
        ::chmod(path.c_str(), 0);
    }
}

// Both listings of folder as lines "folder NAME", "lut NAME" (window) and "step NAME", made by a
// process that is not root: root reads every file, and the unreadable entries must be unreadable.
std::vector<std::string> listingsAsAUser(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string out;
        for (const LutFolderEntry& e : findFiltersAndFolders(folder))
            out += (e.isFolder ? "folder " : "lut ") + e.name + "\n";
        for (const std::string& name : findFilters(folder)) out += "step " + name + "\n";
        const ssize_t written = ::write(fds[1], out.data(), out.size());
        ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the listing process failed";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(FolderListing, EntriesAreListedByWhatTheyAreInBothListings) {
    ScratchFolder f;
    ::chmod(f.path().c_str(), 0755);  // the listing process is not the folder's owner
    for (const EntryCase& entry : kEntries) make(f.path(), entry);

    std::vector<std::string> lines = listingsAsAUser(f.path());
    std::vector<std::string> expected;
    for (const EntryCase& entry : kEntries) {
        if (entry.shown == Shown::Folder) expected.push_back(std::string("folder ") + entry.name);
        if (entry.shown == Shown::Lut) {
            expected.push_back(std::string("lut ") + entry.name);
            expected.push_back(std::string("step ") + entry.name);
        }
    }
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    ::chmod((f.path() + "/Locked").c_str(), 0700);  // so the folder can be removed
}

// The grid's order: the sub-folders in reverse enumeration order, then the LUT files in
// enumeration order; the step's: the LUT files in enumeration order.
TEST(FolderListing, FoldersReversedThenLutFilesInEnumerationOrder) {
    ScratchFolder f;
    for (const char* name : {"A", "B", "C", "b.cube"}) f.folder(name);
    for (const char* name : {"x.cube", "y.3dl", "z.cube", "notes.txt"}) f.file(name);

    std::vector<LutFolderEntry> folders, luts;
    std::vector<std::string> steps;
    for (const std::string& name : enumeration(f.path())) {
        if (name[0] == '.') continue;
        if (name.size() == 1 || name == "b.cube") folders.insert(folders.begin(), {name, true});
        if (name == "x.cube" || name == "y.3dl" || name == "z.cube") luts.push_back({name, false}), steps.push_back(name);
    }
    std::vector<LutFolderEntry> expected = folders;
    expected.insert(expected.end(), luts.begin(), luts.end());
    EXPECT_EQ(findFiltersAndFolders(f.path()), expected);
    EXPECT_EQ(findFilters(f.path()), steps);
}

TEST(FolderListing, MissingOrEmptyFolderListsNothing) {
    for (const std::string folder : {"/nonexistent/kolvane/folder", ""}) {
        EXPECT_TRUE(findFiltersAndFolders(folder).empty());
        EXPECT_TRUE(findFilters(folder).empty());
    }
    ScratchFolder f;
    EXPECT_TRUE(findFiltersAndFolders(f.path()).empty());
    EXPECT_TRUE(findFilters(f.path()).empty());
}

// PATH points at a folder whose "xdg-open" writes its argument count and arguments to a file.
class LinkOpener : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PATH");
        oldPath_ = old ? old : "";
        record_ = bin_.path() + "/record.txt";
        bin_.file("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record_ + ".part'\nmv '" + record_ +
                                  ".part' '" + record_ + "'\nsleep 1\n");
        ::chmod((bin_.path() + "/xdg-open").c_str(), 0700);
        ::setenv("PATH", (bin_.path() + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override { ::setenv("PATH", oldPath_.c_str(), 1); }

    std::string waitForRecord() const {
        for (int i = 0; i < 500; ++i) {
            std::ifstream in(record_);
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return "";
    }

    ScratchFolder bin_;
    std::string record_;
    std::string oldPath_;
};

TEST_F(LinkOpener, AddressReachesTheOpenerAsOneArgumentWithoutWaitingOrZombie) {
    const std::string address = "http://shop.example/a b?x=1&y=2|z;$(touch /tmp/kolvane-never)`id`";
    const auto before = std::chrono::steady_clock::now();
    openWebAddress(address);
    // The opener sleeps after recording: the call must not have waited for it.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_EQ(waitForRecord(), "1\n" + address + "\n");
    EXPECT_NE(::access("/tmp/kolvane-never", F_OK), 0);
    // No child of ours is left behind, running or as a zombie.
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(LinkOpener, MissingOpenerIsHarmless) {
    ::setenv("PATH", "/nonexistent", 1);
    openWebAddress("http://x");
    int status = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
}

}  // namespace
