// The Datum dialog: the lists and the datum it opens on, the linkage of the semimajor axis,
// semiminor axis and flattening under each constraint, every check of OK in order with its
// boundaries, the choices of ellipsoid, datum and transform, the auxiliary latitudes, and the
// built-in ellipsoids as PROJ defines them (data/ellipsoid-reference.csv).

#include "win/portable/dialogs/DatumDlgManager.h"

#include "FormTestSupport.h"

#include "earth/Datum.h"
#include "earth/DatumTable.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/parsing/Parsing.h"

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <utility>

namespace {

using DatumDlg = WinForms::DatumDlgManager;
using WinForms::HeadlessControls;

// Edits the Datum dialog through headless controls and compares the texts shown and the returned
// selection with values worked out here or read from a PROJ reference table. A test opens the
// dialog with OpenOn, changes fields with Constrain, Type and Choose, and submits them with Ok,
// which returns any refusals. Linked fields are updated at each edit, so the order of edits
// matters, and fResult is meaningful once an OK was accepted. Numbers are parsed from a NaN start,
// so a text that sets no value cannot meet a tolerance.
double Number(const std::string& text) {
    double value = std::nan("");
    Parsing::Double(UTF8String(text), value);
    return value;
}

// The first match wins where a text occurs twice, and -1 means that it is absent. Callers have to
// rule out -1 before using the result as an index.
int PositionOf(const HeadlessControls& controls, int list, const std::string& text) {
    const auto& items = controls.At(list).items;
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k] == text) return int(k);
    return -1;
}

// Keeps what one opened dialog needs. A test may open several in turn: OpenOn renews the controls
// and the dialog but does not itself clear fResult, so a result read without a new accepted OK may
// be that of the dialog before.
class DatumDialog : public FormTest {
protected:
    // With the default latitude of 0 the dialog offers no auxiliary latitude, even when a handler
    // is given. The datum is cloned, so a caller may pass a temporary.
    void OpenOn(const Datum& datum, std::int32_t latitude = 0, std::function<std::int32_t(const Datum&)> handler = {}) {
        fInput.datum = datum.Clone();
        fInput.auxiliaryLatitude = latitude;
        fInput.handler = std::move(handler);
        fControls = HeadlessControls();
        fDialog = std::make_unique<DatumDlg>(fInput, fResult);
        Open(*fDialog, fControls);
    }
    std::string Text(int id) const { return fControls.Text(id); }
    // A list without a choice has a negative selection. It is turned into a text, so that a
    // comparison fails readably and no item is read before the first one.
    std::string Selected(int list) const {
        const auto& control = fControls.At(list);
        return control.selection < 0 ? "<none>" : control.items[std::size_t(control.selection)];
    }
    // ASSERT_GE leaves this method but not the test that called it. After a missing text the test
    // is marked as failed and goes on with the old choice.
    void Choose(int list, const std::string& text) {
        const int at = PositionOf(fControls, list, text);
        ASSERT_GE(at, 0) << text;
        fControls.Choose(*fDialog, list, at);
    }
    void Type(int id, const std::string& text) { fControls.Type(*fDialog, id, text); }
    // Holds one of the three quantities: its own field is disabled, and typing in one of the
    // others sets the remaining one.
    void Constrain(int id) { fControls.Check(*fDialog, id, true); }
    // OK: the error texts it showed (none when the dialog ended with OK).
    std::vector<std::string> Ok() {
        // An empty answer says that no error was shown. Tests that need to know whether the dialog
        // closed also check Ended or Code.
        fControls.Click(*fDialog, WinForms::kOK);
        return TakeErrors();
    }

