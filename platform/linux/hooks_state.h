// Inside the Linux layer: the hooks a host installed, if any.
#pragma once

#include "platform/dialog_hooks.h"

namespace platform {

// Copies the installed hooks into *out; false (and *out untouched) when none are installed.
bool currentDialogHooks(KolvaneDialogHooks* out);

}  // namespace platform
