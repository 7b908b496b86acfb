// Making, finding and releasing the instance record (PluginData) inside its sequence handle.
#pragma once

#include <cstdint>
#include <string>

#include "host/api/ae_effect.h"
#include "plugin/plugin_data.h"

// Process-wide instance counter: the next instance gets this number. Never reset.
extern int32_t PluginsCount;

// Builds a fresh record in `memory` (sizeof(PluginData) bytes): zero bytes, then the next instance
// number, the temporary folder, the two preset paths, an empty LUT and a zero world record.
PluginData* constructRecord(void* memory);

// Releases what the record owns and leaves an empty record in its place, so that a second release
// or a late command finds nothing to free.
void releaseRecord(PluginData* data);

// The live record behind a sequence handle, read in place; null when the handle is null or holds
// something else (for instance the flat record a host passes around after flattening).
PluginData* liveRecord(const PF_InData* in_data, PF_Handle h);
// The same test on locked memory of a known size.
bool isLiveRecord(const void* memory, uint64_t size);

// A new NUL-terminated copy, released with delete[].
char* duplicateText(const std::string& text);

// Replaces lutName and lutNameLength.
void setLutName(PluginData* data, const std::string& name);