    // Declared before fDialog, so both records outlive the dialog built on them.
    DatumDlg::Selection fInput, fResult;
    std::unique_ptr<DatumDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(DatumDialog, OpensOnTheDatumWithEveryListEndingInOther) {
    OpenOn(Datum::FromTransform(GeodeticTransform::FromName("European Datum 1950", "Mean Molodensky")));
    // The expected sizes come from the table, so entries added there need no change here. The
    // transform list is the exception in kind: it depends on the datum shown.
    const std::pair<int, std::size_t> lists[] = {
        {DatumDlg::kEllipsoidName, DatumTable::EllipsoidNames().size()},
        {DatumDlg::kEllipsoidCode, DatumTable::EllipsoidCodes().size()},
        {DatumDlg::kDatumName, DatumTable::DatumNames().size()},
        {DatumDlg::kDatumCode, DatumTable::DatumCodes().size()},
        {DatumDlg::kTransform, DatumTable::ListNames("European Datum 1950").size()},
    };
    for (const auto& [list, entries] : lists) {
        // The one item beyond the table's entries is the closing "Other".
        ASSERT_EQ(fControls.ItemCount(list), int(entries + 1)) << list;
        EXPECT_EQ(fControls.At(list).items.back(), "Other") << list;
    }
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "International 1924");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidCode), "7022");
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "European Datum 1950");
    EXPECT_EQ(Selected(DatumDlg::kDatumCode), "4230");
    EXPECT_EQ(Selected(DatumDlg::kTransform), "1133: Mean Molodensky");
    // 1275 comes first although 1133 is in the same list, so the transforms are not in ascending
    // order of their codes. That is why tests pick them by text and not by place.
    EXPECT_EQ(fControls.At(DatumDlg::kTransform).items.front(), "1275: France Molodensky");
    // The values belong together: 6378388 x (1 - 1/297) is 6356911.946, and with f = 1/297 the
    // eccentricity is the square root of 2f - f x f, about 0.08199189.
    const std::pair<int, const char*> texts[] = {
        {DatumDlg::kSemiMajor, "6378388"}, {DatumDlg::kSemiMinor, "6356911.946128"},
        {DatumDlg::kInverseFlattening, "297"}, {DatumDlg::kEccentricity, "0.08199189"},
        {DatumDlg::kShiftX, "-87"}, {DatumDlg::kShiftY, "-98"}, {DatumDlg::kShiftZ, "-121"},
        {DatumDlg::kRotationX, "0"}, {DatumDlg::kScale, "0"},
        {DatumDlg::kShiftXLabel, "\xE2\x88\x86x"}, {DatumDlg::kShiftZLabel, "\xE2\x88\x86z"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(Text(id), text) << id;
    // The dialog opens with the semimajor axis held, so a test that types one has to change the
    // constraint first.
    EXPECT_TRUE(fControls.IsChecked(DatumDlg::kConstrainSemiMajor));
    EXPECT_FALSE(fControls.IsEnabled(DatumDlg::kSemiMajor));
    EXPECT_TRUE(fControls.IsEnabled(DatumDlg::kSemiMinor) && fControls.IsEnabled(DatumDlg::kInverseFlattening));
}

// Each constraint holds its quantity while a typed one sets the other; texts as shown after the
// typing (an empty text: the field was cleared).
TEST_F(DatumDialog, AxesAndFlatteningFollowTheConstraint) {
    // These are the WGS 84 values the dialog opens on, with b about 6356752.314. Quantities that a
    // case holds or leaves unchanged are expected to show them.
    const double a = 6378137, f = 1 / 298.257223563, b = a * (1 - f);
    // Formats with six decimals, as the axes are shown, so that computed expectations can be
    // compared as text.
    const auto fixed = [](double value) { return Formatting::Double(value, 6).s; };
    // In the first row a is held and b = 6356000 gives 1/f = 6378137 / 22137, about 288.1211. In
    // the second, 1/f = 300 gives b = 6378137 x 299/300 = 6356876.543333. With b held instead, 1/f
    // = 300 gives a = b x 300/299, about 6378012.355. An infinite 1/f means no flattening, so b
    // equals a.
    const struct {
        int constraint;
        int typed;
        const char* text;
        std::string semiMajor, semiMinor, inverseFlattening;
    } cases[] = {
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kSemiMinor, "6356000", fixed(a), "6356000", fixed(a / (a - 6356000))},
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kInverseFlattening, "300", fixed(a), fixed(a * (1 - 1.0 / 300)), "300"},
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kInverseFlattening, "infinity", fixed(a), fixed(a), "infinity"},
        // 1/f of 0 or below: the semiminor axis is cleared (OK then refuses the flattening).
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kInverseFlattening, "-10", fixed(a), "", "-10"},
        {DatumDlg::kConstrainSemiMinor, DatumDlg::kSemiMajor, "6378000", "6378000", fixed(b), fixed(6378000 / (6378000 - b))},
        // A semimajor axis below the held semiminor one clears the flattening.
        {DatumDlg::kConstrainSemiMinor, DatumDlg::kSemiMajor, "6000000", "6000000", fixed(b), ""},
        {DatumDlg::kConstrainSemiMinor, DatumDlg::kInverseFlattening, "300", fixed(b / (1 - 1.0 / 300)), fixed(b), "300"},
        {DatumDlg::kConstrainFlattening, DatumDlg::kSemiMajor, "6400000", "6400000", fixed(6400000 * (1 - f)), fixed(1 / f)},
        {DatumDlg::kConstrainFlattening, DatumDlg::kSemiMinor, "6300000", fixed(6300000 / (1 - f)), "6300000", fixed(1 / f)},
        // A negative axis clears the free one of the other two.
        {DatumDlg::kConstrainFlattening, DatumDlg::kSemiMajor, "-5", "-5", "", fixed(1 / f)},
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kSemiMinor, "-5", fixed(a), "-5", ""},
        // Text that does not read changes nothing.
        {DatumDlg::kConstrainSemiMajor, DatumDlg::kSemiMinor, "6356x", fixed(a), "6356x", fixed(1 / f)},
    };
    for (const auto& c : cases) {
        // Opening anew for each row makes it start from WGS 84 and not from the texts the previous
        // row left.
        OpenOn(Datum::WGS84());
        Constrain(c.constraint);
        // Maps the constraint to its own field: the quantity being held is closed to typing.
        EXPECT_FALSE(fControls.IsEnabled(c.constraint == DatumDlg::kConstrainSemiMajor   ? DatumDlg::kSemiMajor
                                         : c.constraint == DatumDlg::kConstrainSemiMinor ? DatumDlg::kSemiMinor
                                                                                         : DatumDlg::kInverseFlattening));
        Type(c.typed, c.text);
        const std::string what = std::to_string(c.constraint) + " / " + c.text;
        EXPECT_EQ(Text(DatumDlg::kSemiMajor), c.semiMajor) << what;
        EXPECT_EQ(Text(DatumDlg::kSemiMinor), c.semiMinor) << what;
        EXPECT_EQ(Text(DatumDlg::kInverseFlattening), c.inverseFlattening) << what;
    }
}

