// The two fixed-size records shared with the desktop application, and the mapped file that holds
// each of them. The byte layouts are the exchange format: every offset and size is checked below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

constexpr int kLutPlaneElements = 64 * 64 * 64;  // room for LUTs of 1 to 64 samples an axis

// Application to plug-in: the LUT the user made. Little-endian, no padding.
struct LutMapping {
    int32_t connected;    // 1 once the plug-in opened the application
    int32_t instanceId;   // the instance the LUT is meant for
    int32_t lutReady;     // 1 = a LUT is waiting
    int32_t dimSize;      // samples per axis
    float inputRange0;
    float inputRange1;
    char lutName[256];    // NUL-terminated
    float redPlane[kLutPlaneElements];    // entry i = (b * N + g) * N + r, red fastest
    float greenPlane[kLutPlaneElements];
    float bluePlane[kLutPlaneElements];
};

constexpr size_t kFramePixelBytes = 141557760;  // 4096 x 4320 pixels of 8 bytes

// Plug-in to application: the current frame and the preset hand-shake. Little-endian, no padding.
struct ImageMapping {
    int32_t connected;
    int32_t instanceId;
    int32_t presetBusy;     // 1 while the plug-in writes the frame/preset or reads the app's preset
    int32_t imageReady;     // 1 once the frame and its size fields are in place
    int32_t presetSaved;    // 1 = the application saved its preset for the instance
    char clipName[256];
    int32_t bytesPerPixel;  // 4 (8-bit), 8 (16-bit), 0 (no pixels)
    int32_t frameWidth;
    int32_t frameHeight;
    unsigned char framePixels[kFramePixelBytes];  // bottom row first, R, G, B, A
};

static_assert(sizeof(float) == 4, "floats must be IEEE single precision");
static_assert(offsetof(LutMapping, connected) == 0);
static_assert(offsetof(LutMapping, instanceId) == 4);
static_assert(offsetof(LutMapping, lutReady) == 8);
static_assert(offsetof(LutMapping, dimSize) == 12);
static_assert(offsetof(LutMapping, inputRange0) == 16);
static_assert(offsetof(LutMapping, inputRange1) == 20);
static_assert(offsetof(LutMapping, lutName) == 24);
static_assert(offsetof(LutMapping, redPlane) == 280);
static_assert(offsetof(LutMapping, greenPlane) == 1048856);
static_assert(offsetof(LutMapping, bluePlane) == 2097432);
static_assert(sizeof(LutMapping) == 3146008);

static_assert(offsetof(ImageMapping, connected) == 0);
static_assert(offsetof(ImageMapping, instanceId) == 4);
static_assert(offsetof(ImageMapping, presetBusy) == 8);
static_assert(offsetof(ImageMapping, imageReady) == 12);
static_assert(offsetof(ImageMapping, presetSaved) == 16);
static_assert(offsetof(ImageMapping, clipName) == 20);
static_assert(offsetof(ImageMapping, bytesPerPixel) == 276);
static_assert(offsetof(ImageMapping, frameWidth) == 280);
static_assert(offsetof(ImageMapping, frameHeight) == 284);
static_assert(offsetof(ImageMapping, framePixels) == 288);
static_assert(sizeof(ImageMapping) == 141558048);

// One record in a file of the temporary folder, mapped shared so that the desktop application
// sees the same bytes. Made once when the library loads and kept for the life of the process.
//
// The file is created with mode 0600 (an existing one is set to 0600), opened without following a
// symbolic link, refused when it is not a regular file owned by this user or has a second name.
// With create it is emptied when no other process uses it (record_file.h), its blocks are reserved
// at `size` bytes, and it is mapped; the descriptor kept with the mapping holds a shared lock. Any
// failure writes one "MemoryMappingFile fail! ..." line to the standard error stream and leaves the
// object unmapped (is_open() false): the host process goes on. The Windows build keeps each record
// in a named mapping of the paging file instead (platform/windows/named_mapping.cpp).
template <typename T>
class MemoryMappingFile {
public:
    MemoryMappingFile(const std::string& name, int32_t size, bool create, bool noLock);
    ~MemoryMappingFile();
    MemoryMappingFile(const MemoryMappingFile&) = delete;
    MemoryMappingFile& operator=(const MemoryMappingFile&) = delete;

    T* data() const { return mappedData; }
    bool is_open() const { return mappedData != nullptr; }
    const std::string& path() const { return filePath; }

private:
    bool fail(const std::string& what);  // writes the message line, releases, returns false
    bool open(bool create);
    void cleanup();

    std::string filePath;
    int32_t fileDescriptor = -1;
    int64_t fileSize = 0;  // size of the file as found when it was opened (0 for a new one)
    int32_t mappedSize = 0;
    bool noLock = true;
    T* mappedData = nullptr;
    void* mappingHandle = nullptr;  // the named mapping object, on a platform that has one
};

extern template class MemoryMappingFile<ImageMapping>;
extern template class MemoryMappingFile<LutMapping>;

constexpr const char* kImageMappingName = "$LutSharedImage$";
constexpr const char* kLutMappingName = "$LutShared$";

// The two records, made at load in this order (frame first). They are never replaced while the
// plug-in runs; tests point them at records of their own.
extern std::unique_ptr<MemoryMappingFile<ImageMapping>> fileMapping;
extern std::unique_ptr<MemoryMappingFile<LutMapping>> lutFileMapping;

// Both records are mapped: the exchange with the application can run.
inline bool sharedRecordsAvailable() {
    return fileMapping && fileMapping->is_open() && lutFileMapping && lutFileMapping->is_open();
}

// The flag fields are the only coordination with the application's process: everything written
// before a flag is set reaches the record first, and nothing is read before the flag it depends on.
inline void writeFlag(int32_t& flag, int32_t value) {
    __atomic_store_n(&flag, value, __ATOMIC_RELEASE);
}
inline int32_t readFlag(const int32_t& flag) {
    return __atomic_load_n(&flag, __ATOMIC_ACQUIRE);
}
