// Units of measure: points per unit by code, the number text, and lengths and resolutions in the
// unit the preference chooses, with singular and plural words.

#include "../DocumentTestSupport.h"

#include "document/units/Units.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks unit conversion and the text built from it, with the chosen unit kept in the installed
// preference store. Use writes a unit code under the preference key and the Formatting calls after
// it pick that code up, so a case must call Use before it asks for text. A fresh store goes in
// before and after a test, so a code chosen here carries over neither to the next test nor to
// other suites in the same run.
class UnitsOfMeasure : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    void TearDown() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    static void Use(std::uint32_t code) { PreferenceStore::SetInt32(UTF8String("defaultUnitOfMeasure"), static_cast<std::int32_t>(code)); }
};

TEST_F(UnitsOfMeasure, PointsPerUnitByCodeWithUnknownCodesAsMillimetres) {
    const struct {
        std::uint32_t code;
        double points;
    } cases[] = {{0, 72.0 / 25.4}, {1, 72.0 / 2.54}, {2, 72}, {3, 1}, {4, 72.0 / 25.4}, {7, 72.0 / 25.4}, {0xFFFFFFFF, 72.0 / 25.4}};
    for (const auto& c : cases) EXPECT_EQ(Units::PointsPerUnit(c.code), c.points) << c.code;
    // EXPECT_EQ allows no tolerance, so 72 / 25.4 must give exactly this double.
    EXPECT_EQ(Units::PointsPerUnit(0), 2.834645669291339);
    EXPECT_EQ(Units::PointsPerUnit(1), 28.346456692913385);
}

TEST_F(UnitsOfMeasure, NumberTextIsTheStreamsDefault) {
    // Six significant digits, trailing zeros dropped. 123456 has exponent 5 and stays plain, while
    // 1234567 has exponent 6 and turns scientific; 0.0001 is the smallest power of ten that stays
    // plain.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1, "1"},           {2.5, "2.5"},          {0.35277777777, "0.352778"}, {1e6, "1e+06"},
                 {123456, "123456"}, {1234567, "1.23457e+06"}, {0.0001, "0.0001"},      {0.00001234, "1.234e-05"},
                 {-1, "-1"},         {0, "0"},              {1.0000001, "1"},          {-0.0, "-0"}};
    for (const auto& c : cases) EXPECT_EQ(Formatting::UnitValue(c.value).s, c.text) << c.value;
}

TEST_F(UnitsOfMeasure, LengthsInTheChosenUnit) {
    EXPECT_EQ(CoreUI::DefaultUnitOfMeasure(), 0u);  // nothing stored: millimetres
    EXPECT_EQ(Formatting::Length(2.834645669291339).s, "1 mm");
    // 72.00001 points is about 1.00000014 inches, which prints as 1 and takes the singular; 0, 0.5
    // and -1 take the plural.
    const struct {
        std::uint32_t code;
        double points;
        const char* text;
    } cases[] = {
        {2, 72, "1 inch"},          {2, 144, "2 inches"},         {2, 36, "0.5 inches"},       {2, 0, "0 inches"},
        {2, -72, "-1 inches"},      {2, 108, "1.5 inches"},       {2, 72.00001, "1 inch"},     {1, 28.346456692913385, "1 cm"},
        {1, 56.69291338582677, "2 cm"}, {0, 2834645.669291339, "1e+06 mm"}, {3, 1, "1 point"}, {3, 12, "12 points"},
        {7, 2.834645669291339, "1 mm"}, {0, 72, "25.4 mm"},
    };
    for (const auto& c : cases) {
        Use(c.code);
        EXPECT_EQ(Formatting::Length(c.points).s, c.text) << c.code << " " << c.points;
    }
}

TEST_F(UnitsOfMeasure, ResolutionsInTheChosenUnit) {
    const struct {
        std::uint32_t code;
        double pixelsPerPoint;
        const char* text;
    } cases[] = {
        {2, 300.0 / 72, "300 pixels/inch"}, {2, 1.0 / 72, "1 pixel/inch"},   {3, 1, "1 pixel/point"},
        {3, 2, "2 pixels/point"},           {1, 1 / 28.346456692913385, "1 pixel/cm"}, {0, 10 / 2.834645669291339, "10 pixels/mm"},
        {9, 1 / 2.834645669291339, "1 pixel/mm"},
    };
    // The number is pixels per point times points per unit: 300 / 72 times 72 gives 300 per inch.
    // The unit after the slash stays singular.
    for (const auto& c : cases) {
        Use(c.code);
        EXPECT_EQ(Formatting::Resolution(c.pixelsPerPoint).s, c.text) << c.code << " " << c.pixelsPerPoint;
    }
}

}  // namespace
