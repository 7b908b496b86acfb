// The dialog hooks a host installs through the exported KolvaneSetDialogHooks.
#include "platform/dialog_hooks.h"

#include <mutex>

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

}  // namespace platform
