#pragma once
// KESTRUNE_NONBLOCKING marks a real-time entry point: a function that, and everything it calls,
// never allocates, locks, waits or makes a blocking system call. It goes after the parameter list
// (after const, before override): `void Render(const RenderTarget& target) KESTRUNE_NONBLOCKING;`.
//
// The real-time sanitizer build (KESTRUNE_RTSAN=1, clang's -fsanitize=realtime) makes it clang's
// nonblocking function type attribute, so that every call made while one runs is checked at run
// time; everywhere else it is empty.
#if defined(KESTRUNE_RTSAN) && KESTRUNE_RTSAN
#if !defined(__clang__)
#error "KESTRUNE_RTSAN needs clang with -fsanitize=realtime"
#endif
#define KESTRUNE_NONBLOCKING [[clang::nonblocking]]
#else
#define KESTRUNE_NONBLOCKING
#endif
