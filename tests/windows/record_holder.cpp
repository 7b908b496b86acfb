// A second process holding the LUT record "$LutShared$": "record_holder full" makes it at the
// record's size with a LUT waiting (lutReady 1, instance 7, name "Held"); "record_holder small"
// makes it 4096 bytes long. It signals the event "KolvaneHolderReady" and keeps the record until
// the event "KolvaneHolderQuit" is set (at most a minute).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const bool full = argc > 1 && std::string(argv[1]) == "full";
    const DWORD size = full ? 3146008 : 4096;
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, "$LutShared$");
    if (mapping == nullptr) return 3;
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size));
    if (view == nullptr) return 4;
    if (full) {
        const int32_t instance = 7, ready = 1, dimSize = 2;
        std::memcpy(view + 4, &instance, 4);
        std::memcpy(view + 12, &dimSize, 4);
        std::memcpy(view + 24, "Held", 5);
        std::memcpy(view + 8, &ready, 4);
    }
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "KolvaneHolderReady");
    HANDLE quit = CreateEventA(nullptr, TRUE, FALSE, "KolvaneHolderQuit");
    SetEvent(ready);
    WaitForSingleObject(quit, 60000);
    return 0;
}
