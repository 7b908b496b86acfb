// The .cube and .3dl readers over any source of lines: a file (through Lut::loadFromFile and its two
// forms) or text in memory (tests, fuzzing). Neither throws; a reader that fails gives the empty Lut.
#pragma once

#include <string>

#include "core/line_reader.h"
#include "core/lut.h"

// name is what the Lut is called (the file's cleaned path). blob and stopAtBlob as for
// Lut::loadFromFile. The lines are read twice (the reader is rewound): once to learn the size and to
// find that every entry is there, once to fill the table.
Lut readCubeLines(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob);
Lut read3dlLines(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob);
