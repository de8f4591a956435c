#include "boundaries/ring/Ring.h"

const char* Ring::Error::what() const noexcept {
    switch (fCode) {
        case kStartOutOfBounds: return "Ring: Start value supplied to constructor is out of bounds";
        case kDereferenceEnd: return "Ring: Dereference of end() iterator";
        default: return "Ring: unknown error";
    }
}
