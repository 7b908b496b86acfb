#include "gallery/toolkit/init_guard.h"

#include <nanogui/common.h>

namespace toolkit {

InitGuard::InitGuard() { nanogui::init(); }

InitGuard::~InitGuard() { nanogui::shutdown(); }

}  // namespace toolkit
