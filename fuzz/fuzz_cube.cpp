// Reads arbitrary bytes as a .cube file, with and without stopping at the preset lines.
#include <cstdint>

#include "core/lut.h"
#include "fuzz/input_file.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    raiseAllocationLimit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInputFile file(".cube");
    if (!file.write(data, size)) return 0;
    for (bool stopAtBlob : {false, true}) {
        std::string blob = "caller";
        const Lut lut = Lut::loadFromFileCUBE(file.path(), blob, stopAtBlob);
        if (lut.isLoaded()) {
            // The whole table must be there: touch its first and last float.
            const std::size_t n = static_cast<std::size_t>(lut.getDimSize());
            volatile float edge = lut.getData()[0] + lut.getData()[4 * n * n * n - 1];
            (void)edge;
        }
        if (stopAtBlob && blob != "caller") __builtin_trap();
    }
    return 0;
}