// Two rounds are needed because the held axis cannot be typed. The semiminor axis is held while
// the radius is typed as semimajor axis; then that one is held and an infinite 1/f pulls the
// semiminor axis up to it.
TEST_F(DatumDialog, InfiniteInverseFlatteningMakesTheMatchingSphere) {
    const Ellipsoid authalic = Ellipsoid::FromName("Sphere: GRS 1980 authalic");
    OpenOn(Datum::FromEllipsoid(Ellipsoid::FromName("GRS 1980")));
    Constrain(DatumDlg::kConstrainSemiMinor);
    // The authalic radius lies between the two axes of GRS 1980, so at this step it is above the
    // held semiminor axis and a flattening still exists.
    Type(DatumDlg::kSemiMajor, Formatting::Double(authalic.GetSemiMajorAxis().ToMeters(), 6).s);
    Constrain(DatumDlg::kConstrainSemiMajor);
    Type(DatumDlg::kInverseFlattening, "infinity");
    EXPECT_EQ(Text(DatumDlg::kSemiMinor), Text(DatumDlg::kSemiMajor));
    EXPECT_EQ(Text(DatumDlg::kEccentricity), "0");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Sphere: GRS 1980 authalic");
    EXPECT_TRUE(Ok().empty());
    EXPECT_TRUE(fResult.datum->IsSphere());
    // The radius went through a text of six decimals, which can move it by half a millionth of a
    // metre, hence the tolerance.
    EXPECT_NEAR(fResult.datum->GetSemiMajorAxis().ToMeters(), authalic.GetSemiMajorAxis().ToMeters(), 1e-6);
}

