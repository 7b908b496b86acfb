// The LUT Manager end to end: fxhost renders a frame through LUT A, presses "Open LUT Manager",
// and real X input (xdotool on a private Xvfb server) picks LUT B in the window; the frame fxhost
// writes must then be coloured through B.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <lodepng.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The output of a shell command line, trailing newline dropped.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

void writeCube(const std::string& path, bool invert) {
    std::ofstream out(path);
    const int n = 17;
    out << "LUT_3D_SIZE " << n << "\n";
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                auto v = [&](int i) { return invert ? 1.0 - i / double(n - 1) : i / double(n - 1); };
                out << v(r) << " " << v(g) << " " << v(b) << "\n";
            }
}

struct Image {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Image readPng(const std::string& path) {
    Image image;
    lodepng::decode(image.rgba, image.width, image.height, path);
    return image;
}

class FxhostWindow : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kolvane-window-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        luts_ = dir_ + "/luts";
        home_ = dir_ + "/home";
        ::mkdir(luts_.c_str(), 0700);
        ::mkdir(home_.c_str(), 0700);
        writeCube(luts_ + "/a_identity.cube", false);
        writeCube(luts_ + "/b_invert.cube", true);
        // The grid shows the files in the folder's enumeration order, three to a row.
        DIR* d = ::opendir(luts_.c_str());
        int index = 0;
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (std::string(e->d_name) == "b_invert.cube") tileB_ = index;
            ++index;
        }
        ::closedir(d);
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    // fxhost render ... --lut A --press "Open LUT Manager", in the background.
    void startFxhost() {
        out_ = dir_ + "/out.png";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("HOME", home_.c_str(), 1);
            const std::string lut = luts_ + "/a_identity.cube";
            const std::string log = dir_ + "/fxhost.log";
            std::freopen(log.c_str(), "w", stderr);
            ::execl(FXHOST_PATH, FXHOST_PATH, "render", "--in", SAMPLE_FRAME, "--out", out_.c_str(), "--lut",
                    lut.c_str(), "--render", "cpu", "--press", "Open LUT Manager", static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    // The LUT Manager's system window, once it shows its grid.
    std::string findWindow() {
        for (int i = 0; i < 300; ++i) {
            const std::string id = run("xdotool search --onlyvisible --name '^LUT Manager$' 2>/dev/null | head -1");
            if (!id.empty()) {
                std::this_thread::sleep_for(500ms);  // the grid is drawn right after the window shows
                return id;
            }
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }

    // Clicks (count times) in the middle of tile index of the grid of a 1000 x 700 window: tiles
    // of a 640 x 360 frame are 318 x 179 with their caption below, three to a row.
    // The window takes its events once per drawn frame, and the tile times a double-click when it
    // handles the release: the clicks are far enough apart to land in different frames even on a
    // loaded machine, and well inside the double-click interval.
    void clickTile(const std::string& window, int index, int count) {
        const int x = 12 + 159 + (index % 3) * 327;
        const int y = 66 + 90 + (index / 3) * 199;
        run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
            " click --repeat " + std::to_string(count) + " --delay 400 1");
    }

    int waitFxhost(int tenths = 600) {
        for (int i = 0; i < tenths; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(100ms);
        }
        return -2;
    }

    std::string log() const {
        std::ifstream in(dir_ + "/fxhost.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The written frame is the input inverted (LUT B), not the input (LUT A).
    void expectFrameThroughB() {
        const Image in = readPng(SAMPLE_FRAME);
        const Image out = readPng(out_);
        ASSERT_EQ(out.width, in.width);
        ASSERT_EQ(out.height, in.height);
        int far = 0;
        for (size_t i = 0; i < in.rgba.size(); ++i) {
            if (i % 4 == 3) continue;
            if (std::abs(int(out.rgba[i]) - (255 - int(in.rgba[i]))) > 1) ++far;
        }
        EXPECT_EQ(far, 0);
    }

    std::string dir_, luts_, home_, out_;
    int tileB_ = -1;
    pid_t pid_ = -1;
};

TEST_F(FxhostWindow, DoubleClickOnAnotherTileAppliesItsLut) {
    ASSERT_GE(tileB_, 0);
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    // The window shows before its grid is drawn (slowly in the sanitizer build), and clicks on the
    // loading view do nothing: double-click again until the grid takes it.
    int status = -2;
    for (int attempt = 0; attempt < 6 && status == -2; ++attempt) {
        clickTile(window, tileB_, 2);
        status = waitFxhost(100);
    }
    ASSERT_EQ(status, 0) << "fxhost did not finish after the double-click";
    expectFrameThroughB();
}

TEST_F(FxhostWindow, TilePickedWhenTheWindowIsClosedIsApplied) {
    startFxhost();
    const std::string window = findWindow();
    ASSERT_FALSE(window.empty()) << "the LUT Manager window did not show: " << log();
    clickTile(window, tileB_, 1);
    std::this_thread::sleep_for(1000ms);  // no double-click: the window must stay open
    int status = 0;
    ASSERT_EQ(::waitpid(pid_, &status, WNOHANG), 0) << "one click closed the window";
    ASSERT_EQ(run(std::string("'") + WM_CLOSE_PATH + "' " + window + "; echo $?"), "0");
    ASSERT_EQ(waitFxhost(), 0) << "fxhost did not finish after the window was closed";
    expectFrameThroughB();
}

}  // namespace
