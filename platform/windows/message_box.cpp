// System message boxes: task-modal, no owner window, the texts through the wide call so that
// names outside ASCII show correctly.
#include <windows.h>

#include "platform/alert.h"
#include "platform/windows/text_conversion.h"

namespace platform {

namespace {

UINT buttonsFor(const Alert& alert) {
    if (alert.buttons.size() < 2) return MB_OK;
    return alert.buttons.front() == "Yes" ? MB_YESNO : MB_OKCANCEL;
}

int responseFor(int answer) {
    switch (answer) {
        case IDOK:
        case IDYES: return kAlertFirstButtonReturn;
        case IDCANCEL:
        case IDNO: return kAlertSecondButtonReturn;
        default: return kAlertNoButton;
    }
}

}  // namespace

int runModalAlert(const Alert& alert) {
    // The headline is the caption; the box shows no icon.
    const int answer = MessageBoxW(nullptr, utf8ToWide(alert.informativeText).c_str(),
                                   utf8ToWide(alert.messageText).c_str(), MB_TASKMODAL | buttonsFor(alert));
    return responseFor(answer);
}

}  // namespace platform
