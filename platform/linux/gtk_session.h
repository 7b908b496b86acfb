// GTK 3 for the Linux dialogs: started once, on first need, and only when a display exists.
#pragma once

namespace platform {

// True when a display is present and GTK could be started on it (on the GTK thread).
bool gtkDisplayAvailable();

// Lets GTK finish pending work (a closed dialog disappears from the screen). On the GTK thread only.
void drainGtkEvents();

}  // namespace platform
