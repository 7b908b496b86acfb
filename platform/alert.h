// A modal alert box of the platform: what message_box builds and shows. The selection and style
// tables live in bridge/message_box.cpp; this layer only shows the box and reports the button.
#pragma once

#include <string>
#include <vector>

namespace platform {

// How the box looks.
enum AlertStyle : int {
    AlertStyleWarning = 0,
    AlertStyleInformational = 1,
    AlertStyleCritical = 2,
};

// What runModalAlert returns: the first added button, the second, ... Anything else (the box
// closed by other means, or no display to show it on) is kAlertNoButton.
constexpr int kAlertFirstButtonReturn = 1000;
constexpr int kAlertSecondButtonReturn = 1001;
constexpr int kAlertNoButton = 0;

struct Alert {
    std::string messageText;      // the bold headline
    std::string informativeText;  // the text under it; line feeds start new lines
    int style = AlertStyleWarning;
    std::vector<std::string> buttons;  // titles, first button first
};

// Shows the alert and blocks until a button is pressed. Without a display it writes one line to
// the standard error stream and returns kAlertNoButton at once.
int runModalAlert(const Alert& alert);

// When a host installed dialog hooks, lets the hook answer the box: true with *selection set.
// style and buttons are the caller's BoxStyle and BoxButtons values.
bool answerMessageBoxByHook(const std::string& title, const std::string& message, int style, int buttons,
                            int* selection);

}  // namespace platform
