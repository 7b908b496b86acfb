// Starting the desktop application with its "-plugin" command line.
#pragma once

#include <string>

// The value is the mode argument of access(); only read permission is used.
enum AccessKind : int { AccessRead = 4 };

// Process name of the running desktop application.
constexpr const char* kApplicationProcessName = "KolvaneMac";

// Starts the application named by the preferences' ProgramPath with "-plugin" and path (when not
// empty) as separate arguments, no shell involved; modal waits until it exits. Returns at once when
// the application already runs. Problems (a ProgramPath that cannot be started among them) are
// shown as message boxes; the caller is not told.
void startKolvane(const std::string& path, bool modal);

// Whether to wait for the application: ModalPluginMode missing/empty or exactly "1".
bool isModalMode();

// True when a running process's short command name is exactly name.
bool find_pids(const char* name);

bool isPathAccessible(const char* path, AccessKind mode);
// access(path, mode) == 0 for a path that is valid UTF-8; false otherwise.
bool isPathAccessibleFunc(const char* path, AccessKind mode);
