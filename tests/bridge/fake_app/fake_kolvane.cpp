// A stand-in for the desktop application, for tests: started as "<program> -plugin [argument]", it
// plays the application's side of the exchange, reading and writing the shared records by their
// byte offsets (independently of the plug-in's own structures).
//
// It reads the frame record and the argument (a preset file or a LUT name), writes a LUT for the
// instance, optionally saves a preset, sets lutReady and writes a report of what it saw. Set by
// environment variables:
//   FAKE_KOLVANE_REPORT    file receiving "key=value" lines (written whole, after the LUT)
//   FAKE_KOLVANE_LUT_SIZE  samples an axis of the LUT written (default 2)
//   FAKE_KOLVANE_LUT_NAME  the LUT's name (default "Teal")
//   FAKE_KOLVANE_INSTANCE  the instance the LUT is written for (default: the one that asked)
//   FAKE_KOLVANE_PRESET    text saved as the instance's preset file (presetSaved = 1); unset: none
//   FAKE_KOLVANE_LINGER_MS stays running this long after writing (default 0)
// The LUT inverts red and keeps green and blue: entry (r, g, b) = (1 - r', g', b').
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bridge/fake_app/records.h"

namespace {

constexpr size_t kLutRecordSize = 3146008;
constexpr size_t kImageRecordSize = 141558048;
constexpr size_t kPlane = 1048576;

std::string env(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

int32_t getInt(const unsigned char* record, size_t offset) {
    int32_t v;
    std::memcpy(&v, record + offset, 4);
    return v;
}

void putInt(unsigned char* record, size_t offset, int32_t v) {
    std::memcpy(record + offset, &v, 4);
}

void putFloat(unsigned char* record, size_t offset, float v) {
    std::memcpy(record + offset, &v, 4);
}

std::string hex(const unsigned char* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string fileText(const std::string& path, bool* exists) {
    std::ifstream in(path, std::ios::binary);
    *exists = in.is_open();
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::ostringstream report;
    report << "argc=" << argc << "\n";
    for (int i = 1; i < argc; ++i) report << "arg" << i << "=" << argv[i] << "\n";
    if (argc < 2 || std::strcmp(argv[1], "-plugin") != 0) return 2;

    const std::string folder = tempFolder();
    unsigned char* image = mapRecord("$LutSharedImage$", kImageRecordSize);
    unsigned char* lut = mapRecord("$LutShared$", kLutRecordSize);
    if (image == nullptr || lut == nullptr) return 3;

    // What the plug-in left in the frame record when it started us.
    const int32_t width = getInt(image, 280), height = getInt(image, 284), bpp = getInt(image, 276);
    report << "image.connected=" << getInt(image, 0) << "\n"
           << "image.instanceId=" << getInt(image, 4) << "\n"
           << "image.presetBusy=" << getInt(image, 8) << "\n"
           << "image.imageReady=" << getInt(image, 12) << "\n"
           << "image.presetSaved=" << getInt(image, 16) << "\n"
           << "image.clipName=" << hex(image + 20, 256) << "\n"
           << "image.bytesPerPixel=" << bpp << "\n"
           << "image.frameWidth=" << width << "\n"
           << "image.frameHeight=" << height << "\n";
    size_t frameBytes = width > 0 && height > 0 && bpp > 0 ? size_t(width) * height * bpp : 0;
    if (frameBytes <= 65536) report << "image.pixels=" << hex(image + 288, frameBytes) << "\n";
    report << "lut.connected=" << getInt(lut, 0) << "\n"
           << "lut.instanceId=" << getInt(lut, 4) << "\n"
           << "lut.lutReady=" << getInt(lut, 8) << "\n";
    if (argc > 2) {
        bool exists = false;
        std::string preset = fileText(argv[2], &exists);
        report << "argumentIsFile=" << (exists ? 1 : 0) << "\n";
        if (exists) report << "argumentFile=" << hex(reinterpret_cast<const unsigned char*>(preset.data()), preset.size()) << "\n";
    }

    // The LUT, then its preset, then lutReady last.
    const int32_t instance = std::atoi(env("FAKE_KOLVANE_INSTANCE", std::to_string(getInt(image, 4))).c_str());
    const int n = std::atoi(env("FAKE_KOLVANE_LUT_SIZE", "2").c_str());
    const std::string name = env("FAKE_KOLVANE_LUT_NAME", "Teal");
    const int samples = n >= 1 && n <= 64 ? n : 0;
    for (int b = 0; b < samples; ++b) {
        for (int g = 0; g < samples; ++g) {
            for (int r = 0; r < samples; ++r) {
                const size_t i = (size_t(b) * samples + g) * samples + r;
                const float scale = samples > 1 ? 1.0f / float(samples - 1) : 0.0f;
                putFloat(lut, 280 + i * 4, 1.0f - r * scale);
                putFloat(lut, 280 + kPlane + i * 4, g * scale);
                putFloat(lut, 280 + 2 * kPlane + i * 4, b * scale);
            }
        }
    }
    putInt(lut, 12, n);
    putFloat(lut, 16, 0.0f);
    putFloat(lut, 20, 1.0f);
    std::memset(lut + 24, 0, 256);
    std::memcpy(lut + 24, name.data(), std::min<size_t>(name.size(), 255));
    putInt(lut, 4, instance);
    if (const char* preset = std::getenv("FAKE_KOLVANE_PRESET")) {
        std::ofstream out(folder + "LutPreset" + std::to_string(instance) + ".kvp", std::ios::binary);
        out << preset;
        out.close();
        putInt(image, 16, 1);
    }
    __atomic_store_n(reinterpret_cast<int32_t*>(lut + 8), 1, __ATOMIC_RELEASE);

    const std::string reportPath = env("FAKE_KOLVANE_REPORT", "");
    if (!reportPath.empty()) {
        // Written whole under another name first: the report's appearance tells that we are done.
        std::ofstream out(reportPath + ".tmp");
        out << report.str();
        out.close();
        std::rename((reportPath + ".tmp").c_str(), reportPath.c_str());
    }
    const int linger = std::atoi(env("FAKE_KOLVANE_LINGER_MS", "0").c_str());
    if (linger > 0) std::this_thread::sleep_for(std::chrono::milliseconds(linger));
    return 0;
}
