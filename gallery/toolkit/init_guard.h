#pragma once
// The toolkit's init and shutdown for one opening of the window: shutdown runs however the
// opening ends, a throw included.
namespace toolkit {

class InitGuard {
public:
    InitGuard();  // throws when the toolkit cannot start
    ~InitGuard();
    InitGuard(const InitGuard&) = delete;
    InitGuard& operator=(const InitGuard&) = delete;
};

}  // namespace toolkit
