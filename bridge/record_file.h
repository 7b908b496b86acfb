// Sharing a record file between processes that load the plug-in. Every process holds a shared lock
// (flock) on the descriptor it keeps with its mapping, so a loader can tell whether anyone still
// uses a record before it empties it. The desktop application takes no lock: while it runs, no
// record is emptied.
#pragma once

#include <cstdint>

// Takes (or goes back to) the shared lock, waiting while another loader empties the file.
bool lockShared(int fd);

// Readies an open record file (currently foundSize bytes) to be mapped at size bytes: when no other
// process holds it and the desktop application is not running, it is emptied by zero-filling at
// full size (never truncated below the record: another mapping would lose its pages); its blocks
// are then reserved, so that writing through the mapping can never fail for want of space; and the
// descriptor is left holding the shared lock. Returns null, or the failure's message text.
const char* prepareRecordFile(int fd, int64_t size, int64_t foundSize);
