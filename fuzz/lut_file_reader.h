// Runs one fuzz input through a LUT file reader, with and without stopping at the preset lines.
#pragma once

#include <cstdint>
#include <string>

#include "core/lut.h"
#include "fuzz/input_file.h"

using LutFileReader = Lut (*)(std::string path, std::string& blob, bool stopAtBlob);

inline void readAsLutFile(FuzzInputFile& file, LutFileReader read, const uint8_t* data, size_t size)
{
    if (!file.write(data, size)) return;
    for (bool stopAtBlob : {false, true}) {
        std::string blob = "caller";
        const Lut lut = read(file.path(), blob, stopAtBlob);
        if (lut.isLoaded()) {
            // The whole table must be there: touch its first and last float.
            const std::size_t n = static_cast<std::size_t>(lut.getDimSize());
            volatile float edge = lut.getData()[0] + lut.getData()[4 * n * n * n - 1];
            (void)edge;
        }
        if (stopAtBlob && blob != "caller") __builtin_trap();
    }
}