// OK's checks in order: each row's edits after opening on WGS 84, and the first refusal (none:
// the dialog ends with OK).
TEST_F(DatumDialog, OkChecksEveryValueInOrder) {
    using Edits = std::vector<std::pair<int, const char*>>;
    // The same three texts answer for a field that is empty or does not read as a number, not just
    // for one out of range.
    const char* const origin = "Origin offset must be within +/- 10000 meters";
    const char* const rotations = "Rotations must be within +/- 100 seconds";
    const char* const scale = "Scale must be within -100000 ppm and 100000 ppm";
    // A null refusal means that OK accepts the row. The limits themselves are accepted: a shift of
    // 10000 passes and 10000.001 does not.
    const struct {
        // The constraint has to leave the edited quantity free, so rows that type a semimajor axis
        // hold the semiminor axis or the flattening. An inverse flattening of -10 also clears the
        // semiminor axis, yet the refusal it gets names the eccentricity.
        int constraint;
        Edits edits;
        const char* refusal;
    } cases[] = {
        {DatumDlg::kConstrainFlattening, {{DatumDlg::kSemiMajor, "0"}}, "Invalid semimajor axis"},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kSemiMinor, "-1"}}, "Invalid semiminor axis"},
        {DatumDlg::kConstrainSemiMinor, {{DatumDlg::kSemiMajor, "6000000"}},
         "Semimajor axis must be greater than or equal to semiminor axis."},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kInverseFlattening, "-10"}}, "Invalid eccentricity."},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kInverseFlattening, "0"}}, "Invalid eccentricity."},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kShiftX, "10000"}, {DatumDlg::kShiftY, "-10000"}}, nullptr},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kShiftZ, "10000.001"}}, origin},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kShiftY, ""}}, origin},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kShiftX, "1e"}}, origin},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kRotationX, "100"}, {DatumDlg::kRotationZ, "-100"}}, nullptr},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kRotationY, "100.0001"}}, rotations},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kRotationZ, "seconds"}}, rotations},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kScale, "100000"}}, nullptr},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kScale, "-100000"}}, nullptr},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kScale, "-100000.01"}}, scale},
        // The first refused field decides.
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kScale, "1e6"}, {DatumDlg::kRotationX, "101"}, {DatumDlg::kShiftZ, "2e4"}}, origin},
        {DatumDlg::kConstrainSemiMajor, {{DatumDlg::kScale, "1e6"}, {DatumDlg::kRotationX, "101"}}, rotations},
    };
    for (const auto& c : cases) {
        OpenOn(Datum::WGS84());
        Constrain(c.constraint);
        // Edits are typed in the order of the row, which is not the order of the checks. In the
        // last rows the scale is typed first, yet a bad shift is reported before a bad rotation,
        // and that before the scale.
        for (const auto& [id, text] : c.edits) Type(id, text);
        const std::vector<std::string> errors = Ok();
        // The label uses the first edit, so a row needs at least one.
        const std::string what = std::string(c.edits.front().second) + " in " + std::to_string(c.edits.front().first);
        if (c.refusal) {
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal}) << what;
            // A refusal has to leave the dialog open, so that the user can correct the value.
            EXPECT_FALSE(fControls.Ended()) << what;
        } else {
            EXPECT_TRUE(errors.empty()) << what;
            EXPECT_EQ(fControls.Code(), WinForms::kOK) << what;
        }
    }
}

