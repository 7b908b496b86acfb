// The dialog hooks a host installs through the exported KolvaneSetDialogHooks (portable: the
// Windows build compiles this file too).
#include "platform/dialog_hooks.h"

#include <mutex>

#include "platform/alert.h"
#include "platform/linux/hooks_state.h"

namespace {
std::mutex hooksMutex;
KolvaneDialogHooks installedHooks{};
bool hooksInstalled = false;
}  // namespace

extern "C" void KolvaneSetDialogHooks(const KolvaneDialogHooks* hooks) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    hooksInstalled = hooks != nullptr;
    installedHooks = hooks ? *hooks : KolvaneDialogHooks{};
}

namespace platform {

bool currentDialogHooks(KolvaneDialogHooks* out) {
    std::lock_guard<std::mutex> lock(hooksMutex);
    if (hooksInstalled) *out = installedHooks;
    return hooksInstalled;
}

bool answerMessageBoxByHook(const std::string& title, const std::string& message, int style, int buttons,
                            int* selection) {
    KolvaneDialogHooks hooks;
    if (!currentDialogHooks(&hooks) || !hooks.messageBox) return false;
    *selection = hooks.messageBox(hooks.ctx, title.c_str(), message.c_str(), style, buttons);
    return true;
}

}  // namespace platform
