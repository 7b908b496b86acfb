#include "plugin/command_scope.h"

namespace {
// Render and user-interface commands may run at once on different host threads.
thread_local PF_InData* currentInData = nullptr;
}  // namespace

CommandScope::CommandScope(PF_InData* in_data) : previous_(currentInData) { currentInData = in_data; }

CommandScope::~CommandScope() { currentInData = previous_; }

PF_InData* CommandScope::current() { return currentInData; }
