// The file-dialog layer: answers through the host's hooks, and no dialog without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dialog_hooks.h"
#include "platform/nfd.h"

namespace {

struct Answer {
    int result = NFD_CANCEL;
    const char* path = nullptr;
    std::string filterSeen, defaultSeen;
    int calls = 0;
};

int answer(Answer* a, const char* defaultPath, char** outPath) {
    ++a->calls;
    a->defaultSeen = defaultPath ? defaultPath : "<null>";
    if (a->path) *outPath = strdup(a->path);
    return a->result;
}

int openHook(void* ctx, const char* filterList, const char* defaultPath, char** outPath) {
    auto* a = static_cast<Answer*>(ctx);
    a->filterSeen = filterList ? filterList : "<null>";
    return answer(a, defaultPath, outPath);
}

int folderHook(void* ctx, const char* defaultPath, char** outPath) {
    return answer(static_cast<Answer*>(ctx), defaultPath, outPath);
}

class HookedChoosers : public ::testing::Test {
protected:
    void SetUp() override {
        KolvaneDialogHooks hooks{};
        hooks.ctx = &a;
        hooks.openDialog = openHook;
        hooks.pickFolder = folderHook;
        KolvaneSetDialogHooks(&hooks);
    }
    void TearDown() override { KolvaneSetDialogHooks(nullptr); }
    Answer a;
};

TEST_F(HookedChoosers, ResultsAndPathsOfEachAnswer) {
    struct Case {
        int result;
        const char* path;
        nfdresult_t expected;
        const char* expectedPath;
    };
    const Case cases[] = {
        {NFD_OKAY, "/luts/film.cube", NFD_OKAY, "/luts/film.cube"},
        {NFD_CANCEL, nullptr, NFD_CANCEL, nullptr},
        {NFD_CANCEL, "/stray", NFD_CANCEL, nullptr},  // a path with a cancel is dropped
        {NFD_ERROR, nullptr, NFD_ERROR, nullptr},
        {NFD_OKAY, nullptr, NFD_ERROR, nullptr},  // a choice without a path
        {7, nullptr, NFD_ERROR, nullptr},
    };
    for (const Case& c : cases) {
        a.result = c.result;
        a.path = c.path;
        char* out = reinterpret_cast<char*>(0x1);
        EXPECT_EQ(NFD_OpenDialog("3dl;cube;", nullptr, &out), c.expected);
        if (c.expectedPath) {
            ASSERT_NE(out, nullptr);
            EXPECT_STREQ(out, c.expectedPath);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        std::free(out);
    }
    EXPECT_EQ(a.filterSeen, "3dl;cube;");
    EXPECT_EQ(a.defaultSeen, "<null>");
}

TEST_F(HookedChoosers, FolderPickerGoesThroughItsOwnHook) {
    a.result = NFD_OKAY;
    a.path = "/luts";
    char* out = nullptr;
    EXPECT_EQ(NFD_PickFolder("/start", &out), NFD_OKAY);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "/luts");
    EXPECT_EQ(a.defaultSeen, "/start");
    std::free(out);
    EXPECT_EQ(NFD_PickFolder(nullptr, nullptr), NFD_ERROR);
}

TEST(HeadlessChoosers, WithoutADisplayTheDialogFailsAtOnceWithOneLine) {
    KolvaneSetDialogHooks(nullptr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (bool folder : {false, true}) {
        char* out = nullptr;
        testing::internal::CaptureStderr();
        const nfdresult_t result = folder ? NFD_PickFolder(nullptr, &out) : NFD_OpenDialog("3dl;cube;", nullptr, &out);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, NFD_ERROR);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

}  // namespace
