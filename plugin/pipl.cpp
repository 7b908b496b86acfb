#include "plugin/pipl.h"

#include <utility>
#include <string>

#include "host/api/ae_effect.h"

namespace {

constexpr uint32_t fourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// The words the resource announces (they differ from what GLOBAL_SETUP declares at run time).
constexpr uint32_t kPiPLOutFlags =
    PF_OutFlag_USE_OUTPUT_EXTENT | PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_FORCE_RERENDER;
constexpr uint32_t kPiPLOutFlags2 = PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS | PF_OutFlag2_SUPPORTS_SMART_RENDER |
                                    PF_OutFlag2_FLOAT_COLOR_AWARE |
                                    PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER;

class PiPLWriter {
public:
    explicit PiPLWriter(uint32_t count) {
        put16(1);
        put32(0);  // list version
        put32(count);
    }

    void property(const char (&key)[5], std::vector<uint8_t> data, uint32_t countedLength) {
        put32(fourCC("8BIM"));
        put32(fourCC(key));
        put32(0);  // property id
        put32(countedLength);
        while (data.size() % 4) data.push_back(0);
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    // Most properties count their padding in their length.
    void property(const char (&key)[5], std::vector<uint8_t> data) {
        const uint32_t padded = static_cast<uint32_t>((data.size() + 3) / 4 * 4);
        property(key, std::move(data), padded);
    }

    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    void put16(uint16_t v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    void put32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> le16pair(uint16_t a, uint16_t b) {
    return {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)};
}

std::vector<uint8_t> cString(const std::string& text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// A length byte, the characters and a NUL.
std::vector<uint8_t> pascalString(const std::string& text) {
    std::vector<uint8_t> out = cString(text);
    out.insert(out.begin(), uint8_t(text.size()));
    return out;
}


}  // namespace

std::vector<uint8_t> buildPiPLResource() {
    PiPLWriter pipl(12);
    pipl.property("kind", le32(fourCC("eFKT")));
    pipl.property("name", pascalString("Kolvane Plug-in"));
    pipl.property("catg", pascalString("Kolvane"));
    pipl.property("8664", cString("EntryPointFunc"));
    pipl.property("ePVR", le16pair(2, 0));
    pipl.property("eSVR", le16pair(13, 17));
    pipl.property("eVER", le32(PF_EFFECT_VERSION));
    pipl.property("eINF", {0, 0}, 2);  // two padding bytes its length does not count
    pipl.property("eGLO", le32(kPiPLOutFlags));
    pipl.property("eGL2", le32(kPiPLOutFlags2));
    pipl.property("eMNA", pascalString("Kolvane Plug-in"));
    pipl.property("aeFL", le32(8));
    return pipl.take();
}
