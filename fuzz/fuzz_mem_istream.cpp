// Reads arbitrary bytes through the input stream: the first byte of the input picks how many of
// the following bytes form a script of reads, the rest is the stream's data.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/mem_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const size_t scriptLength = std::min<size_t>(data[0], size - 1);
    const uint8_t* script = data + 1;
    simple::mem_istream is(reinterpret_cast<const char*>(script + scriptLength), size - 1 - scriptLength);
    for (size_t i = 0; i < scriptLength; ++i) {
        try {
            int integer;
            float real;
            std::string text;
            char raw[16];
            switch (script[i] % 5) {
            case 0: is >> integer; break;
            case 1: is >> real; break;
            case 2: is >> text; break;
            case 3: is.read(raw, script[i] / 5 % sizeof raw); break;
            case 4: is.read(text, script[i] / 5); break;
            }
        } catch (const std::runtime_error& e) {
            if (std::string(e.what()) != "Premature end of array!") __builtin_trap();
        }
    }
    return 0;
}
