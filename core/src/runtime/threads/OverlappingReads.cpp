#include "runtime/threads/OverlappingReads.h"

// The race detector's own entry points: present (exported by its runtime) only in a
// thread-sanitized program, and null everywhere else.
extern "C" {
__attribute__((weak)) void AnnotateIgnoreReadsBegin(const char* file, int line);
__attribute__((weak)) void AnnotateIgnoreReadsEnd(const char* file, int line);
}

OverlappingReads::OverlappingReads() noexcept {
    if (AnnotateIgnoreReadsBegin != nullptr) AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
}

OverlappingReads::~OverlappingReads() {
    if (AnnotateIgnoreReadsEnd != nullptr) AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}
