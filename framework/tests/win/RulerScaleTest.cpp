// The rulers' arithmetic: the step for the zoom in every unit, the 16, 20 and 10 subdivisions,
// the labels (fractions of an inch, decimals with the one extra digit), the two-column ticks,
// negative positions shown by magnitude and the zero point.

#include "win/portable/RulerScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace WinRulers;

// The distance is the ruler length that a label needs: the cases take 60 pixels for decimal units
// and 85 for inches. Decimal steps are 1, 2, 2.5 or 5 times a power of ten, inch steps are powers
// of two.
TEST(RulerSteps, TheSmallestRoundStepNotBelowTheDistance) {
    struct Case {
        double distance;
        // True for inches, which are divided by halves; false for the decimal units.
        bool fractional;
        double step;
        // For 0.25 this is 1, not 2: the second digit is left to Label, which adds it where a
        // value needs it.
        int decimals;
        double denominator;
    } cases[] = {
        {60 / (72 / 25.4), false, 25, 0, 1},        // mm at a point a pixel: 21.2 mm
        {60.0, false, 100, 0, 1},                   // points at a point a pixel
        {0.22, false, 0.25, 1, 1},                  // cm
        {0.2, false, 0.2, 1, 1},                    // exactly a step
        {0.000031, false, 0.0001, 4, 1},            // the smallest base
        {3.1, false, 5, 0, 1},
        {7, false, 10, 0, 1},
        {4.1e11, false, 5e11, 0, 1},
        {6e12, false, 6e12, 0, 1},                  // beyond the bases: itself
        {85.0 / 72, true, 2, 0, 1},                 // inches at a point a pixel
        {85 * 0.25 / 72, true, 0.5, 0, 2},          // inches at a quarter point a pixel
        {0.2, true, 0.25, 0, 4},
        {1e-9, true, 1.0 / 65536, 0, 65536},
        {3e6, true, 1048576, 0, 1},                 // the largest power
    };
    for (const Case& c : cases) {
        const Step step = ChooseStep(c.distance, c.fractional);
        EXPECT_DOUBLE_EQ(step.size, c.step) << c.distance;
        // The decimals of a fractional step are not compared; the zeros in those rows are fillers.
        if (!c.fractional) {
            EXPECT_EQ(step.decimals, c.decimals) << c.distance;
        }
        EXPECT_EQ(step.denominator, c.denominator) << c.distance;
    }
}

TEST(RulerSteps, SixteenTwentyOrTenSubdivisions) {
    // The entries are tick lengths as parts of the ruler's depth, starting with the full-depth
    // tick that carries the label. For inches the half is 0.35, the quarters 0.3, the eighths 0.25
    // and the sixteenths 0.18.
    const std::vector<double> inches = Subdivisions(true, 500);
    ASSERT_EQ(inches.size(), 16u);
    EXPECT_EQ(inches, (std::vector<double>{1, 0.18, 0.25, 0.18, 0.3, 0.18, 0.25, 0.18, 0.35, 0.18, 0.25, 0.18, 0.3, 0.18,
                                           0.25, 0.18}));
    EXPECT_EQ(Subdivisions(false, 72), (std::vector<double>{1, 0.2, 0.2, 0.2, 0.2, 0.4, 0.2, 0.2, 0.2, 0.2}))
        << "a step of exactly 72 pixels is not wide";
    // Just over 72 pixels the decimal step is cut into 20 parts instead of 10, with the half at
    // index 10.
    const std::vector<double> wide = Subdivisions(false, 72.5);
    ASSERT_EQ(wide.size(), 20u);
    for (std::size_t i = 1; i < 20; ++i) EXPECT_EQ(wide[i], i == 10 ? 0.5 : (i % 2 ? 0.18 : 0.3)) << i;
    EXPECT_EQ(wide[0], 1);
}

