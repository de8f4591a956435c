#pragma once
// Documents of known pages for the shell's tests, natively and under Wine (plain types: the Wine
// side includes this header too; it is built into both the native tests and the Wine tests' copy
// of the core).

#include <cstdint>
#include <string>
#include <vector>

namespace PageFixtures {

// A filled rectangle of one colour (0x00RRGGBB) in document points.
struct Patch {
    std::uint32_t color = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Writes a document of a `width` x `height` point page holding one coloured polygon per patch,
// the first in front; false when it cannot be written.
bool WriteDocument(const std::string& path, double width, double height, const std::vector<Patch>& patches) noexcept;

}  // namespace PageFixtures
