// The .cube and .3dl readers, with the "#64BLOB" preset lines either may carry.
#include "core/lut.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "core/lut_lines.h"
#include "core/lut_readers.h"
#include "core/path_utils.h"

namespace {

constexpr std::string_view kBlobStart = "#64BLOB";
constexpr std::string_view kSizeKeyword = "LUT_3D_SIZE";
constexpr std::string_view kRangeKeyword = "LUT_3D_INPUT_RANGE";

bool startsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// A line after "#64BLOB" adds itself to the preset text, less a leading '#'.
void appendBlobLine(std::string& preset, std::string_view line)
{
    if (!line.empty() && line[0] == '#') line.remove_prefix(1);
    preset.append(line);
}

struct CubeHeader {
    long long size = 0;  // as written; checked once the whole file is read
    bool sizeIsNumber = true;
    float inputRange0 = 0.0f;
    float inputRange1 = 1.0f;

    // Keyword lines are split at single blanks; a later size or range line replaces an earlier one.
    void take(std::string_view line)
    {
        if (!startsWith(line, kSizeKeyword) && !startsWith(line, kRangeKeyword)) return;
        const std::vector<std::string> pieces = split(std::string(line), ' ');
        if (pieces.size() == 2 && startsWith(line, kSizeKeyword)) {
            errno = 0;
            size = std::strtoll(pieces[1].c_str(), nullptr, 10);
            sizeIsNumber = errno == 0 && size >= INT_MIN && size <= INT_MAX;
        } else if (pieces.size() == 3 && startsWith(line, kRangeKeyword)) {
            inputRange0 = static_cast<float>(std::strtod(pieces[1].c_str(), nullptr));
            inputRange1 = static_cast<float>(std::strtod(pieces[2].c_str(), nullptr));
        }
    }

    // The usable edge size, or 0.
    int dimSize() const
    {
        return sizeIsNumber && size > 0 && size <= Lut::kMaxDimSize ? static_cast<int>(size) : 0;
    }
};

// The first pass over a .cube file: size, input range, preset text, and how many data lines there are.
struct CubeScan {
    CubeHeader header;
    std::string preset;
    std::size_t dataLines = 0;
};

CubeScan scanCube(LineReader& lines, bool stopAtBlob)
{
    CubeScan scan;
    std::string_view line;
    bool blobMode = false;
    while (lines.next(line)) {
        if (blobMode && stopAtBlob) {  // reading for the header ended at the blob line
            scan.dataLines += isDataLineCube(line);
            continue;
        }
        if (isDataLineCube(line)) {
            ++scan.dataLines;
        } else if (isKeywordLineCube(line)) {
            scan.header.take(line);
        }
        if (blobMode) {
            appendBlobLine(scan.preset, line);
        } else if (startsWith(line, kBlobStart)) {
            blobMode = true;
        }
    }
    return scan;
}

Lut readCube(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob)
{
    // First pass: size, input range, the preset text, and the number of entries the file has.
    CubeScan scan = scanCube(lines, stopAtBlob);
    if (!stopAtBlob) blob = std::move(scan.preset);
    const int n = scan.header.dimSize();
    if (n <= 0) return Lut();
    // A file without all its entries (a truncated download) is no LUT; and a table is only ever
    // as large as the lines the file really holds.
    const std::size_t entries = std::size_t(n) * n * n;
    if (scan.dataLines < entries) return Lut();

    // Second pass: the entries, in file order (red fastest, as in the table).
    if (!lines.rewind()) return Lut();
    std::shared_ptr<float[]> table = Lut::allocateTable(n);
    if (!table) return Lut();
    float* entry = table.get();
    std::size_t filled = 0;
    std::string_view line;
    while (filled < entries && lines.next(line)) {
        if (!readDataLineCube(line, entry)) continue;
        entry[3] = 1.0f;
        entry += 4;
        ++filled;
    }
    if (filled < entries) return Lut();  // the file changed between the passes
    return Lut(std::move(table), n, scan.header.inputRange0, scan.header.inputRange1, name);
}

// The first pass over a .3dl file: the mesh size, whether all its entries follow, and the preset
// text. A data line counts only after the mesh line and until N^3 entries are read; a "#64BLOB"
// line only outside them.
struct ThreeDlScan {
    int n = 0;              // 0 until the mesh line; -1 when the mesh lists too many samples
    std::size_t entries = 0;
    std::size_t read = 0;
    bool blobMode = false;
    std::string preset;

