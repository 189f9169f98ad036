#ifndef VYX_SANITIZED_BUILD_H
#define VYX_SANITIZED_BUILD_H

// VYX_SANITIZED_BUILD: this build runs under AddressSanitizer or ThreadSanitizer (GCC's or
// clang's macros). Their runtimes replace malloc (its tunables and page reuse do not apply) and
// do not see streaming stores.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYX_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VYX_SANITIZED_BUILD 1
#endif
#endif

#endif
