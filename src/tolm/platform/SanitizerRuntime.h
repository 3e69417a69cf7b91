// Whether the program is built with a sanitizer whose runtime takes over what the crash catcher does:
// the fatal signals, the start of every thread and the allocator. The catcher then stands aside. gcc
// says so by a macro of its own, clang only through __has_feature; neither answers the other's test.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TOLM_SANITIZER_RUNTIME 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define TOLM_SANITIZER_RUNTIME 1
#endif
#endif
