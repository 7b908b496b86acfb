// The PoCL runtime keeps its kernel compiler's allocations until the process ends. They are not
// ours, so the leak checker of the sanitizer build is told to pass over them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpocl.so\n"
           "leak:libLLVM\n"
           "leak:libclang-cpp\n";
}

// The sanitizer runtime's tracking of dynamic TLS (through __tls_get_addr) has recorded a bogus
// block in these processes, on which the leak checker's exit-time thread scan crashed. Leaks are
// still checked; only that tracking is off.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