// Rotations are typed in seconds and kept in radians, and the scale is typed in parts per million
// and kept as a factor. -36 seconds are -36/3600 = -0.01 degrees, and 2.5 ppm become 1 +
// 0.0000025.
TEST_F(DatumDialog, TheSevenParametersReachTheDatumInItsUnits) {
    OpenOn(Datum::WGS84());
    Type(DatumDlg::kShiftX, "12.5");
    Type(DatumDlg::kRotationY, "-3600");
    // The second text replaces the first. -3600 is outside the 100 seconds allowed, but the limits
    // are checked at OK and not while typing, so it leaves no trace.
    Type(DatumDlg::kRotationY, "-36");
    Type(DatumDlg::kScale, "2.5");
    ASSERT_TRUE(Ok().empty());
    const GeodeticTransform& record = fResult.datum->GetTransformRecord();
    EXPECT_EQ(record.GetDX(), 12.5);
    EXPECT_DOUBLE_EQ(record.GetRY(), -0.01 * lum::kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(record.GetScale(), 1.0000025);
    // The dialog was opened with latitude 0 and no handler. The result is then 2, the number that
    // goes with "None", and not the 0 that was passed in.
    EXPECT_EQ(fResult.auxiliaryLatitude, 2);
}

TEST_F(DatumDialog, ChoosingAnEllipsoidOfAnotherDatumLeavesTheDatum) {
    OpenOn(Datum::FromTransform(GeodeticTransform::FromName("North American Datum 1927", "USA Mean Molodensky")));
    ASSERT_EQ(Selected(DatumDlg::kDatumName), "North American Datum 1927");
    const std::string shiftX = Text(DatumDlg::kShiftX);
    // Clarke 1866 is this datum's own ellipsoid, so choosing it keeps the datum. Clarke 1880 (RGS)
    // is not, and the datum, its code and its transform all fall to "Other" while the shifts typed
    // or shown stay.
    Choose(DatumDlg::kEllipsoidName, "Clarke 1866");
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "North American Datum 1927");
    Choose(DatumDlg::kEllipsoidName, "Clarke 1880 (RGS)");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidCode), "7055");
    EXPECT_EQ(Text(DatumDlg::kSemiMajor), "6378249.145");
    EXPECT_EQ(Text(DatumDlg::kInverseFlattening), "293.465");
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "Other");
    EXPECT_EQ(Selected(DatumDlg::kDatumCode), "Other");
    EXPECT_EQ(Selected(DatumDlg::kTransform), "Other");
    EXPECT_EQ(Text(DatumDlg::kShiftX), shiftX);

    // "Other" by code picks "Other" by name and changes nothing else.
    const std::string semiMajor = Text(DatumDlg::kSemiMajor);
    // The name and code lists are kept in step, so a choice in one is repeated in the other.
    // "Other" has no axes of its own, and the field therefore keeps 6378249.145.
    Choose(DatumDlg::kEllipsoidCode, "Other");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Other");
    EXPECT_EQ(Text(DatumDlg::kSemiMajor), semiMajor);
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "Other");

    // An ellipsoid chosen by code is shown by name too, with its axes; the constraint is reset.
    Constrain(DatumDlg::kConstrainFlattening);
    // The flattening was held just before, so the checks below can tell a reset constraint from
    // one that was not touched since opening.
    Choose(DatumDlg::kEllipsoidCode, "7004");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Bessel 1841");
    EXPECT_EQ(Text(DatumDlg::kSemiMinor), "6356078.966");
    EXPECT_TRUE(fControls.IsChecked(DatumDlg::kConstrainSemiMajor));
    EXPECT_FALSE(fControls.IsChecked(DatumDlg::kConstrainFlattening));
}

TEST_F(DatumDialog, ADatumAndItsTransformAreChosenByNameOrCode) {
    OpenOn(Datum::WGS84());
    Choose(DatumDlg::kDatumName, "European Datum 1950");
    EXPECT_EQ(Selected(DatumDlg::kDatumCode), "4230");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "International 1924");
    EXPECT_EQ(Text(DatumDlg::kSemiMajor), "6378388");
    // Eight transforms of the datum and the closing "Other".
    EXPECT_EQ(fControls.ItemCount(DatumDlg::kTransform), 9);
    // Naming the datum settles the ellipsoid; the transform is what brings in the shifts of -87,
    // -98 and -121.
    Choose(DatumDlg::kTransform, "1133: Mean Molodensky");
    EXPECT_EQ(Text(DatumDlg::kShiftX), "-87");
    EXPECT_EQ(Text(DatumDlg::kShiftZ), "-121");
    ASSERT_TRUE(Ok().empty());
    // The record carries the choices made in the lists as well as the numbers: 4230 for the datum,
    // 1133 for the transform and 7022 for the ellipsoid. It therefore equals the datum looked up
    // by its full name, in which :: separates datum and method.
    const GeodeticTransform& record = fResult.datum->GetTransformRecord();
    EXPECT_EQ(record.GetDatumName().s, "European Datum 1950");
    EXPECT_EQ(record.GetEPSGCode(), 4230);
    EXPECT_EQ(record.GetMethodName().s, "Mean Molodensky");
    EXPECT_EQ(record.GetTransformEPSGCode(), 1133);
    EXPECT_EQ(record.GetEllipsoidEPSGCode(), 7022);
    EXPECT_EQ(record.GetDY(), -98);
    EXPECT_TRUE(fResult.datum->Equals(Datum::FromName("European Datum 1950::Mean Molodensky")));

    // By code: the datum shown with its own (zero) parameters.
    OpenOn(Datum::FromName("European Datum 1950::Mean Molodensky"));
    // The dialog was opened with a shift of -87, so the 0 below shows that the parameters of the
    // old transform were replaced.
    Choose(DatumDlg::kDatumCode, "4267");
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "North American Datum 1927");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Clarke 1866");
    EXPECT_EQ(Text(DatumDlg::kShiftX), "0");
    // "Other" by name leaves the code and the transform on "Other".
    Choose(DatumDlg::kDatumName, "Other");
    EXPECT_EQ(Selected(DatumDlg::kDatumCode), "Other");
    EXPECT_EQ(Selected(DatumDlg::kTransform), "Other");
}

