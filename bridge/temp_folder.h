// The temporary folder where the desktop application and the plug-in meet: the shared records,
// the preset files. One definition for the whole plug-in (the instance record's paths use it too).
#pragma once

#include <string>

// TMPDIR with exactly one trailing '/', or "/tmp/" when TMPDIR is unset or empty. Read afresh at
// every call.
std::string temporaryFolder();
