#include "gallery/web_link.h"

#include "bridge/launch.h"

void openWebAddress(const std::string& address) {
    // The opener may wait for the browser to exit, so the window does not wait for it.
    spawnProgram("xdg-open", {"xdg-open", address}, false, true);
}
