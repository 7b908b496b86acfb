// The PoCL runtime keeps its kernel compiler's allocations until the process ends. They are not
// ours, so the leak checker of the sanitizer build is told to pass over them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpocl.so\n"
           "leak:libLLVM\n"
           "leak:libclang-cpp\n";
}
