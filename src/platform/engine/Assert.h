#pragma once
// PW_ASSERT(condition, "reason"): the channel for a programmer's error (bad data takes the other one:
// log and carry on). A failed assertion logs the condition, the reason, the file and the line, then
// aborts. It checks in debug builds (no NDEBUG) and wherever PW_ASSERTS is defined (the test builds
// and, by default, every build but Release); elsewhere it is compiled out and the condition is not
// evaluated, so a condition must have no effect the program needs.
namespace engine {

[[noreturn]] void AssertFailed(const char* condition, const char* reason, const char* file, int line);

} // namespace engine

#if !defined(NDEBUG) || defined(PW_ASSERTS)
#define PW_ASSERTIONS_ON 1
#define PW_ASSERT(condition, reason)                                                                         \
    ((condition) ? static_cast<void>(0) : ::engine::AssertFailed(#condition, reason, __FILE__, __LINE__))
#else
#define PW_ASSERTIONS_ON 0
#define PW_ASSERT(condition, reason) static_cast<void>(sizeof(!(condition)))
#endif
