// Whether this test program is built with AddressSanitizer (the sanitizer
// build, build-asan/). Some cases cannot run there: it reserves terabytes of
// shadow memory at start (no address-space limit), its allocator ends the
// process where an allocation fails instead of returning null, and its leak
// check at exit needs /proc and a thread of its own.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVANE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVANE_ASAN 1
#endif
#endif

#ifdef LUMIVANE_ASAN
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
