/*
 * Checks the functions that move lengths, resolutions, angles, lists and plain numbers between
 * text fields and numeric values, with pop-ups choosing the unit. The tests go in two directions,
 * writing a value and comparing the text, or putting a text in the field and reading it, and a
 * round trip over random values joins the two. Lengths are held in points and resolutions in
 * pixels per point, and the pop-up's selection decides the conversion, so a pop-up is filled first
 * and given its selection afterwards. The default unit comes from the installed preference store,
 * which the fixture replaces around each test.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/valuetexts/ValueTexts.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/persist/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using CoreUI::PopUp;
using CoreUI::TextField;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A preference store of its own for each test, with the default unit set when given.
class ValueTexts : public testing::Test {
protected:
    void SetUp() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
    // Installing a new store again drops whatever the test wrote, so a default unit set by one
    // test cannot reach tests that run later in the same process.
    void TearDown() override { PreferenceStore::Install(std::make_shared<PreferenceStore>()); }
};

// The selection is set after filling because filling selects the default unit itself and would
// overwrite it. Passing -1 leaves the pop-up without a selection, and a null list gives only the
// four standard units.
PopUp LengthPopUp(int unit, const std::vector<UnitEntry>* units = nullptr) {
    PopUp popUp;
    CoreUI::FillLengthUnitPopUp(popUp, units);
    popUp.SetSelection(unit);
    return popUp;
}

TEST_F(ValueTexts, LengthsAndResolutionsShowInTheChosenUnit) {
    struct Case {
        int unit;
        double points;
        const char* length;
        double pixelsPerPoint;
        const char* resolution;
    };
    // 72 points are one inch, hence 25.4 mm. Resolutions convert the other way: 1 pixel per point
    // times 72 / 25.4 points per millimetre gives 2.834646. The texts also pin the precision, up
    // to four decimals for a length (100 / 72 shows as 1.3889) and six for a resolution, with
    // trailing zeros dropped.
    const std::vector<Case> cases = {
        {0, 72, "25.4", 1, "2.834646"},
        {1, 72, "2.54", 1, "28.346457"},
        {2, 72, "1", 1, "72"},
        {3, 72, "72", 1, "1"},
        {2, 100, "1.3889", 300.0 / 72, "300"},
        {-1, 72, "25.4", 1, "2.834646"},  // no selection counts as millimetres
    };
    for (const Case& c : cases) {
        PopUp lengthUnits = LengthPopUp(c.unit);
        PopUp resolutionUnits;
        CoreUI::FillResolutionUnitPopUp(resolutionUnits);
        resolutionUnits.SetSelection(c.unit);
        TextField field;
        CoreUI::SetControlLength(field, lengthUnits, c.points, nullptr);
        EXPECT_EQ(field.GetText().s, c.length) << c.unit;
        CoreUI::SetControlResolution(field, resolutionUnits, c.pixelsPerPoint);
        EXPECT_EQ(field.GetText().s, c.resolution) << c.unit;
    }
}

TEST_F(ValueTexts, LengthsAndResolutionsReadBackInThePointUnits) {
    PopUp mm = LengthPopUp(0);
    TextField field;
    field.SetText(UTF8String("25.4"));
    double points = 0;
    ASSERT_TRUE(CoreUI::GetControlLength(field, mm, points, nullptr));
    // 25.4 mm times 72 / 25.4 points per millimetre is 72 points; the tolerance only allows for
    // rounding in the arithmetic.
    EXPECT_NEAR(points, 72, 1e-12);
    PopUp perInch;
    CoreUI::FillResolutionUnitPopUp(perInch);
    perInch.SetSelection(2);
    field.SetText(UTF8String("300"));
    double pixelsPerPoint = 0;
    ASSERT_TRUE(CoreUI::GetControlResolution(field, perInch, pixelsPerPoint));
    // 300 pixels per inch divided by 72 points per inch is about 4.1667 pixels per point.
    EXPECT_NEAR(pixelsPerPoint, 300.0 / 72, 1e-12);
    // An unreadable text leaves the values as they were.
    field.SetText(UTF8String("12 pt"));
    // A leading number is not enough: the whole text has to be a number, since the unit comes from
    // the pop-up and not from the field.
    EXPECT_FALSE(CoreUI::GetControlLength(field, mm, points, nullptr));
    EXPECT_FALSE(CoreUI::GetControlResolution(field, perInch, pixelsPerPoint));
    EXPECT_NEAR(points, 72, 1e-12);
    EXPECT_NEAR(pixelsPerPoint, 300.0 / 72, 1e-12);
}

TEST_F(ValueTexts, CustomUnitsFollowTheFourStandardOnes) {
    // The last argument is the unit's size in points, so a page here is 720 points and a foot 864.
    // The first arguments, 1 and 2, are not pop-up positions: the entries land at 4 and 5, after
    // the standard units.
    const std::vector<UnitEntry> units = {UnitEntry(1, UTF8String("pages"), 720), UnitEntry(2, UTF8String("feet"), 864)};
    PopUp popUp;
    CoreUI::FillLengthUnitPopUp(popUp, &units);
    EXPECT_EQ(popUp.Strings(), (std::vector<UTF8String>{UTF8String("mm"), UTF8String("cm"), UTF8String("inches"),
                                                         UTF8String("points"), UTF8String("pages"), UTF8String("feet")}));
    popUp.SetSelection(4);
    EXPECT_EQ(CoreUI::LengthUnitPointsPerUnit(popUp, &units), 720);
    TextField field;
    CoreUI::SetControlLength(field, popUp, 1440, &units);
    // 1440 points at 720 points per page is 2 pages, so the writer takes the custom size from the
    // same list that filled the pop-up.
    EXPECT_EQ(field.GetText().s, "2");
    popUp.SetSelection(5);
    EXPECT_EQ(CoreUI::LengthUnitPointsPerUnit(popUp, &units), 864);
    // A selection past the caller's units (or with no list) is one point.
    const std::vector<UnitEntry> fewer = {units[0]};
    // Selection 5 would be the caller's entry 5 - 4 = 1, but this list holds only entry 0, so the
    // size falls back to 1 instead of reading past the end.
    EXPECT_EQ(CoreUI::LengthUnitPointsPerUnit(popUp, &fewer), 1);
    EXPECT_EQ(CoreUI::LengthUnitPointsPerUnit(popUp, nullptr), 1);
}

TEST_F(ValueTexts, FillingAgainKeepsTheEntriesAndSelectsTheDefaultUnit) {
    PopUp lengths;
    PopUp resolutions;
    CoreUI::FillLengthUnitPopUp(lengths, nullptr);
    CoreUI::FillResolutionUnitPopUp(resolutions);
    EXPECT_EQ(lengths.Selection(), 0);  // no preference: millimetres
    EXPECT_EQ(resolutions.Strings().at(0).s, "pixels/mm");
    EXPECT_EQ(resolutions.Selection(), 0);
    // The preference is written after the first filling, so the checks below show that it is
    // looked up at each filling.
    PreferenceStore::SetInt32(UTF8String("defaultUnitOfMeasure"), 2);
    // Selecting 3 first makes the outcome clear: a selection that filling left alone would still
    // be 3, while the preference gives 2.
    lengths.SetSelection(3);
    CoreUI::FillLengthUnitPopUp(lengths, nullptr);
    CoreUI::FillResolutionUnitPopUp(resolutions);
    EXPECT_EQ(lengths.Count(), 4);
    EXPECT_EQ(resolutions.Count(), 4);
    EXPECT_EQ(lengths.Selection(), 2);
    EXPECT_EQ(resolutions.Selection(), 2);
    EXPECT_EQ(resolutions.Strings().at(2).s, "pixels/inch");
}

TEST_F(ValueTexts, InfinityIsAWordBothWays) {
    TextField field;
    CoreUI::SetControlDoubleOrInfinity(field, kInfinity, 3);
    EXPECT_EQ(field.GetText().s, "infinity");
    CoreUI::SetControlDoubleOrInfinity(field, -kInfinity, 3);
    EXPECT_EQ(field.GetText().s, "-infinity");
    CoreUI::SetControlDoubleOrInfinity(field, std::nan(""), 3);
    // NaN has no word of its own and goes through the plain formatter, so the expected text is
    // taken from that formatter rather than spelled out here.
    EXPECT_EQ(field.GetText().s, Formatting::Double(std::nan(""), 3).s);
    CoreUI::SetControlDoubleOrInfinity(field, 2.71828, 3);
    EXPECT_EQ(field.GetText().s, "2.718");

    // Spaces and tabs around the word are ignored, and so is its case. The last entry shows that
    // ordinary numbers still pass through the same reader.
    const std::vector<std::pair<const char*, double>> accepted = {
        {"  infinity \t", kInfinity}, {"-infinity", -kInfinity}, {" INFINITY", kInfinity},
        {"-Infinity ", -kInfinity},   {"\xE2\x88\x9E", kInfinity}, {" 12.5 ", 12.5},
    };
    for (const auto& [text, value] : accepted) {
        field.SetText(UTF8String(text));
        double read = 0;
        ASSERT_TRUE(CoreUI::GetControlDoubleOrInfinity(field, read)) << text;
        EXPECT_EQ(read, value) << text;
    }
    // The word has to match whole: the short form, a gap after the sign, a trailing character, an
    // empty field and "nan" are all refused.
    for (const char* text : {"inf", "- infinity", "infinity!", "", "nan"}) {
        field.SetText(UTF8String(text));
        double read = 0;
        EXPECT_FALSE(CoreUI::GetControlDoubleOrInfinity(field, read)) << text;
    }
}

TEST_F(ValueTexts, ParseValuesSplitsTrimsAndStopsAtTheFirstRefusal) {
    const auto plain = [](const UTF8String& text, double& value) { return Parsing::Double(text, value); };
    struct Case {
        const char* text;
        bool ok;
        std::vector<double> values;
    };
    // Blank pieces are skipped, so doubled and trailing separators do no harm and an empty text
    // succeeds with no values. A refused piece ends the parse but keeps what came before it: "10;
    // x; 20" leaves 10 and never reaches 20.
    const std::vector<Case> cases = {
        {"", true, {}},
        {"  \t ", true, {}},
        {"10;;20", true, {10, 20}},
        {" 10 ; 20 ;", true, {10, 20}},
        {"10; x; 20", false, {10}},
        {"x;10", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> values = {-1};  // appended to, not cleared
        EXPECT_EQ(CoreUI::ParseValues(UTF8String(c.text), UTF8String(";"), plain, values), c.ok) << c.text;
        std::vector<double> expected = {-1};
        expected.insert(expected.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(values, expected) << c.text;
    }
}

TEST_F(ValueTexts, JoinValuesPutsSeparatorsBetweenNeighboursOnly) {
    const auto text = [](double v) { return Formatting::Double(v, 2); };
    const std::vector<double> values = {1, 2.5, -3};
    // The second pointer is one past the last value, as with iterators, so two equal pointers mean
    // an empty range and give an empty text.
    EXPECT_EQ(CoreUI::JoinValues(values.data(), values.data(), text, UTF8String("; ")).s, "");
    EXPECT_EQ(CoreUI::JoinValues(values.data(), values.data() + 1, text, UTF8String("; ")).s, "1");
    EXPECT_EQ(CoreUI::JoinValues(values.data(), values.data() + 3, text, UTF8String("; ")).s, "1; 2.5; -3");
}

TEST_F(ValueTexts, AnglesAndListsShowAsDegreesMinutesAndSeconds) {
    TextField field;
    CoreUI::SetControlDMS(field, -12.5);
    EXPECT_EQ(field.GetText().s, Formatting::DMS(-12.5).s);
    // Half a degree is 30 minutes, and seconds that are zero are left out. A plain angle keeps its
    // minus sign, while latitudes and longitudes drop it and name the hemisphere by a letter.
    EXPECT_EQ(field.GetText().s, "-12°30'");
    CoreUI::SetControlLatitude(field, -33.75);
    EXPECT_EQ(field.GetText().s, "33°45'S");
    CoreUI::SetControlLongitude(field, 151.25);
    EXPECT_EQ(field.GetText().s, "151°15'E");
    CoreUI::SetControlLatitudeList(field, {10.5, -20});
    EXPECT_EQ(field.GetText().s, "10°30'N; 20°S");
    CoreUI::SetControlLongitudeList(field, {});
    EXPECT_EQ(field.GetText().s, "");

    // The 99 must be gone after the read: the list readers replace the caller's list, whereas
    // ParseValues appends to it.
    std::vector<double> read = {99};
    field.SetText(UTF8String("10°30'N;; 20°S ;"));
    ASSERT_TRUE(CoreUI::GetControlLatitudeList(field, read));
    EXPECT_EQ(read, (std::vector<double>{10.5, -20}));
    field.SetText(UTF8String("10°E; north; 20°W"));
    EXPECT_FALSE(CoreUI::GetControlLongitudeList(field, read));
    // Unlike the single-value readers, a failing list read does change its output: the earlier
    // latitudes are gone and the list holds what was read before "north".
    EXPECT_EQ(read, (std::vector<double>{10}));

    unsigned whole = 0;
    field.SetText(UTF8String("-1"));
    // A negative text is refused rather than wrapped round to 4294967295, the largest 32-bit
    // value, which is written and read in full below.
    EXPECT_FALSE(CoreUI::GetControlUnsigned(field, whole));
    CoreUI::SetControlUnsigned(field, 4294967295u);
    EXPECT_EQ(field.GetText().s, "4294967295");
    ASSERT_TRUE(CoreUI::GetControlUnsigned(field, whole));
    EXPECT_EQ(whole, 4294967295u);
}

// Every text the controls write reads back as the value written, to the text's precision.
TEST_F(ValueTexts, EveryWrittenTextReadsBack) {
    // The constant seed makes the engine deliver the same sequence in every run, so a failing
    // round can be repeated.
    std::mt19937_64 random(66);
    std::uniform_real_distribution<double> latitude(-90, 90), longitude(-180, 180), angle(-360, 360),
        real(-1e6, 1e6), length(0, 1e5), resolution(0.01, 100);
    // Seconds are written to four decimals, so rounding is off by at most half of 1e-4 arc
    // seconds. Divided by 3600 this is in degrees, and 0.51 instead of 0.5 leaves room for
    // floating-point error: about 1.4e-8 degrees.
    const double arcSecondTolerance = 1e-4 / 3600 * 0.51;
    TextField field;
    for (int i = 0; i < 2000; ++i) {
        double value = 0;
        const double lat = latitude(random), lon = longitude(random), a = angle(random);
        CoreUI::SetControlLatitude(field, lat);
        ASSERT_TRUE(CoreUI::GetControlLatitude(field, value)) << field.GetText().s;
        ASSERT_NEAR(value, lat, arcSecondTolerance) << field.GetText().s;
        CoreUI::SetControlLongitude(field, lon);
        ASSERT_TRUE(CoreUI::GetControlLongitude(field, value)) << field.GetText().s;
        ASSERT_NEAR(value, lon, arcSecondTolerance) << field.GetText().s;
        CoreUI::SetControlDMS(field, a);
        ASSERT_TRUE(CoreUI::GetControlDMS(field, value)) << field.GetText().s;
        ASSERT_NEAR(value, a, arcSecondTolerance) << field.GetText().s;

        std::vector<double> list = {lat, latitude(random), latitude(random)}, readList;
        CoreUI::SetControlLatitudeList(field, list);
        ASSERT_TRUE(CoreUI::GetControlLatitudeList(field, readList)) << field.GetText().s;
        ASSERT_EQ(readList.size(), 3u);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(readList[k], list[k], arcSecondTolerance);
        list = {lon, longitude(random)};
        CoreUI::SetControlLongitudeList(field, list);
        ASSERT_TRUE(CoreUI::GetControlLongitudeList(field, readList)) << field.GetText().s;
        ASSERT_EQ(readList.size(), 2u);
        for (int k = 0; k < 2; ++k) ASSERT_NEAR(readList[k], list[k], arcSecondTolerance);

        const double r = real(random);
        CoreUI::SetControlDouble(field, r, 6);
        ASSERT_TRUE(CoreUI::GetControlDouble(field, value));
        ASSERT_NEAR(value, r, 0.51e-6);
        // Rounds take positive infinity, negative infinity and an ordinary number in turn.
        const double orInfinity = i % 3 == 0 ? kInfinity : i % 3 == 1 ? -kInfinity : r;
        CoreUI::SetControlDoubleOrInfinity(field, orInfinity, 6);
        ASSERT_TRUE(CoreUI::GetControlDoubleOrInfinity(field, value));
        // Infinities are compared for equality, since the difference of two equal infinities is
        // NaN and no tolerance applies to it.
        if (std::isinf(orInfinity)) ASSERT_EQ(value, orInfinity);
        else ASSERT_NEAR(value, orInfinity, 0.51e-6);

        const unsigned u = static_cast<unsigned>(random());
        unsigned whole = 0;
        CoreUI::SetControlUnsigned(field, u);
        ASSERT_TRUE(CoreUI::GetControlUnsigned(field, whole));
        ASSERT_EQ(whole, u);

        const int unit = i % 4;
        PopUp lengths = LengthPopUp(unit);
        PopUp resolutions;
        CoreUI::FillResolutionUnitPopUp(resolutions);
        resolutions.SetSelection(unit);
        const double points = length(random), pixelsPerPoint = resolution(random);
        CoreUI::SetControlLength(field, lengths, points, nullptr);
        ASSERT_TRUE(CoreUI::GetControlLength(field, lengths, value, nullptr));
        // The text has four decimals in the chosen unit, so the error in points grows with the
        // unit's size: for inches 0.51e-4 * 72, about 0.0037 points.
        ASSERT_NEAR(value, points, 0.51e-4 * Units::PointsPerUnit(unit));
        CoreUI::SetControlResolution(field, resolutions, pixelsPerPoint);
        ASSERT_TRUE(CoreUI::GetControlResolution(field, resolutions, value));
        // A resolution is divided by the points per unit when read, so the error shrinks with
        // larger units: for inches 0.51e-6 / 72 pixels per point.
        ASSERT_NEAR(value, pixelsPerPoint, 0.51e-6 / Units::PointsPerUnit(unit));
    }
}

TEST_F(ValueTexts, PopUpOperationsAndFieldTexts) {
    PopUp popUp;
    CoreUI::AddPopUpItem(popUp, UTF8String("one"));
    CoreUI::AddPopUpItem(popUp, UTF8String("two"));
    EXPECT_EQ(CoreUI::PopUpCount(popUp), 2);
    // Adding items selects none of them.
    EXPECT_EQ(CoreUI::PopUpSelection(popUp), -1);
    CoreUI::SetPopUpSelection(popUp, 1);
    EXPECT_EQ(CoreUI::PopUpSelection(popUp), 1);
    CoreUI::SetPopUpSelection(popUp, 2);
    // With two items the last valid index is 1, so asking for 2 clears the selection instead of
    // keeping the old one.
    EXPECT_EQ(CoreUI::PopUpSelection(popUp), -1);
    TextField field;
    CoreUI::SetControlText(field, UTF8String("Grüße"));
    EXPECT_EQ(CoreUI::GetControlText(field).s, "Grüße");
    CoreUI::ClearControlText(field);
    EXPECT_TRUE(CoreUI::GetControlText(field).empty());
}

}  // namespace
