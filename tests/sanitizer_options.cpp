// Sanitizer settings built into every test program, so that a report fails the test however
// the program is started (ctest, a debugger, by hand).
#ifndef VENNORA_LSAN_SUPPRESSIONS
#error "VENNORA_LSAN_SUPPRESSIONS must name the leak suppression file"
#endif

extern "C" {
const char* __asan_default_options() {
    return "detect_leaks=1:halt_on_error=1";
}
const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
const char* __lsan_default_options() {
    return "print_suppressions=0:suppressions=" VENNORA_LSAN_SUPPRESSIONS;
}
}
