#include "gallery/toolkit/pending_input.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace toolkit {

void discardPendingInput(GLFWwindow* window) {
    Display* display = glfwGetX11Display();
    const ::Window handle = window ? glfwGetX11Window(window) : 0;
    if (!display || !handle)
        return;
    // The round trip brings every event the server produced before it into the queue.
    XSync(display, False);
    XEvent event;
    while (XCheckWindowEvent(display, handle, ButtonPressMask | ButtonReleaseMask | KeyPressMask, &event)) {
    }
}

}  // namespace toolkit
