/*
 * Shows the user an alert unless a hook answers first. showMessage and the three-argument showBox
 * both lead into the four-argument showBox, which tries the hook and otherwise builds an alert
 * from getAlertStyle and setButtons, then maps the pressed button back through getSelection.
 */
#include "bridge/message_box.h"

#include <utility>

void showMessage(std::string title, std::string text) {
    // The selection is dropped; with a single OK button it can only be OK or None.
    showBox(text.c_str(), title.c_str(), BoxStyle::Critical);
}

BoxSelection showBox(const char* message, const char* title, BoxStyle style) {
    return showBox(message, title, style, BoxButtons::OK);
}

BoxSelection showBox(const char* message, const char* title, BoxStyle style, BoxButtons buttons) {
    const std::string headline = title ? title : "";
    const std::string body = message ? message : "";
    int hooked = 0;
    // A hooked answer is cast straight to a selection and no alert is shown, so the hook's int
    // must use BoxSelection's numbering.
    if (platform::answerMessageBoxByHook(headline, body, static_cast<int>(style), static_cast<int>(buttons),
                                         &hooked))
        return static_cast<BoxSelection>(hooked);

    platform::Alert alert;
    alert.messageText = headline;
    alert.informativeText = body;
    alert.style = getAlertStyle(style);
    setButtons(alert, buttons);
    return getSelection(platform::runModalAlert(alert), buttons);
}

int getAlertStyle(BoxStyle style) {
    switch (style) {
        case BoxStyle::Info: return platform::AlertStyleInformational;
        case BoxStyle::Warning: return platform::AlertStyleWarning;
        case BoxStyle::Critical: return platform::AlertStyleCritical;
        // A question is shown with the warning style.
        case BoxStyle::Question: return platform::AlertStyleWarning;
    }
    return platform::AlertStyleInformational;
}

void setButtons(platform::Alert& alert, BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::OKCancel:
            alert.buttons.push_back("OK");
            alert.buttons.push_back("Cancel");
            return;
        case BoxButtons::YesNo:
            alert.buttons.push_back("Yes");
            alert.buttons.push_back("No");
            return;
        case BoxButtons::OK:
        default:
            alert.buttons.push_back("OK");
            return;
    }
}

BoxSelection getSelection(int response, BoxButtons buttons) {
    // Button order follows setButtons: the first return is OK or Yes, the second Cancel or No. Any
    // other response, or a second button on an OK box, gives None.
    const bool first = response == platform::kAlertFirstButtonReturn;
    const bool second = response == platform::kAlertSecondButtonReturn;
    switch (buttons) {
        case BoxButtons::OK: return first ? BoxSelection::OK : BoxSelection::None;
        case BoxButtons::OKCancel:
            return first ? BoxSelection::OK : second ? BoxSelection::Cancel : BoxSelection::None;
        case BoxButtons::YesNo: return first ? BoxSelection::Yes : second ? BoxSelection::No : BoxSelection::None;
    }
    return BoxSelection::None;
}
