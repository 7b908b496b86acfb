// The in_data of the command running on this thread, for the few helpers that are called without
// it (storing the SaveParam value from the desktop bridge's poll).
#pragma once

#include "host/api/ae_effect.h"

class CommandScope {
public:
    explicit CommandScope(PF_InData* in_data);
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

    // Null outside a command.
    static PF_InData* current();

private:
    PF_InData* previous_;
};
