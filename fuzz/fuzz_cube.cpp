// Reads arbitrary bytes as a .cube file, with and without stopping at the preset lines.
#include <cstdint>

#include "core/lut.h"
#include "fuzz/input_file.h"
#include "fuzz/lut_file_reader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    raiseAllocationLimit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInputFile file(".cube");
    readAsLutFile(file, &Lut::loadFromFileCUBE, data, size);
    return 0;
}
