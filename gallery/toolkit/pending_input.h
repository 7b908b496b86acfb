#pragma once
// The window system's side of dropping input: removes the button presses and releases and the key
// presses queued for a window, after first collecting everything the system has sent so far.
// (The X11 form is built here; Cocoa's discardEventsMatchingMask and Win32's PeekMessage with
// PM_REMOVE do the same for the other systems.)
struct GLFWwindow;

namespace toolkit {

void discardPendingInput(GLFWwindow* window);

}  // namespace toolkit
