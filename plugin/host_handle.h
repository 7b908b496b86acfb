// Locking a host handle for the length of a scope.
#pragma once

#include "host/api/ae_effect.h"

// Locks in the constructor and unlocks in the destructor, only when the lock gave memory (a
// failed lock is not undone by an unlock the host did not expect).
class HandleLock {
public:
    using LockFn = void* (*)(PF_Handle);
    using UnlockFn = void (*)(PF_Handle);

    HandleLock(LockFn lock, UnlockFn unlock, PF_Handle h)
        : unlock_(unlock), handle_(h), memory_(h && lock ? lock(h) : nullptr) {}
    // With the utility callbacks of in_data.
    HandleLock(const PF_InData* in_data, PF_Handle h)
        : HandleLock(in_data->utils ? in_data->utils->host_lock_handle : nullptr,
                     in_data->utils ? in_data->utils->host_unlock_handle : nullptr, h) {}
    ~HandleLock() { release(); }
    HandleLock(const HandleLock&) = delete;
    HandleLock& operator=(const HandleLock&) = delete;

    void* get() const { return memory_; }
    template <typename T>
    T* as() const { return static_cast<T*>(memory_); }

    // Unlocks now (the destructor then does nothing).
    void release() {
        if (memory_ && unlock_) unlock_(handle_);
        memory_ = nullptr;
    }

private:
    UnlockFn unlock_;
    PF_Handle handle_;
    void* memory_;
};
