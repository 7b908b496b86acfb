// Making, finding and releasing the instance record (PluginData) inside its sequence handle.
#pragma once

#include <cstdint>
#include <string>

#include "host/api/ae_effect.h"
#include "plugin/plugin_data.h"

// Process-wide instance counter: the next instance gets this number. Never reset.
extern int32_t PluginsCount;

// Builds a fresh record in `memory` (sizeof(PluginData) bytes): zero bytes, then the next instance
// number, the temporary folder, the two preset paths, an empty LUT and a zero world record. With a
// `home` handle (the one whose memory this is) the record becomes live: it gets the process's token
// and a new id, registered with its handle until releaseRecord.
PluginData* constructRecord(void* memory, PF_Handle home = nullptr);

// Releases what the record owns, takes it out of the registry and leaves an empty record in its
// place, so that a second release or a late command finds nothing to free.
void releaseRecord(PluginData* data);

// The live record behind a sequence handle, read in place: the handle's size is a record's, the
// record carries this process's token and its id is registered with this very handle. Null for
// anything else: a flat record, bytes from a project file, a record already set down, or a byte
// copy of a live record sitting in another handle. Every command that takes the handle as a record
// goes through this test.
PluginData* liveRecord(const PF_InData* in_data, PF_Handle h);

// For a byte copy of a record that still lives in another handle: that handle (the original);
// null when `memory` is not such a copy.
PF_Handle originalOfCopy(const void* memory, uint64_t size);

// Gives `to` (a fresh record) deep copies of what `from` holds: the LUT (a table of its own), the
// preset, the name and the apply flag. Two records never share a name, a world or a table.
void copyRecordContents(PluginData& to, const PluginData& from);

// A new NUL-terminated copy, released with delete[].
char* duplicateText(const std::string& text);

// Replaces lutName and lutNameLength.
void setLutName(PluginData* data, const std::string& name);