TEST(RulerLabels, FractionsOfAnInchInLowestTermsAndDecimalsWithOneMoreDigitWhereNeeded) {
    // The fields are size, decimals and denominator.
    const Step half{0.5, 0, 2}, sixteenth{1.0 / 16, 0, 16}, twoInches{2, 0, 1};
    const Step quarterCm{0.25, 1, 1}, twentyFiveMm{25, 0, 1}, tenth{0.1, 1, 1};
    // Fractions are rounded to the step's denominator and then reduced: 0.75 is 12/16 and prints
    // as 3/4, and 0.9999999999 rounds to 16/16 and prints as 1. The sign is dropped, so -1.5 reads
    // like 1.5.
    struct Case {
        double value;
        bool fractional;
        Step step;
        const char* text;
    } cases[] = {
        {0, true, half, "0"},          {0.5, true, half, "1/2"},       {1, true, half, "1"},
        {1.5, true, half, "1+1/2"},    {-1.5, true, half, "1+1/2"},    {2.125, true, sixteenth, "2+1/8"},
        {0.75, true, sixteenth, "3/4"}, {0.9999999999, true, sixteenth, "1"},
        {4, true, twoInches, "4"},     {-6, true, twoInches, "6"},
        {0, false, quarterCm, "0.0"},  {0.25, false, quarterCm, "0.25"}, {0.5, false, quarterCm, "0.5"},
        {0.75, false, quarterCm, "0.75"}, {1, false, quarterCm, "1.0"},
        {25, false, twentyFiveMm, "25"}, {-25, false, twentyFiveMm, "25"}, {0.3, false, tenth, "0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Label(c.value, c.fractional, c.step), c.text) << c.value;
}

TEST(RulerMarks, MillimetresAtAPointAPixel) {
    RulerScale ruler;
    // The arguments are the position at pixel 0, the points per pixel and the unit. The units used
    // here are 0 for millimetres, 1 for centimetres, 2 for inches and 3 for points.
    ruler.SetView(0, 1, UnitOf(0));
    const Marks marks = ruler.MarksBetween(0, 150);
    // The next label, 75 mm, would be at pixel 212.6, beyond the 150 asked for.
    ASSERT_EQ(marks.labels.size(), 3u);
    EXPECT_EQ(marks.labels[0], (LabelAt{"0", 0}));
    EXPECT_EQ(marks.labels[1], (LabelAt{"25", 71}));   // 70.87 pixels a step
    EXPECT_EQ(marks.labels[2], (LabelAt{"50", 142}));
    ASSERT_EQ(marks.ticks.size(), 3u * 10 * 2) << "ten subdivisions, two columns each";
    // A column holds its position, the row where it starts and its grey, from 0 for black to 255
    // for invisible.
    EXPECT_EQ(marks.ticks[0], (TickColumn{0, 0, 0})) << "on a pixel: black";
    EXPECT_EQ(marks.ticks[1], (TickColumn{1, 0, 255})) << "and an invisible neighbour";
    // The half tick at 12.5 mm, 35.43 pixels: spread over columns 35 and 36.
    const double x = 12.5 * 72 / 25.4;
    // The fraction 0.433 gives grey 110 in column 35 and 145 in column 36: the nearer column is
    // the darker one.
    const int grey = int((x - 35) * 255);
    // Subdivision 5 starts at index 10 because there are two columns to a tick. Its length of 0.4
    // in a depth of 20 starts it at row 12.
    EXPECT_EQ(marks.ticks[10], (TickColumn{35, 12, grey}));
    EXPECT_EQ(marks.ticks[11], (TickColumn{36, 12, 255 - grey}));
    EXPECT_EQ(marks.ticks[2].top, 16) << "a small tick: 0.2 of the depth";
}

TEST(RulerMarks, InchesStepByPowersOfTwo) {
    RulerScale ruler;
    ruler.SetView(0, 1, UnitOf(2));
    std::vector<std::string> texts;
    for (const LabelAt& label : ruler.MarksBetween(0, 400).labels) texts.push_back(label.text);
    // 85 pixels are 1.18 inches, so the step is 2 inches or 144 pixels; 6 inches would be at pixel
    // 432, past 400.
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "2", "4"}));
    ruler.SetView(0, 0.25, UnitOf(2));
    texts.clear();
    const Marks marks = ruler.MarksBetween(0, 450);
    for (const LabelAt& label : marks.labels) texts.push_back(label.text);
    // At a quarter point a pixel an inch takes 288 pixels. The labels fall at 0, 144, 288 and 432,
    // and the next one at 576 is out of range.
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "1/2", "1", "1+1/2"}));
    EXPECT_EQ(marks.ticks.size(), 4u * 16 * 2);
    EXPECT_EQ(marks.labels[1].along, 144) << "half an inch is 36 points, 144 pixels";
}

