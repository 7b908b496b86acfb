// The effect as the fuzz targets drive it: the instrumented module loaded into the stand-in host,
// with its shared records in a temporary folder of the fuzzing process's own.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "host/standin/standin.h"

namespace fuzzhost {

// Removes the temporary folder when the process ends normally.
struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/tmp/kolvane-fuzz-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Loaded once per process: loading costs far more than one input. TMPDIR must point at the scratch
// folder before the module makes its records.
inline std::shared_ptr<standin::Module> module() {
    static ScratchFolder scratch;
    static std::shared_ptr<standin::Module> loaded = standin::Module::load(KOLVANE_FUZZ_PLUGIN_PATH);
    return loaded;
}

// A host with the effect's parameters declared (GLOBAL_SETUP, PARAMS_SETUP) but no instance record.
inline std::unique_ptr<standin::Host> hostWithoutRecord() {
    auto host = std::make_unique<standin::Host>(module());
    if (host->globalSetup() != PF_Err_NONE || host->paramsSetup() != PF_Err_NONE) __builtin_trap();
    return host;
}

}  // namespace fuzzhost
