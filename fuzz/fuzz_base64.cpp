// Decodes arbitrary text, including bytes of 128 and above and lengths that are not multiples of 4.
#include <cstdint>
#include <string>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<unsigned char> bytes = base64_decodeu(text);
    if (bytes.size() != (size + 3) / 4 * 3) __builtin_trap();  // three bytes for every group begun
    return 0;
}
