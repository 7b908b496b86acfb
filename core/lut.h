// One 3D colour look-up table: a small record that shares its entry table.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// The record is stored byte for byte inside host handles that the host may move, so every member
// must stay valid when its bytes are copied to a new address: plain values, a shared_ptr (two
// pointers to heap memory) and a heap-allocated name. Never a std::string member (its short-string
// buffer points into the object itself).
class Lut {
public:
    // Largest edge size a LUT file or downloaded blob may declare. Real LUTs stop at 129; a table
    // of 256 (256 MiB) is the most that a file someone else wrote may make us allocate.
    static constexpr int kMaxDimSize = 256;

    // A zero-filled table of 4 * dimSize^3 floats for a new Lut; null when dimSize is outside
    // 1..kMaxDimSize or the memory cannot be had. Never throws.
    static std::shared_ptr<float[]> allocateTable(int dimSize);
    // The same with a limit of the caller's own (the effect's flat records keep larger tables).
    static std::shared_ptr<float[]> allocateTable(int dimSize, int maxDimSize);

    Lut();  // empty: not loaded, no table, range 0..1, size 0, name ""
    // Takes shared ownership of a table of 4 * dimSize^3 floats.
    Lut(std::shared_ptr<float[]> data, int dimSize, float inputRange0, float inputRange1);
    Lut(std::shared_ptr<float[]> data, int dimSize, float inputRange0, float inputRange1, const std::string& name);
    // Decodes a LUT blob downloaded from the online library; the buffer is only read.
    Lut(const unsigned char* bytes, int size);
    // The most bytes a blob can need, judged from its first size bytes: the largest table's until
    // the header has arrived, then what its edge size needs (an edge size no table may have needs
    // no more than the smallest blob).
    static size_t blobSizeLimit(const unsigned char* head, size_t size);

    Lut(const Lut& other);             // shares the table, duplicates the name
    Lut(Lut&& other) noexcept;         // shares the table, takes the name (source's name becomes "")
    Lut& operator=(Lut&& other) noexcept;
    Lut& operator=(const Lut& other);  // shares the table, duplicates the name
    ~Lut();

    bool isLoaded() const { return loaded; }
    float* getData() const { return data.get(); }
    const std::shared_ptr<float[]>& getTable() const { return data; }
    int getDimSize() const { return dimSize; }
    float getInputRange0() const { return inputRange0; }
    float getInputRange1() const { return inputRange1; }
    std::string getName() const;

    // Readers of the two text formats. format 0: .cube, 1: .3dl, anything else: the empty Lut.
    // stopAtBlob: stop at the "#64BLOB" line and leave blob untouched; otherwise blob receives the
    // collected preset text. They never throw and never leave a partly filled record.
    static Lut loadFromFile(std::string path, std::string& blob, bool stopAtBlob, int format);
    static Lut loadFromFileCUBE(std::string path, std::string& blob, bool stopAtBlob);
    static Lut loadFromFileKVN(std::string path, std::string& blob, bool stopAtBlob);

private:
    bool loaded = false;
    std::shared_ptr<float[]> data;
    float inputRange0 = 0.0f;
    float inputRange1 = 1.0f;
    int dimSize = 0;
    std::unique_ptr<char[]> name;  // NUL-terminated; null means ""
};
