// fxhost as a separate process: PNG depths in and out, buttons, message boxes, projects and the
// one-line failures; with the dummy effect, and with the real plug-in on the shipped sample.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/fxhost/frame_io.h"
#include "host/fxhost/png_io.h"
#include "tests/host/dummy_effect.h"

namespace {

using standin::Depth;
using standin::World;

struct ProcessResult {
    int status = -1;
    std::string err;
};

// Tests run in parallel processes: every file name carries the test's own name.
std::string temp(const std::string& name) {
    return std::string(::testing::TempDir()) + "fxhost_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + name;
}

std::string quote(const std::string& s) { return "'" + s + "'"; }

// A run that outlives its time-out is killed and ends with status 124, so a hang fails the test.
ProcessResult fxhost(const std::vector<std::string>& args, const std::string& env = "", int timeoutSeconds = 120) {
    const std::string errFile = temp("stderr.txt");
    std::string command = env + (env.empty() ? "" : " ") + "timeout -k 5 " + std::to_string(timeoutSeconds) + " " +
                          quote(FXHOST_PATH);
    for (const std::string& a : args) command += " " + quote(a);
    command += " 2> " + quote(errFile) + " > /dev/null";
    ProcessResult r;
    const int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(errFile.c_str());
    return r;
}

std::vector<std::string> withDummy(std::vector<std::string> args) {
    args.insert(args.begin(), {"render", "--plugin", DUMMY_EFFECT_PATH});
    return args;
}

World testFrame8() {
    World w(33, 20, Depth::Eight);
    w.fill8([](int x, int y) {
        return PF_Pixel{static_cast<A_u_char>(100 + x), static_cast<A_u_char>(x * 7), static_cast<A_u_char>(y * 12),
                        static_cast<A_u_char>(255 - x - y)};
    });
    return w;
}

int lineCount(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(FxhostPng, SixteenBitValuesMapOntoHostWhite) {
    EXPECT_EQ(fxhost::pngToHost16(0), 0);
    EXPECT_EQ(fxhost::pngToHost16(65535), 32768);
    EXPECT_EQ(fxhost::hostToPng16(32768), 65535);
    EXPECT_EQ(fxhost::hostToPng16(40000), 65535) << "over-white clamps";
    for (int v = 0; v <= 32768; ++v)
        ASSERT_EQ(fxhost::pngToHost16(fxhost::hostToPng16(static_cast<uint16_t>(v))), v) << v;
}

TEST(Fxhost, EightBitFrameComesOutEightBitThroughTheEffect) {
    const std::string in = temp("in8.png"), out = temp("out8.png");
    World frame = testFrame8();
    fxhost::writePng(in, frame);
    const ProcessResult r = fxhost(withDummy({"--in", in, "--out", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    World result = fxhost::readPng(out);
    EXPECT_EQ(result.depth(), Depth::Eight);
    EXPECT_TRUE(result.samePixels(frame));
}

TEST(Fxhost, PamFramesGoInAndOutAsPngFramesDo) {
    const std::string png = temp("in.png"), pam = temp("copy.pam"), back = temp("back.png");
    World frame = testFrame8();
    fxhost::writePng(png, frame);
    ProcessResult r = fxhost(withDummy({"--in", png, "--out", pam}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fxhost::readPam(pam).samePixels(frame));
    r = fxhost(withDummy({"--in", pam, "--out", back}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fxhost::readPng(back).samePixels(frame));
}

// Memory for fxhost runs that must not allocate much: an address-space limit, or under the address
// sanitizer (which needs a large address space) its own allocation limit.
#if defined(__SANITIZE_ADDRESS__)
#define KOLVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KOLVANE_ASAN 1
#endif
#endif
#ifdef KOLVANE_ASAN
const char* const kSmallMemory = "ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=512:allocator_may_return_null=1\"";
#else
const char* const kSmallMemory = "ulimit -v 1048576;";
#endif

TEST(FxhostPam, HeaderPromisingMorePixelsThanTheFileHoldsIsRefusedBeforeAllocating) {
    const std::string pam = temp("huge.pam"), out = temp("out.pam");
    // 32768 x 32768 pixels would be 4 GiB; the file holds ten bytes of them.
    std::ofstream(pam, std::ios::binary) << "P7\nWIDTH 32768\nHEIGHT 32768\nDEPTH 4\nMAXVAL 255\n"
                                            "TUPLTYPE RGB_ALPHA\nENDHDR\n0123456789";
    const ProcessResult r = fxhost(withDummy({"--in", pam, "--out", out}), kSmallMemory);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the pixels end early"), std::string::npos) << r.err;

    std::ofstream(pam, std::ios::binary) << "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n123456";
    EXPECT_THROW(fxhost::readPam(pam), std::runtime_error);
}

TEST(Fxhost, SixteenBitFrameComesOutSixteenBit) {
    const std::string in = temp("in16.png"), out = temp("out16.png");
    World frame(9, 7, Depth::Sixteen);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            frame.setPixel16(x, y, PF_Pixel16{32768, static_cast<uint16_t>(x * 4096), static_cast<uint16_t>(y * 5000),
                                              static_cast<uint16_t>(x * y * 111)});
    fxhost::writePng(in, frame);
    const ProcessResult r = fxhost(withDummy({"--in", in, "--out", out}));
    ASSERT_EQ(r.status, 0) << r.err;
    World result = fxhost::readPng(out);
    EXPECT_EQ(result.depth(), Depth::Sixteen);
    EXPECT_TRUE(result.samePixels(frame));
}

TEST(Fxhost, RenderChoiceAndPressesReachTheEffect) {
    const std::string in = temp("in.png"), out = temp("inv.png");
    World frame = testFrame8();
    fxhost::writePng(in, frame);
    const ProcessResult r = fxhost(withDummy({"--in", in, "--out", out, "--render", "cpu", "--press", "Bump", "--host", "premiere"}));
    ASSERT_EQ(r.status, 0) << r.err;
    World result = fxhost::readPng(out);
    EXPECT_EQ(result.pixel8(5, 6).red, 255 - frame.pixel8(5, 6).red) << "popup 2 inverts in the dummy";
    EXPECT_EQ(result.pixel8(5, 6).alpha, frame.pixel8(5, 6).alpha);
}

TEST(Fxhost, AProjectSavedByOneRunOpensInTheNext) {
    const std::string in = temp("in.png"), out = temp("p.png"), project = temp("dummy.kvproj");
    fxhost::writePng(in, testFrame8());
    ProcessResult r = fxhost(withDummy({"--in", in, "--out", out, "--render", "cpu", "--save-project", project}));
    ASSERT_EQ(r.status, 0) << r.err;
    r = fxhost(withDummy({"--in", in, "--out", temp("p2.png"), "--project", project}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fxhost::readPng(out).samePixels(fxhost::readPng(temp("p2.png")))) << "the render choice came back";
}

TEST(Fxhost, FailuresEndWithOneLineAndNonZeroStatus) {
    const std::string in = temp("in.png"), notPng = temp("text.png"), out = temp("never.png");
    fxhost::writePng(in, testFrame8());
    std::ofstream(notPng) << "plain text\n";
    std::remove(out.c_str());

    struct Case {
        std::vector<std::string> args;
        std::string env;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {withDummy({"--in", in, "--out", out, "--press", "Box"}), "", 1, "Box pressed second line"},
        {withDummy({"--in", temp("missing.png"), "--out", out}), "", 1, "missing.png"},
        {withDummy({"--in", notPng, "--out", out}), "", 1, "text.png"},
        {withDummy({"--in", in, "--out", out, "--press", "Nope"}), "", 1, "Nope"},
        {withDummy({"--in", in, "--out", out, "--lut", temp("missing.cube")}), "", 1, "missing.cube"},
        {withDummy({"--in", in, "--out", out, "--project", notPng}), "", 1, "project"},
        {{"render", "--in", in, "--out", out, "--plugin", temp("nowhere.so")}, "", 1, "nowhere.so"},
        {{"render", "--in", in, "--out", out}, "KOLVANE_PLUGIN=" + quote(temp("env.so")), 1, "env.so"},
        {withDummy({"--in", in, "--out", out, "--blend", "256"}), "", 2, "--blend"},
        {withDummy({"--in", in, "--out", out, "--render", "fast"}), "", 2, "--render"},
        {withDummy({"--in", in}), "", 2, "--out"},
        {{"paint", "--in", in, "--out", out}, "", 2, "render"},
        {{}, "", 2, "render"},
        {{"--help"}, "", 2, "render"},
        {withDummy({"--in", in, "--out", out, "--host", "mac"}), "", 2, "--host"},
        {withDummy({"--in", in, "--out", out, "--lut"}), "", 2, "--lut needs a value"},
        {withDummy({"--in", in, "--out", out, "--verbose"}), "", 2, "unknown option --verbose"},
        {withDummy({"--in", in, "--verbose", "--out", out}), "", 2, "unknown option --verbose"},
        {withDummy({"--in", in, "--out", out, "--blend", "half"}), "", 2, "--blend"},
    };
    for (const Case& c : cases) {
        const ProcessResult r = fxhost(c.args, c.env);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (c.status == 1) {
            EXPECT_EQ(lineCount(r.err), 1) << r.err;
        } else {
            EXPECT_NE(r.err.find("\nusage: fxhost render --in IN.png|IN.pam --out OUT.png|OUT.pam"), std::string::npos)
                << "a usage error prints the usage: " << r.err;
        }
        EXPECT_FALSE(std::ifstream(out).good()) << "no output after a failure";
    }
}

// Where fxhost expects a file, a FIFO, a device or a folder is refused by its type before anything
// opens it: opening a FIFO would wait for a writer (or a reader) for ever.
TEST(FxhostFiles, AnythingButARegularFileIsRefusedBeforeItIsOpened) {
    const std::string in = temp("in.png"), out = temp("out.png"), project = temp("project.kvproj");
    fxhost::writePng(in, testFrame8());
    ASSERT_EQ(fxhost(withDummy({"--in", in, "--out", out, "--save-project", project})).status, 0);
    std::remove(out.c_str());
    const std::string fifo = temp("fifo");
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = ::testing::TempDir();

    struct Option {
        std::string flag, what;
    };
    const Option options[] = {
        {"--in", "cannot read the frame"},           {"--out", "cannot write the frame"},
        {"--lut", "cannot read the LUT file"},       {"--project", "cannot read the project file"},
        {"--save-project", "cannot write the project file"}, {"--plugin", "cannot read the plug-in"},
    };
    struct Kind {
        std::string path, why;
    };
    const Kind kinds[] = {{fifo, "it is a FIFO"}, {"/dev/null", "it is a device"}, {folder, "it is a folder"}};
    for (const Option& option : options)
        for (const Kind& kind : kinds) {
            // A later --in or --plugin takes the place of the one before.
            const ProcessResult r = fxhost(withDummy({"--in", in, "--out", out, option.flag, kind.path}), "", 20);
            EXPECT_EQ(r.status, 1) << option.flag << " " << kind.path << (r.status == 124 ? ": hung" : "") << ": " << r.err;
            EXPECT_NE(r.err.find(option.what + " " + kind.path + ": " + kind.why), std::string::npos) << r.err;
            EXPECT_EQ(lineCount(r.err), 1) << r.err;
            EXPECT_FALSE(std::ifstream(out).good()) << "no output after a failure";
        }
    const ProcessResult r = fxhost({"render", "--in", in, "--out", out}, "KOLVANE_PLUGIN=" + quote(fifo), 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot read the plug-in " + fifo + ": it is a FIFO"), std::string::npos) << r.err;
    std::remove(fifo.c_str());
}

TEST(FxhostFiles, AnOutputInAMissingFolderFailsBeforeTheRender) {
    const std::string in = temp("in.png"), missing = temp("no-such-folder");
    fxhost::writePng(in, testFrame8());
    for (const char* flag : {"--out", "--save-project"}) {
        std::vector<std::string> args = withDummy({"--in", in, "--out", temp("out.png")});
        args.insert(args.end(), {flag, missing + "/file"});
        const ProcessResult r = fxhost(args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(missing + "/file: no folder " + missing), std::string::npos) << r.err;
        EXPECT_FALSE(std::ifstream(temp("out.png")).good()) << flag;
    }
}

#ifdef KOLVANE_PLUGIN_PATH
// The README's run: the sample frame through the sample LUT with the real plug-in on the CPU.
TEST(FxhostSample, RendersTheSampleThroughTheWarmLutAndReopensItsProject) {
    const std::string frame = std::string(SOURCE_DIR) + "/samples/frame.png";
    const std::string lut = std::string(SOURCE_DIR) + "/samples/warm.cube";
    const std::string out = temp("sample.png"), project = temp("sample.kvproj"), again = temp("again.png");
    ProcessResult r = fxhost({"render", "--plugin", KOLVANE_PLUGIN_PATH, "--in", frame, "--lut", lut, "--out", out, "--render",
                    "cpu", "--save-project", project});
    ASSERT_EQ(r.status, 0) << r.err;
    const World input = fxhost::readPng(frame), output = fxhost::readPng(out);
    ASSERT_EQ(output.depth(), Depth::Eight);
    ASSERT_EQ(output.width(), input.width());
    int warmer = 0;
    for (int y = 0; y < input.height(); y += 7)
        for (int x = 0; x < input.width(); x += 7) {
            const PF_Pixel a = input.pixel8(x, y), b = output.pixel8(x, y);
            EXPECT_EQ(b.alpha, a.alpha);
            warmer += (b.red - b.blue) > (a.red - a.blue);
        }
    EXPECT_GT(warmer, 0);

    // The README's form: no --plugin, so the module next to the program's ../lib is loaded.
    const std::string readme = temp("readme.png");
    r = fxhost({"render", "--in", frame, "--lut", lut, "--out", readme, "--render", "cpu"}, "env -u KOLVANE_PLUGIN");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fxhost::readPng(readme).samePixels(output));

    // The project carries the LUT: no --lut, no --render, and the same frame comes out.
    r = fxhost({"render", "--plugin", KOLVANE_PLUGIN_PATH, "--in", frame, "--project", project, "--out", again});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fxhost::readPng(again).samePixels(output));
}
#endif

}  // namespace
