// Runs one fuzz input through a LUT text reader, with and without stopping at the preset lines. The
// readers take their lines from memory here, so no input goes through a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/lut_readers.h"

using LutTextReader = Lut (*)(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob);

inline void readAsLutText(LutTextReader read, const uint8_t* data, size_t size)
{
    // libFuzzer's buffer is exactly `size` bytes long, so any read past the end is caught.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool stopAtBlob : {false, true}) {
        LineReader lines(text);
        std::string blob = "caller";
        const Lut lut = read(lines, "fuzz", blob, stopAtBlob);
        if (lut.isLoaded()) {
            // A table comes only with all its entries: every fourth float was written as 1.0.
            const std::size_t entries = std::size_t(lut.getDimSize()) * lut.getDimSize() * lut.getDimSize();
            for (std::size_t e = 0; e < entries; ++e)
                if (lut.getData()[4 * e + 3] != 1.0f) __builtin_trap();
        } else if (lut.getData() != nullptr || lut.getDimSize() != 0) {
            __builtin_trap();
        }
        if (stopAtBlob && blob != "caller") __builtin_trap();
    }
}