TEST(RulerMarks, CentimetresWithAQuarterStep) {
    RulerScale ruler;
    // 0.22 cm in 60 pixels.
    ruler.SetView(0, 0.22 / 60 * 72 / 2.54, UnitOf(1));
    std::vector<std::string> texts;
    // A step of 0.25 cm is about 68.2 pixels here, so 1.0 lands near pixel 273 and 1.25 would be
    // past 300.
    for (const LabelAt& label : ruler.MarksBetween(0, 300).labels) texts.push_back(label.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"0.0", "0.25", "0.5", "0.75", "1.0"}));
}

TEST(RulerMarks, APageScrolledIntoNegativePositionsShowsMagnitudes) {
    RulerScale ruler;
    ruler.SetView(-100, 1, UnitOf(3));  // points: the ruler starts 100 points before the page
    const Marks marks = ruler.MarksBetween(0, 250);
    std::vector<std::string> texts;
    std::vector<int> along;
    for (const LabelAt& label : marks.labels) {
        texts.push_back(label.text);
        along.push_back(label.along);
    }
    // The first and the last label stand for -100 and 100; the text shows no difference.
    EXPECT_EQ(texts, (std::vector<std::string>{"100", "0", "100"}));
    EXPECT_EQ(along, (std::vector<int>{0, 100, 200}));
    // The sign is lost in the labels but kept in the value itself.
    EXPECT_DOUBLE_EQ(ruler.PixelToValue(0), -100);
}

TEST(RulerMarks, TheZeroPointMovesUnderAPixelAndBack) {
    RulerScale ruler;
    ruler.SetView(50, 0.5, UnitOf(3));
    // Pixel 100 lies at 50 + 100 * 0.5 = 100 points on the page, and that page position becomes
    // the zero.
    ruler.SetZeroAt(100);
    EXPECT_EQ(ruler.PixelToValue(100), 0);
    EXPECT_DOUBLE_EQ(ruler.Zero(), 100);
    EXPECT_DOUBLE_EQ(ruler.ValueToPixel(0), 100);
    const Marks marks = ruler.MarksBetween(0, 200);
    bool zeroAt100 = false;
    for (const LabelAt& label : marks.labels) zeroAt100 = zeroAt100 || (label.text == "0" && label.along == 100);
    EXPECT_TRUE(zeroAt100);
    // The zero belongs to the page, not to the pixel: scrolling keeps it.
    ruler.SetView(60, 0.5, UnitOf(3));
    // (100 - 60) / 0.5 = 80: the zero has moved 20 pixels with the page.
    EXPECT_DOUBLE_EQ(ruler.ValueToPixel(0), 80);
    ruler.ResetZero();
    EXPECT_DOUBLE_EQ(ruler.PixelToValue(0), 60);
}

TEST(RulerMarks, ARulerWithoutAViewOrFarAwayDrawsFinitely) {
    RulerScale ruler;
    ruler.SetView(0, 0, UnitOf(0));
    EXPECT_TRUE(ruler.MarksBetween(0, 500).labels.empty()) << "no distance per pixel";
    // At 1e300 adding a step of 100 changes nothing in a double, so a loop that counts on the
    // position advancing would not end. The bound on the labels catches that.
    ruler.SetView(1e300, 1, UnitOf(3));
    EXPECT_LE(ruler.MarksBetween(0, 500).labels.size(), 2u);
}

}  // namespace
