// Leak-check suppressions for every test executable, so a plain `ctest` in a
// sanitizer build reads the repository's list of system-library leaks without any
// environment set up. LSAN_OPTIONS, when set, still takes precedence.

extern "C" const char* __lsan_default_options() {
    return "suppressions=" VELMORA_SOURCE_DIR "/lsan.supp:print_suppressions=0";
}
