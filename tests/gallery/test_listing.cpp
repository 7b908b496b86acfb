// The local folder listing of the grid, and the link opener (a stand-in opener on PATH records
// what it was given).
#include <dirent.h>
#include <errno.h>
#include <sys/stat.h>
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

#include "gallery/folder_listing.h"
#include "gallery/web_link.h"

namespace {

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/kolvane-gallery-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~ScratchFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    void folder(const std::string& name) const { ::mkdir((path_ + "/" + name).c_str(), 0700); }
    void file(const std::string& name, const std::string& text = "") const {
        std::ofstream(path_ + "/" + name) << text;
    }

private:
    std::string path_;
};

// The names in the order the system enumerates them (the listing keeps that order).
std::vector<std::string> enumeration(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (const dirent* e = ::readdir(dir)) names.push_back(e->d_name);
    ::closedir(dir);
    return names;
}

TEST(FolderListing, FoldersReversedThenLutFilesInEnumerationOrder) {
    ScratchFolder f;
    for (const char* name : {"A", "B", "C", "b.cube"}) f.folder(name);
    for (const char* name : {"x.cube", "y.3dl", "z.cube", "a.cube.txt", "X.CUBE", "notes.txt", ".hidden.cube"})
        f.file(name);
    f.folder(".git");

    std::vector<std::string> folders, files;
    for (const std::string& name : enumeration(f.path())) {
        if (name[0] == '.') continue;
        struct stat info {};
        ::stat((f.path() + "/" + name).c_str(), &info);
        if (S_ISDIR(info.st_mode)) folders.insert(folders.begin(), name);
        if (name == "x.cube" || name == "y.3dl" || name == "z.cube" || name == "a.cube.txt" || name == "b.cube")
            files.push_back(name);
    }
    std::vector<std::string> expected = folders;
    expected.insert(expected.end(), files.begin(), files.end());
    EXPECT_EQ(findFiltersAndFolders(f.path()), expected);
    // The folder named like a LUT is listed twice; capitals and other names are not listed.
    const std::vector<std::string> listed = findFiltersAndFolders(f.path());
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "b.cube"), 2);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "X.CUBE"), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "notes.txt"), 0);
}

TEST(FolderListing, MissingOrEmptyFolderListsNothing) {
    EXPECT_TRUE(findFiltersAndFolders("/nonexistent/kolvane/folder").empty());
    EXPECT_TRUE(findFiltersAndFolders("").empty());
    ScratchFolder f;
    EXPECT_TRUE(findFiltersAndFolders(f.path()).empty());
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