// Here the ellipsoid is found from its numbers: 6378388 and 6356911.946128 give an inverse
// flattening of 297. Opening on European Datum 1950 shows the same axes as International 1924,
// while a search by axes stops at the first entry that fits, Hayford 1909. Both go with code 7022.
TEST_F(DatumDialog, TypedValuesOfABuiltInEllipsoidSelectIt) {
    OpenOn(Datum::WGS84());
    Constrain(DatumDlg::kConstrainSemiMinor);
    Type(DatumDlg::kSemiMinor, "6356911.946128");
    Type(DatumDlg::kSemiMajor, "6378388");
    // The first ellipsoid of the table with these axes, and its code.
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Hayford 1909");
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidCode), "7022");
    // Values no datum could be made of select "Other".
    Type(DatumDlg::kSemiMajor, "6000000");
    // 6000000 is below the semiminor axis of 6356911.946128, so there is no flattening to work
    // with and the lists checked here fall back to "Other".
    EXPECT_EQ(Selected(DatumDlg::kEllipsoidName), "Other");
    EXPECT_EQ(Selected(DatumDlg::kDatumName), "Other");
}

TEST_F(DatumDialog, WithoutALatitudeChoiceTheButtonsStayOffAndTheResultIsNone) {
    // The latitude of 0 decides: although the handler answers 4, no button is enabled or checked,
    // and the result is neither 4 nor 0 but 2.
    OpenOn(Datum::FromName("European Datum 1950::Mean Molodensky"), 0, [](const Datum&) { return 4; });
    for (int id : {DatumDlg::kAuxNone, DatumDlg::kAuxConformal, DatumDlg::kAuxAuthalic, DatumDlg::kAuxRectifying,
                   DatumDlg::kAuxGeocentric, DatumDlg::kAuxParametric}) {
        EXPECT_FALSE(fControls.IsEnabled(id)) << id;
        EXPECT_FALSE(fControls.IsChecked(id)) << id;
    }
    ASSERT_TRUE(Ok().empty());
    EXPECT_EQ(fResult.auxiliaryLatitude, 2);
}

