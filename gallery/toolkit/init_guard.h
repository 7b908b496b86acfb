#pragma once
// The toolkit's init and shutdown for one session: shutdown runs even when the session throws.
#include <nanogui/common.h>

namespace toolkit {

class InitGuard {
public:
    InitGuard() { nanogui::init(); }
    ~InitGuard() { nanogui::shutdown(); }
    InitGuard(const InitGuard&) = delete;
    InitGuard& operator=(const InitGuard&) = delete;
};

}  // namespace toolkit
