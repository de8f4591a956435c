// The colour a well hands the window system: each component rounded to a byte after narrowing to
// float, red lowest.

#include "win/portable/dialogs/ColorWells.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorWells, ComponentsRoundToTheirBytes) {
    const struct {
        double red, green, blue;
        std::uint32_t colorref;
    } cases[] = {
        {1, 0, 0, 0x0000FF},           {0, 1, 0, 0x00FF00},       {0, 0, 1, 0xFF0000},
        {0.5, 0.5, 0.5, 0x808080},     {16 / 255.0, 34 / 255.0, 56 / 255.0, 0x382210},
        {0.001, 0.002, 0.0019, 0x000100}, {0.998, 0.999, 0.9999, 0xFFFFFE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WinForms::ColorToCOLORREF(c.red, c.green, c.blue), c.colorref) << c.red << " " << c.green << " " << c.blue;
}

}  // namespace
