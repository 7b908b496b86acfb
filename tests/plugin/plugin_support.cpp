#include "tests/plugin/plugin_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace plugintest {

namespace {

// Removes the scratch folder once every test has run.
class ScratchCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        if (!dir().empty()) std::filesystem::remove_all(dir());
    }
    static std::string& dir() {
        static std::string path;
        return path;
    }
};
[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

std::string pathIn(const std::string& name) { return scratchDir() + "/" + name; }

int tenBit(float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 1023.0f)); }

}  // namespace

const std::string& scratchDir() {
    std::string& dir = ScratchCleanup::dir();
    if (dir.empty()) {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kolvane-plugin-test-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
        dir = pattern;
    }
    return dir;
}

std::shared_ptr<standin::Module> module() {
    static std::shared_ptr<standin::Module> loaded = [] {
        // The shared records and preset files of this process live in its own folder.
        setenv("TMPDIR", scratchDir().c_str(), 1);
        return standin::Module::load(KOLVANE_PLUGIN_PATH);
    }();
    return loaded;
}

Rgb identity(int r, int g, int b, int n) {
    const float m = static_cast<float>(n - 1);
    return {r / m, g / m, b / m};
}

std::string writeCube(const std::string& name, int n, const ColourFn& f, const std::string& extra) {
    std::ostringstream text;
    text << "TITLE \"test\"\nLUT_3D_SIZE " << n << "\n" << extra;
    char line[128];
    for (int b = 0; b < n; ++b)
        for (int g = 0; g < n; ++g)
            for (int r = 0; r < n; ++r) {
                const Rgb c = f(r, g, b, n);
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", c.r, c.g, c.b);
                text << line;
            }
    return writeText(name, text.str());
}

std::string write3dl(const std::string& name, int n, const ColourFn& f) {
    std::ostringstream text;
    for (int i = 0; i < n; ++i) text << (i ? " " : "") << (i * 1023) / (n - 1);
    text << "\n";
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                const Rgb c = f(r, g, b, n);
                text << tenBit(c.r) << " " << tenBit(c.g) << " " << tenBit(c.b) << "\n";
            }
    return writeText(name, text.str());
}

std::string writeText(const std::string& name, const std::string& text) {
    const std::string path = pathIn(name);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::unique_ptr<standin::Host> appliedHost(standin::HostApp app) {
    auto host = std::make_unique<standin::Host>(module(), app);
    host->dialogs().clear();  // the recorder is the module's: forget earlier tests' calls
    EXPECT_EQ(host->apply(), PF_Err_NONE);
    return host;
}

PF_Err chooseLut(standin::Host& host, const std::string& path) {
    host.dialogs().answerNextChooser(path);
    return host.pressButton("Choose LUT File");
}

PF_Err userChangedParamAlone(standin::Host& host, A_long index) {
    PF_UserChangedParamExtra extra{index};
    return host.send(PF_Cmd_USER_CHANGED_PARAM, &extra);
}

A_long pressAlone(standin::Host& host, A_long index) {
    host.setInitialOutFlags(0, 0);
    EXPECT_EQ(userChangedParamAlone(host, index), PF_Err_NONE);
    return host.lastOutData().out_flags;
}

const PluginData* record(const standin::Host& host) {
    PF_Handle h = host.sequenceHandle();
    return h ? static_cast<const PluginData*>(*h) : nullptr;
}

standin::World testFrame8(int width, int height, standin::RowOrder order) {
    standin::World w(width, height, standin::Depth::Eight, order);
    w.fill8([&](int x, int y) {
        const int i = y * width + x;
        return PF_Pixel{static_cast<A_u_char>(255 - (i * 7) % 256), static_cast<A_u_char>(i % 256),
                        static_cast<A_u_char>((i * 3 + y) % 256), static_cast<A_u_char>((x * 5 + y * 11) % 256)};
    });
    return w;
}

int32_t int32At(const std::vector<unsigned char>& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 > bytes.size()) throw std::out_of_range("record too short");
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

float floatAt(const std::vector<unsigned char>& bytes, size_t offset) {
    float v = 0;
    if (offset + 4 > bytes.size()) throw std::out_of_range("record too short");
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

}  // namespace plugintest
