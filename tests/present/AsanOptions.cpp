// Mesa and libdbus keep some allocations until the process ends, which the leak checker of the
// sanitizer build would report; the window and audio tests run without it. (Only read by that build.)
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name the sanitizer looks for.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
