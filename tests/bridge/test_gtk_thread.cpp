// Every GTK call of the Linux layer runs on one thread of the layer's own: real dialogs on a
// virtual display (Xvfb), asked for from the host's threads, answered by a responder that runs where
// GTK runs its dialogs.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "bridge/message_box.h"
#include "platform/linux/gtk_thread.h"
#include "platform/nfd.h"
#include "tests/bridge/bridge_test_support.h"

extern char** environ;

using namespace bridge_test;

namespace {

// An X server of its own for one test, on the display number it picks itself.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24", nullptr};
        started_ = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (started_ && ::poll(&ready, 1, 30000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (!started_) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    const std::string& name() const { return name_; }  // empty when the server did not start

private:
    pid_t pid_ = 0;
    bool started_ = false;
    std::string name_;
};

// Closes every dialog that shows up (first button of a message box, cancel of a chooser) and
// notes the thread it did so on: the thread that runs GTK's dialog loop.
class Responder {
public:
    Responder() { source_ = g_timeout_add(20, &Responder::tick, this); }
    ~Responder() { g_source_remove(source_); }
    std::set<std::thread::id> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    int answered() {
        std::lock_guard<std::mutex> lock(mutex_);
        return answered_;
    }

private:
    static gboolean tick(gpointer self) {
        auto* responder = static_cast<Responder*>(self);
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w != nullptr; w = w->next) {
            if (!GTK_IS_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
            {
                std::lock_guard<std::mutex> lock(responder->mutex_);
                responder->threads_.insert(std::this_thread::get_id());
                ++responder->answered_;
            }
            const int answer = GTK_IS_MESSAGE_DIALOG(w->data) ? 1000 : GTK_RESPONSE_CANCEL;
            gtk_dialog_response(GTK_DIALOG(w->data), answer);
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }

    guint source_ = 0;
    std::mutex mutex_;
    std::set<std::thread::id> threads_;
    int answered_ = 0;
};

std::thread::id gtkThreadId() {
    std::thread::id id;
    platform::runOnGtkThread([&] { id = std::this_thread::get_id(); });
    return id;
}

int threadCount() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

}  // namespace

TEST(GtkThread, BoxesAndChoosersAskedForOnAnyThreadRunOnTheLayersThread) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    ScopedEnv x11("DISPLAY", display.name().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    ScopedEnv settings("GSETTINGS_BACKEND", "memory");  // no desktop settings service here
    Responder responder;

    // A render thread's box (the OpenCL build failure) and a user-interface thread's box and chooser.
    std::thread::id renderThread;
    BoxSelection fromRender = BoxSelection::None;
    std::thread render([&] {
        renderThread = std::this_thread::get_id();
        fromRender = showBox("The build failed.", "Error building 3DLUT shader", BoxStyle::Critical);
    });
    render.join();
    const BoxSelection fromMain = showBox("Another text", "Error", BoxStyle::Critical, BoxButtons::OKCancel);
    char* chosen = nullptr;
    const nfdresult_t choice = NFD_OpenDialog("3dl;cube;", nullptr, &chosen);

    EXPECT_EQ(fromRender, BoxSelection::OK);
    EXPECT_EQ(fromMain, BoxSelection::OK);
    EXPECT_EQ(choice, NFD_CANCEL);
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(responder.answered(), 3);
    const std::set<std::thread::id> threads = responder.threads();
    ASSERT_EQ(threads.size(), 1u) << "dialogs ran on more than one thread";
    EXPECT_EQ(*threads.begin(), gtkThreadId());
    EXPECT_NE(*threads.begin(), renderThread);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(GtkThread, CallersOnOtherThreadsWaitForTheirTaskAndGetWhatItThrew) {
    std::vector<std::thread> callers;
    std::atomic<int> finishedBeforeReturn{0};
    std::mutex mutex;
    std::set<std::thread::id> ranOn;
    for (int i = 0; i < 4; ++i) {
        callers.emplace_back([&] {
            bool finished = false;
            platform::runOnGtkThread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                std::lock_guard<std::mutex> lock(mutex);
                ranOn.insert(std::this_thread::get_id());
                finished = true;
            });
            if (finished) ++finishedBeforeReturn;
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(finishedBeforeReturn, 4);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(*ranOn.begin(), gtkThreadId());
    EXPECT_THROW(platform::runOnGtkThread([] { throw std::runtime_error("inside"); }), std::runtime_error);
}

TEST(GtkThread, ACallOnTheGtkThreadRunsDirectly) {
    std::thread::id outer, inner;
    bool innerOnGtkThread = false;
    platform::runOnGtkThread([&] {
        outer = std::this_thread::get_id();
        platform::runOnGtkThread([&] {  // would wait for itself forever if it were queued
            inner = std::this_thread::get_id();
            innerOnGtkThread = platform::onGtkThread();
        });
    });
    EXPECT_EQ(outer, inner);
    EXPECT_TRUE(innerOnGtkThread);
    EXPECT_FALSE(platform::onGtkThread());
}

// Loading the layer starts no thread; the first call does. The test starts this program again with
// KOLVANE_COUNT_GTK_THREAD set: the probe below then counts the process's threads around the first
// call, while the program is still loading, and ends it with the answer.
namespace {
const int threadProbe = [] {
    if (std::getenv("KOLVANE_COUNT_GTK_THREAD") == nullptr) return 0;
    const int before = threadCount();
    platform::runOnGtkThread([] {});
    const int after = threadCount();
    std::_Exit(before == 1 && after == 2 ? 0 : 10 * before + after);
}();
}  // namespace

TEST(GtkThread, StartsAtFirstUseNotAtLoad) {
    ScopedEnv probe("KOLVANE_COUNT_GTK_THREAD", "1");
    const char* argv[] = {"probe", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "threads before and after the first call (tens, ones)";
}
