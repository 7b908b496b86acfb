// Kept apart from the toolkit's headers: Xlib's macros clash with Eigen's names.
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace guitest {

unsigned long x11WindowOf(GLFWwindow* window) { return glfwGetX11Window(window); }

}  // namespace guitest
