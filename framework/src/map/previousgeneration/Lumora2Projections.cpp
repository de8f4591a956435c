/*
 * Turns an old projection code and its six reals into a current projection name, a list of
 * parameter values and corrections to the map record. A constant table holds one row per code; a
 * conversion finds the row, appends the parameters it describes to the record's array, and then
 * applies the row's single step to the centre, scales or page rotation. The step must follow the
 * parameters, because some centres are derived from them. Both parts add to what the record
 * already holds, so a record must be converted only once.
 */
#include "map/previousgeneration/Lumora2Projections.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionNameRules.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/AngleFromDMS.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace Lumora2 {

namespace {

// The kind selects the value class that MakeValue creates. Two kinds need more than one real: a
// spherical point reads a second one, and an enumeration takes its choices from the row's items.
enum class Kind : std::uint8_t { kReal, kLatitude, kDegrees, kLongitude, kSphericalPoint, kWhole, kEnumeration };

// One parameter: its kind, label and the real it takes (P0..P5, or kZero for the value 0; a
// spherical point takes that real and the next).
struct Parameter {
    Kind kind;
    const char* label;
    // Signed, because negative values stand for constants and the others index the six reals. A
    // spherical point may use at most 4, since it also reads the real after it.
    std::int8_t source;
};
constexpr std::int8_t kZero = -1;
// The value 1 (the first item of an enumeration) and the value 0.5.
constexpr std::int8_t kOne = -2;
// MakeValue tests for each of these constants before it indexes the reals. A further negative
// source needs its own test there, or it would be used as an array index.
constexpr std::int8_t kHalf = -3;

// What has to change in the record besides the parameters. A row has one step, so a projection
// that needs two corrections needs a step of its own.
enum class Step : std::uint8_t {
    kNone,
    kCenterScaleFactor,    // code 1: P0 multiplies both scales
    kFixedBipolarCenter,   // code 39
    kOwnCenter,            // codes 55, 56, 69
    kArmadilloRotation,    // code 90
    kPageRotationMinus45,  // codes 81, 83
    kScales,               // x scale / factor, y scale * factor
};

// Everything the conversion knows about one code. Supporting another projection usually means
// adding a row, with a new step only if the existing corrections do not fit.
struct Row {
    std::uint16_t code;
    const char* name;
    // Holds three at most, and several rows fill it, such as the conics. Only the first count
    // entries are meaningful; the rest are zeroed and must not be converted.
    std::array<Parameter, 3> parameters;
    std::uint8_t count;
    Step step;
    // Read by Step::kScales alone; rows with another step leave it at 1.
    double factor;
    // The items of an enumeration (codes 32 and 66).
    std::array<const char*, 3> items;
};

// These helpers fix the kind, so that a table row states only the label and the source. The order
// of the parameters in a row is the order in which they are appended to the record.
constexpr Parameter Real(const char* label, std::int8_t source) { return {Kind::kReal, label, source}; }
constexpr Parameter Latitude(const char* label, std::int8_t source) { return {Kind::kLatitude, label, source}; }
constexpr Parameter Degrees(const char* label, std::int8_t source) { return {Kind::kDegrees, label, source}; }
constexpr Parameter Longitude(const char* label, std::int8_t source) { return {Kind::kLongitude, label, source}; }
constexpr Parameter Point(const char* label, std::int8_t source) { return {Kind::kSphericalPoint, label, source}; }

constexpr Row Plain(std::uint16_t code, const char* name, std::initializer_list<Parameter> parameters = {},
                    Step step = Step::kNone, double factor = 1) {
    Row row{code, name, {}, 0, step, factor, {}};
    // The count grows with each copy, so it always matches the list. The array has no room for a
    // fourth parameter.
    for (const Parameter& parameter : parameters) row.parameters[row.count++] = parameter;
    return row;
}
// The single parameter takes its item number from P0. A row with fewer than three items pads with
// nullptr, which MakeValue skips, as in the Winkel tripel row.
constexpr Row Enumeration(std::uint16_t code, const char* name, const char* label, std::array<const char*, 3> items) {
    Row row{code, name, {}, 1, Step::kNone, 1, items};
    row.parameters[0] = {Kind::kEnumeration, label, 0};
    return row;
}

// A Vessik bent map: the old maps were not interrupted ("Interrupt?" at its first item, "No") and
// kept their curvature latitude (P0); the Hammer's W was 0.5.
constexpr Row Bent(std::uint16_t code, const char* name, const char* curvature, Step step = Step::kNone, double factor = 1,
                   bool hammer = false) {
    Row row{code, name, {}, 0, step, factor, {"No", "Yes", nullptr}};
    // The Hammer row gets this parameter in front of the two that all bent maps share, so its list
    // has three entries instead of two.
    if (hammer) row.parameters[row.count++] = Real("Parallel curvature 0 << W ≤ 0.5", kHalf);
    // The source kOne gives item number 1, which MakeValue turns into the zero-based selection 0,
    // the item "No".
    row.parameters[row.count++] = {Kind::kEnumeration, "Interrupt?", kOne};
    row.parameters[row.count++] = Latitude(curvature, 0);
    return row;
}
constexpr Parameter kStandardParallel = {Kind::kLatitude, "Standard parallel", 0};
// The latitude of origin is a constant 0 and uses up none of the reals. With P0 = 20 and P1 = 50
// the list becomes origin 0, parallel 1 at 20 and parallel 2 at 50.
constexpr std::initializer_list<Parameter> kConic = {
    {Kind::kLatitude, "Latitude of origin", kZero}, {Kind::kLatitude, "Standard parallel 1", 0},
    {Kind::kLatitude, "Standard parallel 2", 1}};
constexpr std::initializer_list<Parameter> kPolyconic = {{Kind::kLatitude, "Latitude of origin", kZero},
                                                         {Kind::kLatitude, "Standard parallel", 0}};
// Sources advance by two because each point takes a latitude and then a longitude: P0 and P1 for
// the first, P2 and P3 for the second. The three anchors of code 69 use all six reals.
constexpr std::initializer_list<Parameter> kTwoAnchors = {{Kind::kSphericalPoint, "Anchor point 1", 0},
                                                          {Kind::kSphericalPoint, "Anchor point 2", 2}};
constexpr const char* kPoleLine = "Length of pole-line 0.0 ≤ ß ≤ 1.0";
constexpr const char* kRadiusOfMinimumError = "Radius of minimum error 0 ≤ R << 180°";

// The codes with parameters or a step, then those that only name a projection.
const Row kRows[] = {
    Plain(1, "Mercator", {}, Step::kCenterScaleFactor),
    Plain(5, "cylindric equal-area", {kStandardParallel}),
    Plain(7, "equidistant cylindric", {kStandardParallel}),
    Plain(16, "Winkel I", {kStandardParallel}),
    Enumeration(32, "Robinson", "Computational style", {"Interpolation", "Spline", "Polynomial"}),
    Plain(36, "loximuthal", {Latitude("Latitude of origin", 0)}),
    Plain(37, "equidistant conic", kConic),
    Plain(38, "Lambert conformal conic", kConic),
    Plain(39, "bipolar oblique conic conformal", {}, Step::kFixedBipolarCenter),
    Plain(40, "Albers equal-area conic", kConic),
    Plain(41, "Lambert equal-area conic", kConic),
    Plain(42, "perspective conic", kConic),
    Plain(43, "American polyconic", {Latitude("Latitude of origin", kZero)}),
    Plain(44, "rectangular polyconic", kPolyconic),
    Plain(46, "Bonne", kPolyconic),
    Plain(51, "vertical perspective", {Real("Distance from surface in kms", 0)}),
    Plain(54, "Airy", {Degrees(kRadiusOfMinimumError, 0)}),
    Plain(55, "two-point azimuthal", kTwoAnchors, Step::kOwnCenter),
    Plain(56, "two-point equidistant", kTwoAnchors, Step::kOwnCenter),
    Plain(57, "Miller oblated stereographic",
          {Degrees("East/west elliptical radius in degrees", 0), Degrees("North/south elliptical radius in degrees", 1)}),
    Plain(59, "Craig retroazimuthal", {Latitude("Latitude of origin", 0)}),
    Plain(60, "Hammer retroazimuthal back hemisphere", {Latitude("Latitude of origin", 0)}),
    Enumeration(66, "Winkel tripel", "Usage", {"Winkel", "Bartholomew", nullptr}),
    Plain(67, "Eckert-Greifendorff", {Real("Parallel curvature W", 0)}),
    Plain(69, "Chamberlin trimetric", {Point("Anchor point 1", 0), Point("Anchor point 2", 2), Point("Anchor point 3", 4)},
          Step::kOwnCenter),
    Plain(70, "tilted perspective",
          {Degrees("Azimuth intersecting top in degrees", 0), Real("Height above surface in kms", 1),
           Degrees("Tilt from vertical in degrees", 2)}),
    Plain(76, "Lagrange", {Latitude("Parallel shown straight", 0), Longitude("Circular longitude pair", 1)}),
    Plain(81, "Adams hemisphere in a square", {}, Step::kPageRotationMinus45),
    Plain(83, "Adams world in a square II", {}, Step::kPageRotationMinus45),
    Plain(85, "conformal world in an ellipse", {Latitude("Modular angle 0° << ß << 90°", 0)}),
    Plain(90, "armadillo", {}, Step::kArmadilloRotation),
    Plain(671, "Urmayev I", {Real(kPoleLine, 0)}),
    Plain(672, "Urmayev II", {Real(kPoleLine, 0), Real("Scale along equator 0.0 << s << 1.0", 1)}),
    Plain(682, "Winkel II", {kStandardParallel}),
    Plain(683, "Foucaut equal-area", {Real(kPoleLine, 0)}),
    Plain(689, "Wagner III", {kStandardParallel}),
    Plain(691, "hyperelliptical", {Real("alpha", 0), Real("gamma", 1), Real("k", 2)}),
    Plain(692, "trapezoidal", {Latitude("Standard parallel 1", 0), Latitude("Standard parallel 2", 1)}),
    Plain(797, "heart", {kStandardParallel, Real("Meridian duplication factor x > 0", 1)}),
    Plain(798, "amulet", {kStandardParallel}),
    Plain(799, "shield", {kStandardParallel}),
    Plain(896, "Breusing harmonic", {Degrees(kRadiusOfMinimumError, 0)}),
    Plain(897, "fisheye", {Real("Central magnification 1 ≤ ß << ∞", 0), {Kind::kWhole, "Spread (integer) 0 ≤ µ << ∞", 1}}),
    Plain(992, "Vessik 1995", {Real("Fitting factor 0.963 ≤ γ ≤ 2.0", 0)}),
    Bent(994, "Vessik-Hammer", "Curvature, 29°S <= µ <= 42°N", Step::kNone, 1, true),
    Bent(995, "Vessik-Mollweide", "Curvature, 29°S <= µ <= 43°N", Step::kScales, 1.05),
    Bent(996, "Vessik-Kavrayskiy V", "Curvature, 29°S <= µ <= 44°N", Step::kScales, 1.08),
    Bent(997, "Vessik-sinusoidal", "Curvature, 26°S <= µ <= 36°N"),
    Bent(998, "Vessik-Snyder flat-pole", "Curvature, 33°S <= µ <= 39°N", Step::kScales, 1.23),
    Bent(999, "Vessik-Snyder pointed-pole", "Curvature, 35°S <= µ <= 90°N", Step::kScales, 1.185),
    Plain(4, "Lambert equal-area cylindric"), Plain(6, "plate carrée"), Plain(8, "transverse plate carrée"),
    Plain(10, "central cylindric"), Plain(11, "Gall stereographic"), Plain(12, "Miller cylindric"), Plain(13, "sinusoidal"),
    Plain(14, "McBryde-Thomas flat-pole sinusoidal"), Plain(15, "Eckert V"), Plain(17, "Eckert VI"), Plain(18, "McBryde S3"),
    Plain(19, "Mollweide"), Plain(20, "Eckert III"), Plain(21, "Eckert IV"), Plain(22, "Wagner IV"), Plain(23, "Hatano asymmetric"),
    Plain(24, "Goode homolosine"), Plain(25, "Boggs eumorphic"), Plain(26, "Craster parabolic"),
    Plain(27, "McBryde-Thomas flat-pole parabolic"), Plain(28, "quartic authalic"),
    Plain(29, "McBryde-Thomas flat-pole quartic"), Plain(30, "Putniṇš P5"), Plain(31, "Denoyer semi-elliptical"),
    Plain(33, "Collignon"), Plain(34, "Eckert I"), Plain(35, "Eckert II"), Plain(47, "Werner"), Plain(48, "gnomonic"),
    Plain(49, "stereographic"), Plain(50, "orthographic"), Plain(52, "azimuthal equidistant"),
    Plain(53, "Lambert azimuthal equal-area"), Plain(58, "Wiechel"), Plain(61, "Littrow"), Plain(62, "Berghaus star"),
    Plain(63, "Aitoff"), Plain(64, "Hammer"), Plain(65, "Briesemeister"), Plain(68, "Wagner VII"), Plain(71, "Bacon globular"),
    Plain(72, "Fournier globular I"), Plain(73, "Al-Bīrūnī"), Plain(74, "Apian globular I"), Plain(75, "Ortelius oval"),
    Plain(77, "Eisenlohr"), Plain(78, "August epicycloidal"), Plain(79, "Guyou"), Plain(80, "Peirce quincuncial"),
    Plain(82, "Adams world in a square I"), Plain(86, "van der Grinten I"), Plain(87, "van der Grinten II"),
    Plain(88, "van der Grinten III"), Plain(89, "van der Grinten IV"), Plain(91, "GS50"), Plain(497, "TsNIIGAiK"),
    Plain(498, "tri-optimal"), Plain(499, "lateral equidistant"), Plain(595, "Karchenko-Shabanova"),
    Plain(596, "Pavlov cylindric"), Plain(597, "Urmayev III"), Plain(598, "B.S.A.M."), Plain(599, "Braun"),
    Plain(666, "Nietschmann equatorial"), Plain(667, "Putniṇš P6´"), Plain(668, "Putniṇš P6"), Plain(669, "Putniṇš P5´"),
    Plain(670, "The Times"), Plain(673, "McBryde-Thomas II"), Plain(674, "McBryde-Thomas I"), Plain(675, "Eckert III+IV"),
    Plain(676, "Putniṇš P4´"), Plain(677, "Putniṇš P3´"), Plain(678, "Putniṇš P3"), Plain(679, "Putniṇš P2"), Plain(680, "Putniṇš P1"),
    Plain(684, "Foucaut stereographic"), Plain(685, "Nell"), Plain(686, "Kavrayskiy VII"), Plain(687, "Wagner VI"),
    Plain(688, "Wagner V"), Plain(690, "Wagner II"), Plain(693, "Snyder minimum-error pointed-pole"),
    Plain(694, "Snyder minimum-error flat-pole"), Plain(695, "Nell-Hammer"), Plain(696, "Apian II"), Plain(697, "Wagner I"),
    Plain(698, "Fournier II"), Plain(699, "Kavrayskiy V"), Plain(877, "Nystrom"), Plain(878, "Tóth azimuthal"), Plain(889, "Eureka"),
    Plain(890, "advg95"), Plain(891, "Shibue"), Plain(892, "CP Polar"), Plain(893, "Cram Gores"), Plain(894, "Cram Globe"),
    Plain(895, "Breusing geometric"), Plain(898, "Vessik trimetric"), Plain(899, "quasiazimuthal equal-area apple"),
    Plain(990, "Dietrich-Kitada"), Plain(993, "Aitoff-Wagner"),
};

// Searches from the front, so the table needs no sorting, but codes must be unique: a second row
// with the same code would never be found. The result points into the static table and is null for
// an unknown code.
const Row* FindRow(std::uint16_t code) {
    const auto found = std::find_if(std::begin(kRows), std::end(kRows), [code](const Row& row) { return row.code == code; });
    return found == std::end(kRows) ? nullptr : found;
}

// The integer part of a real, clamped to the range of the result (0 for NaN).
std::int64_t IntegerPart(double value, std::int64_t low, std::int64_t high) {
    // NaN has to be caught first. It fails both comparisons below and would reach the integer
    // cast, whose result is undefined for it.
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    // The limits are compared as doubles before the cast, because casting a value outside the
    // integer's range is undefined. With limits 0 and UINT32_MAX, 7.9 gives 7, -2.5 gives 0 and
    // 5e9 gives 4294967295.
    if (truncated <= static_cast<double>(low)) return low;
    if (truncated >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(truncated);
}

// Picks the number first, from a constant or from the reals, and then wraps it in the class for
// the parameter's kind. The row is needed only for the items of an enumeration.
std::shared_ptr<ProjectionParameterValue> MakeValue(const Row& row, const Parameter& parameter, const std::array<double, 6>& p) {
    const UTF8String label(parameter.label);
    const double value = parameter.source == kZero ? 0.0
                         : parameter.source == kOne ? 1.0
                         : parameter.source == kHalf ? 0.5
                                                     : p[static_cast<std::size_t>(parameter.source)];
    switch (parameter.kind) {
    case Kind::kReal: return std::make_shared<RealParameterValue>(label, value);
    case Kind::kLatitude: return std::make_shared<LatitudeParameterValue>(label, value);
    case Kind::kDegrees: return std::make_shared<DegreesParameterValue>(label, value);
    case Kind::kLongitude: return std::make_shared<LongitudeParameterValue>(label, value);
    case Kind::kSphericalPoint: {
        // The number already picked is the latitude, and the next real is the longitude. This
        // works only with a source that is a real index: kZero plus one would wrap round to P0.
        const double longitude = p[static_cast<std::size_t>(parameter.source) + 1];
        return std::make_shared<SphericalPointParameterValue>(label, SphericalDegrees(value, longitude, 0));
    }
    case Kind::kWhole:
        // Clamping before the narrowing cast makes a negative number 0 instead of wrapping it to a
        // huge count.
        return std::make_shared<WholeParameterValue>(label, static_cast<std::uint32_t>(IntegerPart(value, 0, UINT32_MAX)));
    case Kind::kEnumeration: {
        // The choices go in before the selection is set, since the selection is an index into
        // them.
        auto enumeration = std::make_shared<EnumerationParameterValue>(label);
        for (const char* item : row.items)
            if (item) enumeration->AddChoice(UTF8String(item));
        // Item numbers count from 1; a number that names no item leaves the first selected.
        const auto byte = static_cast<std::uint8_t>(IntegerPart(value, INT32_MIN, INT32_MAX) & 0xff);
        // Only the low byte counts. For Robinson, 2 selects index 1, "Spline", and 258 does the
        // same because 258 & 0xff is 2. A value of 0 becomes 65535 after the subtraction and names
        // no item.
        enumeration->SetSelection(static_cast<std::uint16_t>(byte - 1));
        return enumeration;
    }
    }
    return nullptr;
}

// The record's centre carried by `rotation` (degrees in and out).
void RotateCenter(MapRecord& map, const CoordinateRotation& rotation) {
    // The record keeps degrees while the rotation works in radians, hence the conversion on both
    // sides. Only the position changes here; centerRotation is left for the caller to adjust.
    const Spherical turned = rotation.Apply(Spherical(map.center.latitude * lum::kRadiansPerDegree,
                                                      map.center.longitude * lum::kRadiansPerDegree, 0.0));
    map.center = SphericalDegrees(turned.latitude * lum::kDegreesPerRadian, turned.longitude * lum::kDegreesPerRadian, 0);
}

// The centre that the projection's aspect for the zero centre on the default sphere derives from
// the parameters (the anchor points).
ProjectionCenter OwnCenter(const char* name, const ProjectionParameterArray& parameters) {
    const auto descriptor = ProjectionManager::FindDescriptor(UTF8String(name));
    const std::shared_ptr<AspectList> aspects = descriptor->GetAspectList();
    const ProjectionCenter zero(0, 0, 0);
    const auto factory = aspects ? aspects->Build(zero, Datum::DefaultSphere(), 2, 0) : nullptr;
    // Starting from the zero centre gives a defined result when there is no aspect list or no
    // factory: the centre then stays at zero. Otherwise ConstrainCenter changes it in place.
    ProjectionCenter center = zero;
    if (factory) factory->ConstrainCenter(center, parameters);
    return center;
}

// Moves the record's position by the rotation between the given centre and the zero centre, then
// adds the given centre's own rotation, converted from radians to degrees. The sum is not wrapped
// to a range here.
void CenterOn(MapRecord& map, const ProjectionCenter& center) {
    RotateCenter(map, CoordinateRotation(center, ProjectionCenter(0, 0, 0)));
    map.centerRotation += center.GetRotation() * lum::kDegreesPerRadian;
}

// Works directly on the record, and its changes are relative to the values found there, so
// applying a step twice would double the correction.
void ApplyStep(const Row& row, MapRecord& map, const std::array<double, 6>& p) {
    switch (row.step) {
    case Step::kNone: break;
    case Step::kCenterScaleFactor:
        // A factor that is zero, negative, infinite or NaN leaves the scales alone, since it would
        // make the map vanish, flip or lose its size. P0 = 0.5 halves both scales.
        if (std::isfinite(p[0]) && p[0] > 0) {
            map.xScale *= p[0];
            map.yScale *= p[0];
        }
        break;
    case Step::kFixedBipolarCenter:
        // The rotation of this centre is 0, so CenterOn moves the position and leaves
        // centerRotation as it was.
        CenterOn(map, ProjectionCenter(AngleFromDMS(17, 14, 50.9201), AngleFromDMS(-73, 2, 11.7341), 0));
        break;
    // Dereferences the record's parameter array and needs the anchor points in it, which is why
    // ConvertProjection appends the parameters first.
    case Step::kOwnCenter: CenterOn(map, OwnCenter(row.name, *map.parameters)); break;
    case Step::kArmadilloRotation:
        // Goes through RotateCenter rather than CenterOn, so centerRotation is not touched.
        RotateCenter(map, CoordinateRotation(ProjectionCenter::FromDegrees(0, 10, 0), ProjectionCenter::FromDegrees(40, 0, 0)));
        break;
    // In degrees and relative to the page rotation the record already has: 30 becomes -15.
    case Step::kPageRotationMinus45: map.pageRotation -= 45; break;
    case Step::kScales:
        // Dividing one scale and multiplying the other by the same factor keeps their product, and
        // so the area. With 1.05, scales of 1 and 1 become about 0.952 and 1.05, a y to x ratio of
        // 1.1025.
        map.xScale /= row.factor;
        map.yScale *= row.factor;
        break;
    }
}

}  // namespace

// Needs a record whose parameter array already exists, since the values are appended to it. The
// name is returned rather than stored in the record, so the caller has to put it there.
UTF8String ConvertProjection(MapRecord& map, std::uint16_t code, const std::array<double, 6>& p) {
    const Row* row = FindRow(code);
    // Thrown before anything is changed, so an unknown code leaves the record as it was.
    if (!row) throw Error(Error::kUnknownProjection);
    for (std::uint8_t i = 0; i < row->count; ++i) map.parameters->Append(MakeValue(*row, row->parameters[i], p), 1, 1);
    // Must stay after the loop above: Step::kOwnCenter reads the values just appended.
    ApplyStep(*row, map, p);
    UTF8String name(row->name);
    // Changes the string in place, so callers get the normalized name, which may differ from the
    // spelling in the table.
    NormalizeProjectionName(name);
    return name;
}

// Builds a fresh list on each call. It is sorted because the table puts rows with parameters or a
// step first, so code 999 stands before code 4 there.
std::vector<std::uint16_t> ProjectionCodes() {
    std::vector<std::uint16_t> codes;
    for (const Row& row : kRows) codes.push_back(row.code);
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace Lumora2