    bool collecting() const { return n > 0 && read < entries; }

    // false when reading ends at this line.
    bool take(std::string_view line, bool stopAtBlob)
    {
        if (n == 0) {
            const int mesh = meshSize3dl(line);
            if (mesh > Lut::kMaxDimSize) {
                n = -1;
                return false;
            }
            if (mesh > 0) {
                n = mesh;
                entries = std::size_t(n) * n * n;
                return true;
            }
        }
        if (collecting() && isDataLine3dl(line)) ++read;
        if (blobMode) {
            appendBlobLine(preset, line);
        } else if (!collecting() && startsWith(line, kBlobStart)) {
            blobMode = true;
            if (stopAtBlob) return false;
        }
        return true;
    }
};

Lut read3dl(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob)
{
    ThreeDlScan scan;
    std::string_view line;
    while (lines.next(line) && scan.take(line, stopAtBlob)) {
    }
    if (!stopAtBlob) blob = std::move(scan.preset);
    if (scan.n <= 0 || scan.read < scan.entries) return Lut();  // no mesh, too large, or entries missing

    // Second pass: the entries after the mesh line. The file lists blue fastest, then green, then
    // red; the table has red fastest.
    if (!lines.rewind()) return Lut();
    std::shared_ptr<float[]> table = Lut::allocateTable(scan.n);
    if (!table) return Lut();
    const std::size_t N = std::size_t(scan.n);
    while (lines.next(line) && meshSize3dl(line) == 0) {
    }
    std::size_t read = 0;
    bool twelveBit = false;
    while (read < scan.entries && lines.next(line)) {
        if (!isDataLine3dl(line)) continue;
        const std::size_t index = (read % N) * N * N + ((read / N) % N) * N + read / (N * N);
        float* entry = table.get() + index * 4;
        scanThreeFloats(line, entry);
        if (entry[0] > 1023.0f || entry[1] > 1023.0f || entry[2] > 1023.0f) twelveBit = true;
        entry[3] = 1.0f;
        ++read;
    }
    if (read < scan.entries) return Lut();  // the file changed between the passes

    // Samples are 10-bit unless one exceeds 1023, in which case the whole file is 12-bit.
    const double maxSample = twelveBit ? 4095.0 : 1023.0;
    float* values = table.get();
    for (std::size_t e = 0; e < scan.entries; ++e, values += 4) {
        values[0] = static_cast<float>(values[0] / maxSample);
        values[1] = static_cast<float>(values[1] / maxSample);
        values[2] = static_cast<float>(values[2] / maxSample);
    }
    return Lut(std::move(table), scan.n, 0.0f, 1.0f, name);
}

// A file that does not open as a regular file gives the empty Lut and leaves blob untouched.
Lut readFile(std::string path, std::string& blob, bool stopAtBlob,
             Lut (*read)(LineReader&, const std::string&, std::string&, bool))
{
    try {
        removeCharsFromString(path, "\"");
        LineReader lines(path);
        if (!lines.isOpen()) return Lut();
        return read(lines, path, blob, stopAtBlob);
    } catch (...) {  // out of memory for the path or the buffer
        return Lut();
    }
}

}  // namespace

Lut Lut::loadFromFile(std::string path, std::string& blob, bool stopAtBlob, int format)
{
    switch (format) {
    case 0: return loadFromFileCUBE(std::move(path), blob, stopAtBlob);
    case 1: return loadFromFileKVN(std::move(path), blob, stopAtBlob);
    default: return Lut();
    }
}

Lut Lut::loadFromFileCUBE(std::string path, std::string& blob, bool stopAtBlob)
{
    return readFile(std::move(path), blob, stopAtBlob, &readCubeLines);
}

Lut Lut::loadFromFileKVN(std::string path, std::string& blob, bool stopAtBlob)
{
    return readFile(std::move(path), blob, stopAtBlob, &read3dlLines);
}

// Nothing may escape a reader: it runs inside the host's process.
Lut readCubeLines(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob)
{
    try {
        return readCube(lines, name, blob, stopAtBlob);
    } catch (...) {
        return Lut();
    }
}

Lut read3dlLines(LineReader& lines, const std::string& name, std::string& blob, bool stopAtBlob)
{
    try {
        return read3dl(lines, name, blob, stopAtBlob);
    } catch (...) {
        return Lut();
    }
}
