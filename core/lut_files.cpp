// The .cube and .3dl readers, with the "#64BLOB" preset lines either may carry.
#include "core/lut.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "core/line_reader.h"
#include "core/lut_lines.h"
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

Lut readCube(std::string path, std::string& blob, bool stopAtBlob)
{
    removeCharsFromString(path, "\"");
    std::string_view line;

    // First pass: size, input range and the preset text.
    CubeHeader header;
    std::string preset;
    {
        LineReader reader(path);
        if (!reader.isOpen()) return Lut();
        bool blobMode = false;
        while (reader.next(line)) {
            if (isKeywordLineCube(line)) header.take(line);
            if (blobMode) {
                appendBlobLine(preset, line);
            } else if (startsWith(line, kBlobStart)) {
                blobMode = true;
                if (stopAtBlob) break;
            }
        }
    }
    if (!stopAtBlob) blob = std::move(preset);
    const int n = header.dimSize();
    if (n <= 0) return Lut();

    // Second pass: the entries, in file order (red fastest, as in the table).
    LineReader reader(path);
    if (!reader.isOpen()) return Lut();
    std::shared_ptr<float[]> table = Lut::allocateTable(n);
    if (!table) return Lut();
    const std::size_t entries = std::size_t(n) * n * n;
    float* entry = table.get();
    for (std::size_t filled = 0; filled < entries && reader.next(line);) {
        if (!readDataLineCube(line, entry)) continue;
        entry[3] = 1.0f;
        entry += 4;
        ++filled;
    }
    return Lut(std::move(table), n, header.inputRange0, header.inputRange1, path);
}

Lut read3dl(std::string path, std::string& blob, bool stopAtBlob)
{
    removeCharsFromString(path, "\"");
    LineReader reader(path);
    if (!reader.isOpen()) return Lut();

    int n = 0;
    std::shared_ptr<float[]> table;
    std::size_t entries = 0, read = 0;
    bool collecting = false, twelveBit = false, blobMode = false, failed = false;
    std::string preset;
    std::string_view line;
    while (reader.next(line)) {
        if (n == 0) {
            const int mesh = meshSize3dl(line);
            if (mesh > 0) {
                table = Lut::allocateTable(mesh);  // null above the size limit
                if (!table) {
                    failed = true;
                    break;
                }
                n = mesh;
                entries = std::size_t(n) * n * n;
                collecting = true;
                continue;
            }
        }
        if (collecting && isDataLine3dl(line)) {
            // The file lists blue fastest, then green, then red; the table has red fastest.
            const std::size_t N = std::size_t(n);
            const std::size_t index = (read % N) * N * N + ((read / N) % N) * N + read / (N * N);
            float* entry = table.get() + index * 4;
            scanThreeFloats(line, entry);
            if (!twelveBit && (entry[0] > 1023.0f || entry[1] > 1023.0f || entry[2] > 1023.0f)) twelveBit = true;
            entry[3] = 1.0f;
            if (++read == entries) collecting = false;
        }
        if (blobMode) {
            appendBlobLine(preset, line);
        } else if (!collecting && startsWith(line, kBlobStart)) {
            blobMode = true;
            if (stopAtBlob) break;
        }
    }
    if (!stopAtBlob) blob = std::move(preset);
    if (n == 0 || failed) return Lut();

    // Samples are 10-bit unless one exceeds 1023, in which case the whole file is 12-bit.
    const double maxSample = twelveBit ? 4095.0 : 1023.0;
    float* values = table.get();
    for (std::size_t e = 0; e < entries; ++e, values += 4) {
        values[0] = static_cast<float>(values[0] / maxSample);
        values[1] = static_cast<float>(values[1] / maxSample);
        values[2] = static_cast<float>(values[2] / maxSample);
    }
    return Lut(std::move(table), n, 0.0f, 1.0f, path);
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

// Nothing may escape a reader: it runs inside the host's process.
Lut Lut::loadFromFileCUBE(std::string path, std::string& blob, bool stopAtBlob)
{
    try {
        return readCube(std::move(path), blob, stopAtBlob);
    } catch (...) {
        return Lut();
    }
}

Lut Lut::loadFromFileKVN(std::string path, std::string& blob, bool stopAtBlob)
{
    try {
        return read3dl(std::move(path), blob, stopAtBlob);
    } catch (...) {
        return Lut();
    }
}
