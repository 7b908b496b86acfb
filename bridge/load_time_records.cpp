// The two shared records, made when the library is loaded: the frame record first, then the LUT
// record. A record that cannot be made stays unmapped and the exchange reports itself unavailable.
#include "bridge/shared_records.h"

std::unique_ptr<MemoryMappingFile<ImageMapping>> fileMapping =
    std::make_unique<MemoryMappingFile<ImageMapping>>(kImageMappingName, sizeof(ImageMapping), true, true);
std::unique_ptr<MemoryMappingFile<LutMapping>> lutFileMapping =
    std::make_unique<MemoryMappingFile<LutMapping>>(kLutMappingName, sizeof(LutMapping), true, true);