// The handler answers 2 when the projection takes the datum itself, and otherwise the number of
// the latitude it needs. The numbers seen here are 2 for none, 3 conformal, 4 authalic, 5
// rectifying and 7 geocentric.
TEST_F(DatumDialog, TheLatitudeChoiceFollowsTheProjectionsAnswer) {
    const Datum clarke = Datum::FromName("North American Datum 1927");
    // A projection that needs the authalic latitude: "None" cannot be chosen.
    OpenOn(clarke, 4, [](const Datum&) { return 4; });
    EXPECT_TRUE(fControls.IsChecked(DatumDlg::kAuxAuthalic));
    EXPECT_FALSE(fControls.IsEnabled(DatumDlg::kAuxNone));
    EXPECT_TRUE(fControls.IsEnabled(DatumDlg::kAuxConformal));
    // An answer of 4 rules out "None" but not the other latitudes: conformal is accepted at OK and
    // comes back as 3. The buttons form one group, so checking it unchecks authalic.
    fControls.Check(*fDialog, DatumDlg::kAuxConformal, true);
    EXPECT_FALSE(fControls.IsChecked(DatumDlg::kAuxAuthalic));
    // The user's choice stays when a typed value shows the datum again.
    Type(DatumDlg::kInverseFlattening, "295");
    EXPECT_TRUE(fControls.IsChecked(DatumDlg::kAuxConformal));
    ASSERT_TRUE(Ok().empty());
    EXPECT_EQ(fResult.auxiliaryLatitude, 3);

    // "None" kept from the input while the projection cannot take the datum: refused at OK.
    OpenOn(clarke, 2, [](const Datum&) { return 5; });
    // The input asks for "None", but the projection needs 5, so that button is not checked and OK
    // has nothing it can accept until a latitude is picked.
    EXPECT_FALSE(fControls.IsChecked(DatumDlg::kAuxNone));
    EXPECT_EQ(Ok(), std::vector<std::string>{"The projection does not support the selected datum; please choose an "
                                             "auxiliary latitude or else use a spherical datum."});
    EXPECT_FALSE(fControls.Ended());
    fControls.Check(*fDialog, DatumDlg::kAuxRectifying, true);
    EXPECT_TRUE(Ok().empty());
    EXPECT_EQ(fResult.auxiliaryLatitude, 5);

    // A sphere offers no choice and is not checked.
    OpenOn(Datum::DefaultSphere(), 4, [](const Datum&) { return 4; });
    // The handler answers 4 here as well, but on a sphere the auxiliary latitudes coincide with
    // the geodetic one, so there is nothing to choose and OK goes through.
    EXPECT_FALSE(fControls.IsEnabled(DatumDlg::kAuxAuthalic));
    EXPECT_TRUE(Ok().empty());

    // A latitude chosen where the projection takes the datum itself: asked, Cancel stays.
    OpenOn(clarke, 2, [](const Datum&) { return 2; });
    // The refusal earlier in this test has already shown a box, so the count is taken here and the
    // boxes below are counted from it.
    const std::size_t boxesBefore = fBoxes->Shown().size();
    EXPECT_TRUE(fControls.IsChecked(DatumDlg::kAuxNone) && fControls.IsEnabled(DatumDlg::kAuxNone));
    fControls.Check(*fDialog, DatumDlg::kAuxGeocentric, true);
    // The box is answered while the click on OK is running, so the answer is queued first. Cancel
    // keeps the dialog open and the next OK asks again, which makes two boxes in all.
    fBoxes->QueueAnswer(CoreUI::BoxAnswer::kCancel);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    fBoxes->QueueAnswer(CoreUI::BoxAnswer::kOk);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_EQ(fResult.auxiliaryLatitude, 7);
    const auto shown = fBoxes->Shown();
    ASSERT_EQ(shown.size(), boxesBefore + 2);
    EXPECT_EQ(shown[boxesBefore].caption.s, "Datum Availability Warning");
    EXPECT_EQ(shown[boxesBefore].buttons, CoreUI::BoxButtons::kOkCancel);

}

TEST_F(DatumDialog, CancelLeavesTheResultAlone) {
    OpenOn(Datum::WGS84(), 4, [](const Datum&) { return 4; });
    Type(DatumDlg::kShiftX, "5");
    fControls.Click(*fDialog, WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), 0);
    // fResult started without a datum, so finding none at the end shows that neither the opening,
    // the typing nor Cancel wrote to it.
    EXPECT_FALSE(fResult.datum);
}

