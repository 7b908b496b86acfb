// Reads arbitrary bytes as a .cube file, with and without stopping at the preset lines.
#include <cstdint>

#include "fuzz/lut_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readAsLutText(&readCubeLines, data, size);
    return 0;
}
