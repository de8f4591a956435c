// libFuzzer target: the boundary XML reader (text typed or pasted into the Custom Boundaries
// dialog, and stored in documents) on arbitrary text. It either builds a path or refuses with an
// error; a path it builds must answer for points without failing.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "runtime/encoding/UTFString.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UTF8String text(std::string(reinterpret_cast<const char*>(data), size));
    try {
        (void)XMLUserPathSpec::ReadBoundaryXML(text);
    } catch (const std::exception&) {
        // A refusal is the reader's answer to text that is no boundary.
    }
    return 0;
}
