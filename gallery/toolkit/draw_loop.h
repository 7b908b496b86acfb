#pragma once
// Drawing all open screens of the toolkit: one guarded pass (drawall), and the main loop that
// repeats passes between waits for window events until no screen is left to draw. Both share the
// pass flag, so a pass started from a callback inside another pass draws nothing.
#include <map>

#include <nanogui/screen.h>

// The toolkit's registry of open screens (no header of the toolkit declares it).
namespace nanogui {
extern std::map<GLFWwindow*, Screen*> __nanogui_screens;
}

namespace toolkit {

// One pass over the screens in registry order. True when every screen was drawn, or when a pass
// was already under way (then nothing is drawn). False with no screen, or at the first screen
// that is hidden or was asked to close (that one is hidden; the screens after it are not drawn).
bool drawall();

// The same pass, drawing only the screens that need it: ours when an event reached them or they
// asked for it since their last drawing (other screens are always drawn). An idle window costs
// nothing here; a screen asked to close still ends the pass.
bool drawChanged();

// Runs passes and waits for events on this thread until no screen is left to draw; refresh > 0
// starts a thread that wakes the wait every refresh milliseconds. Returns at once when the loop
// already runs. Standard exceptions end the loop with one line on stderr; others end it quietly.
void mainloop(int refresh);

// Asks the running loop to end after its current turn.
void leave();

// Whether the main loop runs.
bool mainloopActive();

// Whether a drawing pass is under way.
bool passRunning();

}  // namespace toolkit
