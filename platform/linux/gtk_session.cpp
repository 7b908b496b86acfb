#include "platform/linux/gtk_session.h"
#include "platform/linux/gtk_thread.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {
bool displayNamed() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

bool gtkDisplayAvailable() {
    // Without a display variable GTK is never touched (and no thread started), so a headless host
    // stays quiet.
    if (!displayNamed()) return false;
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { runOnGtkThread([] { started = gtk_init_check(nullptr, nullptr); }); });
    return started;
}

void drainGtkEvents() {
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace platform