// Every EPSG ellipsoid of the table chosen by its code shows PROJ's axes and inverse flattening,
// the axes within 5 mm (the table keeps some ellipsoids by their published semiminor axis, to the
// millimetre, where PROJ derives it from the flattening, and some in metres where PROJ converts
// from feet), 1/f within 1e-4. Three entries of the table are not PROJ's: the GRS 1980 authalic
// sphere's radius is kept unrounded (EPSG rounds it to 6371007 m), PZ-90 keeps 1/f = 298.257
// (EPSG 298.257839303), and the code 7055 is EPSG's Clarke 1880 in international feet, which the
// table gives to Clarke 1880 (RGS) (EPSG 7012).
TEST_F(DatumDialog, TheBuiltInEllipsoidsAreThoseOfPROJ) {
    // An infinite inverseFlattening stands for a sphere, whose flattening is 0.
    struct Reference {
        double a, b, inverseFlattening;
    };
    std::map<std::string, Reference> references;
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/ellipsoid-reference.csv");
    std::string line;
    // Reads the heading line and drops it.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string field;
        // Splits one line at its commas, except those inside quotes, and drops the quotes
        // themselves: "a, b",7 gives the two fields a, b and 7. The flag starts anew for each
        // line, so a quoted field cannot run over a line end.
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            else if (c == ',' && !quoted) fields.push_back(std::exchange(field, std::string()));
            else field += c;
        }
        // No comma follows the last field, so it is added after the loop. An empty one counts too,
        // which is how a sphere's row still has five fields.
        fields.push_back(field);
        ASSERT_EQ(fields.size(), 5u) << line;
        // The first field, the code, is the key, and the second is not used.
        references[fields[0]] = {Number(fields[2]), Number(fields[3]),
                                 fields[4].empty() ? std::numeric_limits<double>::infinity() : Number(fields[4])};
    }
    // A file that cannot be opened yields no lines and an empty map, and the test stops here with
    // that as the cause.
    ASSERT_GT(references.size(), 40u);

    const std::set<std::string> notPROJs = {"7048", "7054", "7055"};
    OpenOn(Datum::WGS84());
    double worstA = 0, worstB = 0, worstInverse = 0;
    int compared = 0;
    for (const UTF8String& code : DatumTable::EllipsoidCodes()) {
        const auto reference = references.find(code.s);
        ASSERT_NE(reference, references.end()) << "PROJ has no ellipsoid " << code.s;
        // A choice by code refills the axes and the flattening, so one open dialog serves for the
        // whole table.
        Choose(DatumDlg::kEllipsoidCode, code.s);
        const Reference& r = reference->second;
        const double a = Number(Text(DatumDlg::kSemiMajor)), b = Number(Text(DatumDlg::kSemiMinor));
        const std::string inverseText = Text(DatumDlg::kInverseFlattening);
        // The dialog shows the word infinity for a sphere, which is turned into a number here and
        // not left to the parser.
        const double inverse = inverseText == "infinity" ? std::numeric_limits<double>::infinity() : Number(inverseText);
        // A sphere in the reference has to be shown as a sphere. It needs its own branch, because
        // subtracting one infinity from another gives NaN, which fails the comparison with 1e-4.
        const bool agrees = std::fabs(a - r.a) <= 5e-3 && std::fabs(b - r.b) <= 5e-3 &&
                            (std::isinf(r.inverseFlattening) ? std::isinf(inverse)
                                                             : std::fabs(inverse - r.inverseFlattening) <= 1e-4);
        // Works in both directions: an ellipsoid outside the tolerances fails unless it is one of
        // the three exceptions, and an exception that comes to agree fails too.
        EXPECT_EQ(agrees, !notPROJs.count(code.s)) << code.s << ": " << a << " " << b << " " << inverseText;
        if (!agrees) continue;
        // The largest differences are gathered from the ellipsoids that agree, so the known
        // exceptions do not swell the figures recorded below.
        worstA = std::max(worstA, std::fabs(a - r.a));
        worstB = std::max(worstB, std::fabs(b - r.b));
        if (!std::isinf(inverse)) worstInverse = std::max(worstInverse, std::fabs(inverse - r.inverseFlattening));
        ++compared;
    }
    // Without a minimum, a table with few or no codes would pass the loop without having shown
    // anything.
    EXPECT_GT(compared, 40);
    RecordProperty("ellipsoids", compared);
    RecordProperty("worst_semimajor_metres", std::to_string(worstA));
    RecordProperty("worst_semiminor_metres", std::to_string(worstB));
    RecordProperty("worst_inverse_flattening", std::to_string(worstInverse));
}

}  // namespace
