// The one thread on which the Linux layer makes every GTK call. GTK may only be used from the
// thread that started it, while the plug-in's dialogs are asked for from any host thread (the
// render thread among them). The thread starts at the first dialog, never at load.
#pragma once

#include <functional>

namespace platform {

// Runs task on the GTK thread and returns once it has run (rethrowing what it threw). A call made
// on the GTK thread itself runs the task directly.
void runOnGtkThread(const std::function<void()>& task);

// True on the GTK thread.
bool onGtkThread();

}  // namespace platform
