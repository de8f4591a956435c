/*
 * Compares the settings of two maps and describes the result in text, one string per attribute for
 * either map. CompareAttributes decides which attributes differ and hands on both values as
 * std::any; CollectDifferences keeps the differing pairs under the same keys in two maps, while
 * WriteAgreements keeps the agreeing ones. TextOf writes one map's value against the other's, so
 * its callers run it twice with the values swapped. Write collects the differences first, then has
 * FindBlockingDifferences try the blends at the given weight, and sorts the texts into blocking
 * and other lists by what was reported.
 */
#include "map/comparison/MapComparison.h"

#include "map/blend/SettingsBlend.h"
#include "map/description/MapDescription.h"
#include "map/settings/MapAttributes.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "evaluation/interruption/Presets.h"
#include "graphics/linestyles/LineStyles.h"
#include "mapdata/record/DatabaseAttr.h"
#include "numerics/graticule/Graticule.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/encoding/Encodings.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/numbertext/AngleText.h"
#include "runtime/math/Constants.h"
#include "runtime/numbertext/NumberText.h"

#include <cmath>
#include <set>
#include <string>
#include <typeinfo>

namespace MapComparison {

namespace {

using BlendedProjection::AttributeMap;
using Settings = MapPageItemChurnDescriptor::Class;
namespace Key = MapAttribute;

// NaN counts as different.
bool Differ(double a, double b) { return !(a == b); }

std::string Plain(double v) { return Formatting::Double(v, 4).s; }
// This and the next two helpers take degrees. Callers holding radians, such as the centre and the
// prime meridian, multiply by lum::kDegreesPerRadian first.
std::string Latitude(double degrees) { return Formatting::DMSText(degrees, false, 'N', 'S').s; }
std::string Longitude(double degrees) { return Formatting::DMSText(degrees, false, 'E', 'W').s; }
// For angles without a compass direction, such as rotations, arc distances and radii; zeros take
// the place of the hemisphere letters.
std::string Signed(double degrees) { return Formatting::DMSText(degrees, true, 0, 0).s; }
const char* YesNo(bool b) { return b ? "yes" : "no"; }

// Parts joined by "; ".
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    // The separator goes before every part but the first, so "a" and "b" give "a; b" and an empty
    // list gives an empty string.
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "; " : "") + parts[i];
    return out;
}

// A value's text in the comparison: each class of value its own way; texts, nil and union
// values show nothing.
struct ValueTexts {
    // One class carries several kinds of number, so the kind has to be looked at here; the other
    // overloads are told apart by class alone.
    std::string operator()(const ScalarParameterValue& v) const {
        switch (v.GetKind()) {
        case ProjectionParameterValue::kArcDistance:
        case ProjectionParameterValue::kDegrees: return Signed(v.GetValue());
        case ProjectionParameterValue::kLatitude: return Latitude(v.GetValue());
        case ProjectionParameterValue::kLongitude: return Longitude(v.GetValue());
        default: return Plain(v.GetValue());  // the real and radians
        }
    }
    std::string operator()(const BooleanParameterValue& v) const { return v.GetValue() ? "true" : "false"; }
    std::string operator()(const SphericalPointParameterValue& v) const {
        const SphericalDegrees p = v.GetValue();
        return "(" + Latitude(p.latitude) + ", " + Longitude(p.longitude) + ")";
    }
    std::string operator()(const CharacterParameterValue& v) const {
        UTF32String c;
        // The value is taken as a single code point and converted to UTF-8, so a character outside
        // ASCII yields several bytes.
        c += static_cast<char32_t>(v.GetValue());
        return ConvertUTF32ToUTF8(c).s;
    }
    std::string operator()(const WholeParameterValue& v) const { return Formatting::Unsigned(v.GetValue()).s; }
    std::string operator()(const IntegerParameterValue& v) const { return Formatting::Int(v.GetValue()).s; }
    std::string operator()(const CartesianParameterValue& v) const {
        const Vector2 p = v.GetValue();
        return "[" + Formatting::Double(p.x, 8).s + ", " + Formatting::Double(p.y, 8).s + "]";
    }
    std::string operator()(const EnumerationParameterValue& v) const {
        // A selection at or past the number of choices gives empty text instead of indexing beyond
        // the list.
        return v.GetSelection() < v.ChoiceCount() ? v.GetChoice(v.GetSelection()).s : std::string();
    }
    // The fallback for classes without an overload of their own. A new class of value lands here
    // and shows nothing until it is given one.
    std::string operator()(const ProjectionParameterValue&) const { return std::string(); }
};

std::string ValueText(const ProjectionParameterValue& v) { return kit::ParameterReader::Visit(v, ValueTexts{}); }

// The dynamic types are compared first, so Equals is only asked between two objects of the same
// class.
bool SameValue(const ProjectionParameterValue& a, const ProjectionParameterValue& b) {
    return typeid(a) == typeid(b) && a.Equals(b);
}

std::string ParametersText(const ProjectionParameterArray& p, const ProjectionParameterArray& q) {
    // Without parameters not even the heading is returned. Write and WriteAgreements take an empty
    // text as nothing to list.
    if (p.Count() == 0) return std::string();
    bool comparing = false;
    if (p.Count() == q.Count())
        for (std::uint64_t i = 0; i < p.Count(); ++i)
            if (p.Value(i)->GetKind() != q.Value(i)->GetKind()) comparing = true;
    std::string out = "Parameters:\n";
    for (std::uint64_t i = 0; i < p.Count(); ++i) {
        const ProjectionParameterValue& v = *p.Value(i);
        const bool same = comparing && SameValue(v, *q.Value(i));
        out += "\t" + v.GetLabel().s + ": " + (same ? std::string() : ValueText(v)) + "\n";
    }
    return out;
}

// The name brings its own colon and space. A pruning that is off ends after "off", as its count
// and latitude say nothing then; with a count of 3 the line goes on "on; retain every 3
// meridians".
std::string PruningLine(const char* name, bool on, std::uint32_t count, double degrees) {
    std::string line = std::string("\t") + name + (on ? "on" : "off");
    if (on)
        line += "; retain every " + Formatting::Unsigned(count).s + " meridians, pruning to " + Latitude(degrees) + " from pole";
    return line + "\n";
}

// Order matters and values are compared exactly: 10, 20 against 20, 10 is a difference, and a list
// holding NaN differs even from itself.
bool SameList(const std::vector<double>& x, const std::vector<double>& y) {
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (Differ(x[i], y[i])) return false;
    return true;
}

// Describes g only, naming what differs from h. The detail lines depend on what g itself draws: if
// g draws parallels and h does not, g's text can go on to tropics and spacing, while h's text,
// made with the arguments swapped, stops at "Draw parallels: no".
std::string GraticuleText(const Graticule::Class& g, const Graticule::Class& h) {
    std::string out = "Graticule:\n";
    if (g.GetDrawParallels() != h.GetDrawParallels()) out += std::string("\tDraw parallels: ") + YesNo(g.GetDrawParallels()) + "\n";
    if (g.GetDrawMeridians() != h.GetDrawMeridians()) out += std::string("\tDraw meridians: ") + YesNo(g.GetDrawMeridians()) + "\n";
    if (g.GetDrawParallels()) {
        if (g.GetDrawTropics() != h.GetDrawTropics()) out += std::string("\tDraw tropics: ") + YesNo(g.GetDrawTropics()) + "\n";
        if (g.GetDrawPolarCircles() != h.GetDrawPolarCircles())
            out += std::string("\tDraw polar circles: ") + YesNo(g.GetDrawPolarCircles()) + "\n";
        if (Differ(g.GetParallelSpacing(), h.GetParallelSpacing()))
            out += "\tParallel spacing: " + Latitude(g.GetParallelSpacing()) + "\n";
    }
    if (g.GetDrawMeridians()) {
        if (Differ(g.GetMeridianSpacing(), h.GetMeridianSpacing()))
            out += "\tMeridian spacing: " + Longitude(g.GetMeridianSpacing()) + "\n";
        using Getter = bool (Graticule::Class::*)(std::uint32_t&, double&) const;
        // Member pointers let the four prunings share one loop. Each name stands beside its
        // getter, so the label and the value read cannot drift apart when an entry is moved.
        const std::pair<const char*, Getter> prunings[] = {
            {"North primary pruning: ", &Graticule::Class::GetNorthPrimaryPruning},
            {"North secondary pruning: ", &Graticule::Class::GetNorthSecondaryPruning},
            {"South primary pruning: ", &Graticule::Class::GetSouthPrimaryPruning},
            {"South secondary pruning: ", &Graticule::Class::GetSouthSecondaryPruning}};
        for (const auto& [name, get] : prunings) {
            std::uint32_t cg = 0, ch = 0;
            double dg = 0, dh = 0;
            // Each getter returns whether its pruning is on and hands back the count and the
            // latitude through its reference arguments, which start at zero.
            const bool og = (g.*get)(cg, dg), oh = (h.*get)(ch, dh);
            if (og != oh) out += PruningLine(name, og, cg, dg);
        }
    }
    if (Differ(g.GetParallelOrigin(), h.GetParallelOrigin())) out += "\tParallel origin: " + Latitude(g.GetParallelOrigin()) + "\n";
    if (Differ(g.GetMeridianOrigin(), h.GetMeridianOrigin())) out += "\tMeridian origin: " + Longitude(g.GetMeridianOrigin()) + "\n";
    // Writes nothing when the lists match. Otherwise it gives the whole of the own list, each
    // value followed by "; ", or "none" when only the other side has entries.
    const auto list = [&out](const char* name, const std::vector<double>& own, const std::vector<double>& other, bool latitude) {
        if (SameList(own, other)) return;
        out += std::string("\t") + name;
        if (own.empty()) out += "none";
        for (const double v : own) out += (latitude ? Latitude(v) : Longitude(v)) + "; ";
        out += "\n";
    };
    if (g.GetDrawParallels()) list("Parallel exclusions: ", g.ExcludedParallels(), h.ExcludedParallels(), true);
    if (g.GetDrawMeridians()) list("Meridian exclusions: ", g.ExcludedMeridians(), h.ExcludedMeridians(), false);
    return out;
}

// Only the differing components of c are named. The comparison is made on the stored radians,
// before the conversion to degrees, so two centres closer than the text can show may still be
// listed with equal texts.
std::string CenterText(const ProjectionCenter& c, const ProjectionCenter& d) {
    std::vector<std::string> parts;
    const double k = lum::kDegreesPerRadian;
    if (Differ(c.GetLatitude(), d.GetLatitude())) parts.push_back("latitude = " + Latitude(c.GetLatitude() * k));
    if (Differ(c.GetLongitude(), d.GetLongitude())) parts.push_back("longitude = " + Longitude(c.GetLongitude() * k));
    if (Differ(c.GetRotation(), d.GetRotation())) parts.push_back("transversal = " + Signed(c.GetRotation() * k));
    return "Projection center: " + Joined(parts) + "\n";
}

std::string DatumText(const Datum& a, const Datum& b) {
    std::vector<std::string> parts;
    if (a.GetSemiMajorAxis() != b.GetSemiMajorAxis()) parts.push_back("semimajor axis = " + Plain(a.GetSemiMajorAxis().GetValue()));
    // A datum is described by its flattening when IsEllipsoid holds and by its semiminor axis when
    // not. If the two datums disagree on that, each side names its own quantity without comparing
    // values, since there is no like value to compare with.
    if (!a.IsEllipsoid() && (b.IsEllipsoid() || a.GetSemiMinorAxis() != b.GetSemiMinorAxis()))
        parts.push_back("semiminor axis = " + Plain(a.GetSemiMinorAxis().GetValue()));
    if (a.IsEllipsoid() && (!b.IsEllipsoid() || Differ(a.GetFlattening(), b.GetFlattening())))
        parts.push_back("flattening = " + Plain(a.GetFlattening()));
    const GeodeticTransform& ra = a.GetTransformRecord();
    const GeodeticTransform& rb = b.GetTransformRecord();
    const double k = lum::kDegreesPerRadian;
    if (Differ(ra.GetPrimeMeridian(), rb.GetPrimeMeridian())) parts.push_back("prime meridian = " + Longitude(ra.GetPrimeMeridian() * k));
    std::string out = "Projection datum: " + Joined(parts) + "\n";
    // A line of three values: when A's are not all zero and one differs from B's.
    const auto line = [&out](const char* x, const char* y, const char* z, double a1, double a2, double a3, double b1,
                             double b2, double b3, double factor) {
        const bool zero = a1 == 0 && a2 == 0 && a3 == 0;
        // One differing value brings out all three, so that the vector can be read as a whole.
        // With shifts of 1, 2, 3 against 1, 2, 4 the line shows 1, 2 and 3; a side whose values
        // are all zero stays silent while the other still prints.
        if (zero || !(Differ(a1, b1) || Differ(a2, b2) || Differ(a3, b3))) return;
        out += std::string("\t") + x + Plain(a1 * factor) + "; " + y + Plain(a2 * factor) + "; " + z + Plain(a3 * factor) + "\n";
    };
    line("Delta X = ", "Delta Y = ", "Delta Z = ", ra.GetDX(), ra.GetDY(), ra.GetDZ(), rb.GetDX(), rb.GetDY(), rb.GetDZ(), 1);
    // The factor turns the rotations into degrees for display only; the test for a difference uses
    // them unscaled.
    line("Rotate X = ", "Rotate Y = ", "Rotate Z = ", ra.GetRX(), ra.GetRY(), ra.GetRZ(), rb.GetRX(), rb.GetRY(), rb.GetRZ(), k);
    if (ra.GetScale() != 0 && Differ(ra.GetScale(), rb.GetScale())) out += "\tScale = " + Plain(ra.GetScale()) + "\n";
    return out;
}

// Unlike the texts that list differences, this gives the whole boundary, so it needs no second
// argument. A class not tested for leaves just the heading.
std::string BoundaryText(const UserPathSpec& spec) {
    std::string out = "User boundary: ";
    if (dynamic_cast<const GlobalUserPathSpec*>(&spec)) return out + "global extent\n";
    if (dynamic_cast<const NullUserPathSpec*>(&spec)) return out + "empty\n";
    if (const auto* c = dynamic_cast<const CornersUserPathSpec*>(&spec))
        return out + "north = " + Latitude(c->North()) + "; east = " + Longitude(c->East()) + "; south = " +
               Latitude(c->South()) + "; west = " + Longitude(c->West()) + "\n";
    if (const auto* c = dynamic_cast<const SmallCircleUserPathSpec*>(&spec))
        return out + "center = (" + Latitude(c->Center().latitude) + ", " + Longitude(c->Center().longitude) +
               "); radius = " + Signed(c->Radius()) + "\n";
    // The XML is appended as it stands, with no line end added.
    if (const auto* x = dynamic_cast<const XMLUserPathSpec*>(&spec)) return out + x->XML().s;
    return out;
}

std::string InterruptionText(const IInterruption::Base& scheme) {
    std::uint32_t count = 0;
    bool symmetric = false;
    // Classify also fills in the lobe count and the symmetry flag, which only the globe gores and
    // rosette texts use.
    const IInterruption::Kind kind = IInterruption::Classify(scheme, count, symmetric);
    // Indexed by the numeric value of the kind, so the order must follow IInterruption::Kind. A
    // null entry has no plain name and is skipped by the check below.
    static const char* const kNames[] = {"none\n", "Boggs\n", "Goode continental\n", "Goode oceanic\n", nullptr,
                                         "hemispheric\n", "McBryde\n", "Philbrick\n", nullptr, "segmented\n", "sinoidal\n"};
    std::string out = "Interruption: ";
    if (kind == IInterruption::kGlobeGores) return out + "globe gores with " + Formatting::Unsigned(count).s + " lobes\n";
    if (kind == IInterruption::kRosette)
        return out + "rosette with " + Formatting::Unsigned(count).s + " lobes " +
               (symmetric ? "symmetric about the equator\n" : "possibly asymmetric about the equator\n");
    if (kind >= 0 && kind <= 10 && kNames[kind]) out += kNames[kind];
    return out;
}

// Mapping, measure, colours and gradations go on the heading's line, then the limits follow. Only
// what differs between s and t is written, with the values of s.
std::string DistortionText(const DistortionSpec& s, const DistortionSpec& t) {
    std::string out = "Distortion specification: ";
    bool any = false;
    if (s.GetMapping() != t.GetMapping()) {
        any = true;
        static const char* const kMappings[] = {"linear mapping ", "logarithmic mapping ", "infinite mapping "};
        // The range check keeps an unknown mapping from indexing past the table. It still counts
        // as a difference, so the line is ended all the same.
        if (s.GetMapping() >= 0 && s.GetMapping() <= 2) out += kMappings[s.GetMapping()];
    }
    if (s.GetMeasure() != t.GetMeasure()) {
        any = true;
        static const char* const kMeasures[] = {"angular ", "areal ", "mixed ", "scalar "};
        if (s.GetMeasure() >= 0 && s.GetMeasure() <= 3) out += kMeasures[s.GetMeasure()];
    }
    if (s.GetColourScheme() != t.GetColourScheme()) {
        any = true;
        out += s.GetColourScheme() == 0 ? "using green/magenta " : "using blue/ochre ";
    }
    if (s.GetGradations() != t.GetGradations()) {
        any = true;
        out += "with " + Formatting::Unsigned(s.GetGradations()).s + " gradations";
    }
    if (any) out += "\n";
    bool limits = false;
    const double k = lum::kDegreesPerRadian;
    // The comma operator makes setting the flag and appending the text one statement under the if.
    // Splitting it into two statements needs braces, or the text would be appended for equal
    // limits too. Angular limits are converted from radians; the area limits below are plain
    // numbers.
    if (Differ(s.GetMinimumAngular(), t.GetMinimumAngular())) limits = true, out += "\tMinimum angular = " + Signed(s.GetMinimumAngular() * k) + "; ";
    if (Differ(s.GetMaximumAngular(), t.GetMaximumAngular())) limits = true, out += "\tMaximum angular = " + Signed(s.GetMaximumAngular() * k) + "; ";
    if (Differ(s.GetMinimumArea(), t.GetMinimumArea())) limits = true, out += "\tMinimum area = " + Plain(s.GetMinimumArea()) + "; ";
    if (Differ(s.GetMaximumArea(), t.GetMaximumArea())) limits = true, out += "\tMaximum area = " + Plain(s.GetMaximumArea()) + "; ";
    if (limits) out += "\n";
    return out;
}

template <class T>
const T& As(const std::any& v) {
    // Refers to the value inside the std::any without copying it, so the any must outlive the
    // reference. The type must match the stored one exactly: any_cast converts nothing and throws
    // std::bad_any_cast, even for a shared_ptr to non-const where one to const is asked for.
    return std::any_cast<const T&>(v);
}

}  // namespace

// The text of own. The second value is read only by attributes that list their differing parts,
// such as the datum, the centre and the matrix. Every type named here has to be the one
// CompareAttributes stores under the same key; change the two together.
UTF8String TextOf(int key, const std::any& own, const std::any& other) {
    std::string out;
    switch (key) {
    case Key::kNominalScale: out = "Nominal scale = 1: " + MapDescription::ReciprocalText(As<double>(own)).s; break;
    case Key::kResolution: out = "Map resolution in pixels per point: " + Plain(As<double>(own)); break;
    case Key::kProjectionName: out = "Map projection: " + As<UTF8String>(own).s; break;
    case Key::kParameters:
        out = ParametersText(*As<std::shared_ptr<const ProjectionParameterArray>>(own),
                             *As<std::shared_ptr<const ProjectionParameterArray>>(other));
        break;
    case Key::kGraticule:
        out = GraticuleText(*As<std::shared_ptr<const Graticule::Class>>(own), *As<std::shared_ptr<const Graticule::Class>>(other));
        break;
    case Key::kCenter: out = CenterText(As<ProjectionCenter>(own), As<ProjectionCenter>(other)); break;
    case Key::kDatum: out = DatumText(*As<std::shared_ptr<const Datum>>(own), *As<std::shared_ptr<const Datum>>(other)); break;
    case Key::kDatabases:
        out = "Databases: Due to the complexity of database descriptions, they are not shown here. Use Copy Attributes"
              "from the Map menu to copy the databases from one map, then Paste Attributes to copy them into the"
              "other map so that the two maps have the same databases.\n";
        break;
    case Key::kBoundary: out = BoundaryText(*As<std::shared_ptr<const UserPathSpec>>(own)); break;
    case Key::kLineStyles:
        out = "Line styles: Due to the complexity of line style descriptions, they are not shown here. Use Copy Attributes"
              "from the Map menu to copy the line styles from one map, then Paste Attributes to copy them into the"
              "other map so that the two maps have the same line styles.\n";
        break;
    case Key::kRenderQuality: {
        static const char* const kQualities[] = {"draft\n", "proof\n", "final\n"};
        const std::uint16_t q = As<std::uint16_t>(own);
        // The value is unsigned, so the upper bound alone guards the table.
        out = std::string("Render quality: ") + (q <= 2 ? kQualities[q] : "");
        break;
    }
    case Key::kAffineTransformation: {
        const Matrix22& m = As<Matrix22>(own);
        const Matrix22& n = As<Matrix22>(other);
        // The letters run along the matrix by rows: a and b are the x and y of m[0], c and d those
        // of m[1]. Matrices that differ only in m[1].x give a single part, "transformation matrix
        // c = " and the value.
        const double mine[] = {m[0].x, m[0].y, m[1].x, m[1].y}, theirs[] = {n[0].x, n[0].y, n[1].x, n[1].y};
        const char names[] = {'a', 'b', 'c', 'd'};
        std::vector<std::string> parts;
        for (int i = 0; i < 4; ++i)
            if (Differ(mine[i], theirs[i])) parts.push_back(std::string("transformation matrix ") + names[i] + " = " + Plain(mine[i]));
        out = "Scale and rotation: " + Joined(parts) + "\n";
        break;
    }
    case Key::kBoundaryPolicy:
        out = As<std::int32_t>(own) == 0 ? "Boundary policy: relative to graticule\n" : "Boundary policy: relative to projection center\n";
        break;
    case Key::kInterruption: out = InterruptionText(*As<std::shared_ptr<const IInterruption::Base>>(own)); break;
    case Key::kAuxiliaryLatitude: {
        static const char* const kNames[] = {"disabled\n", "unspecified\n", "none\n", "conformal\n",
                                             "authalic\n", "rectifying\n", "parametric\n", "geocentric\n"};
        const std::int32_t v = As<std::int32_t>(own);
        // A value outside the table leaves the heading alone, so the attribute is still listed
        // rather than dropped as empty.
        out = std::string("Auxiliary latitude: ") + (v >= 0 && v <= 7 ? kNames[v] : "");
        break;
    }
    case Key::kDistortionSpec:
        out = DistortionText(*As<std::shared_ptr<const DistortionSpec>>(own), *As<std::shared_ptr<const DistortionSpec>>(other));
        break;
    case Key::kKind: out = std::string("Raster versus distortion map: ") + (As<std::int32_t>(own) == 1 ? "raster\n" : "distortion map\n"); break;
    case Key::kGeneralizationKind: {
        const std::int32_t v = As<std::int32_t>(own);
        out = std::string("Generalization type: ") +
              (v == 0 ? "none" : v == 1 ? "Douglas-Peucker" : v == 2 ? "Visvalingam-Whyatt" : "Unknown");
        break;
    }
    case Key::kTissotNetwork: out = std::string("Display Tissot indicatrix network: ") + YesNo(As<std::uint16_t>(own) != 0); break;
    case Key::kProjectionVersion: out = "Projection version: " + Formatting::Unsigned(As<std::uint16_t>(own)).s; break;
    case Key::kGeneralizationLevel: out = "Generalization level: " + Plain(As<double>(own)); break;
    // The accented letter must reach the string as UTF-8, because the result is wrapped in a
    // UTF8String; this relies on the compiler's execution character set.
    case Key::kConvertToBezier: out = std::string("Convert to B\u00e9zier curves: ") + YesNo(As<bool>(own)); break;
    // Cropping has no case and ends here with empty text, so it can be reported as blocking and
    // yet never appears in the lists of texts.
    default: break;
    }
    return UTF8String(out);
}

namespace {

// Calls note(key, differ, first's value, second's value) for every attribute the comparison
// looks at, with whether the two maps differ in it.
template <class Note>
void CompareAttributes(const Settings& first, const Settings& second, Note&& note) {
    // The stored scale decides the difference, but the value handed on is the nominal scale, which
    // is what TextOf shows.
    note(Key::kNominalScale, Differ(first.fScale, second.fScale), first.GetNominalScale(), second.GetNominalScale());
    note(Key::kResolution, Differ(first.fResolution, second.fResolution), first.fResolution, second.fResolution);
    note(Key::kProjectionName, first.fProjectionName.s != second.fProjectionName.s, first.fProjectionName, second.fProjectionName);
    // The objects are compared, not the pointers, so two maps with separate but equal arrays
    // agree. Parameters, graticule, datum, boundary, line styles and interruption are dereferenced
    // unchecked here and must be set in both maps.
    note(Key::kParameters, !first.fParameters->Equals(*second.fParameters), first.fParameters, second.fParameters);
    note(Key::kGraticule, !first.fGraticule->Equals(*second.fGraticule), first.fGraticule, second.fGraticule);
    note(Key::kCenter, first.fCenter.IsNotEqual(second.fCenter), first.fCenter, second.fCenter);
    note(Key::kDatum, first.fDatum->NotEquals(*second.fDatum), first.fDatum, second.fDatum);
    note(Key::kDatabases, !(first.fDatabases == second.fDatabases), first.fDatabases, second.fDatabases);
    note(Key::kBoundary, !first.fUserPathSpec->Equals(*second.fUserPathSpec), first.fUserPathSpec, second.fUserPathSpec);
    note(Key::kLineStyles, !(*first.fLineStyles == *second.fLineStyles), first.fLineStyles, second.fLineStyles);
    note(Key::kRenderQuality, first.fRenderQuality != second.fRenderQuality, first.fRenderQuality, second.fRenderQuality);
    const Matrix22& m = first.fAffineTransformation;
    const Matrix22& n = second.fAffineTransformation;
    note(Key::kAffineTransformation, Differ(m[0].x, n[0].x) || Differ(m[0].y, n[0].y) || Differ(m[1].x, n[1].x) || Differ(m[1].y, n[1].y), m, n);
    note(Key::kBoundaryPolicy, first.fBoundaryPolicy != second.fBoundaryPolicy, first.fBoundaryPolicy, second.fBoundaryPolicy);
    note(Key::kInterruption, !first.fInterruption->IsSameKind(*second.fInterruption), first.fInterruption, second.fInterruption);
    // An unspecified auxiliary latitude on either side never counts as a difference. It is then
    // noted as agreeing, which is why WriteAgreements removes it again.
    note(Key::kAuxiliaryLatitude, first.fAuxiliaryLatitude != second.fAuxiliaryLatitude && first.fAuxiliaryLatitude != ProjectionSpec::kUnspecified &&
        second.fAuxiliaryLatitude != ProjectionSpec::kUnspecified, first.fAuxiliaryLatitude, second.fAuxiliaryLatitude);
    // The kind is tested first, so the distortion settings are not dereferenced when the first map
    // is a raster map.
    note(Key::kDistortionSpec, first.fKind == MapPageItemChurnDescriptor::kDistortionMap && !first.fDistortionSpec->Equals(*second.fDistortionSpec), first.fDistortionSpec, second.fDistortionSpec);
    const auto& ca = first.fCropping;
    const auto& cb = second.fCropping;
    // The order carries the null checks: once the first test has found both set or both empty, a
    // non-null ca means that cb can be read as well.
    note(Key::kCropping, (ca == nullptr) != (cb == nullptr) ||
        (ca && (!(ca->fCropRectangle == cb->fCropRectangle) || ca->fConstrained != cb->fConstrained || Differ(ca->fWidthRatio, cb->fWidthRatio))), ca, cb);
    note(Key::kKind, first.fKind != second.fKind, first.fKind, second.fKind);
    note(Key::kGeneralizationKind, first.fGeneralizationKind != second.fGeneralizationKind, first.fGeneralizationKind, second.fGeneralizationKind);
    note(Key::kTissotNetwork, first.fShowTissotNetwork != second.fShowTissotNetwork, first.fShowTissotNetwork, second.fShowTissotNetwork);
    note(Key::kProjectionVersion, first.fProjectionVersion != second.fProjectionVersion, first.fProjectionVersion, second.fProjectionVersion);
    note(Key::kGeneralizationLevel, Differ(first.fGeneralizationLevel, second.fGeneralizationLevel), first.fGeneralizationLevel, second.fGeneralizationLevel);
    note(Key::kConvertToBezier, first.fConvertToBezier != second.fConvertToBezier, first.fConvertToBezier, second.fConvertToBezier);
}

}  // namespace

// Both maps are emptied first and filled in pairs, so they end with the same keys.
// FindBlockingDifferences and Write rely on this when they look up the second map with at, which
// throws for a missing key.
void CollectDifferences(const Settings& first, const Settings& second, AttributeMap& firstMap, AttributeMap& secondMap) {
    firstMap.clear();
    secondMap.clear();
    // The values arrive as std::any by value and are moved into the maps. For the attributes held
    // by shared_ptr only the pointer is copied, so the maps share those objects with the settings.
    CompareAttributes(first, second, [&](int key, bool differ, std::any a, std::any b) {
        if (!differ) return;
        firstMap[key] = std::move(a);
        secondMap[key] = std::move(b);
    });
}

// Appends to the two lists without clearing them, adding to both or to neither, so that entries
// added at the same step describe the same attribute. They come in ascending key order, from the
// std::map.
void WriteAgreements(const Settings& first, const Settings& second, Texts& agreeingFirst, Texts& agreeingSecond) {
    std::map<int, std::pair<std::any, std::any>> agreeing;
    CompareAttributes(first, second, [&](int key, bool differ, std::any a, std::any b) {
        if (!differ) agreeing[key] = {std::move(a), std::move(b)};
    });
    // What a map does not use says nothing of it: the distortion settings of a raster map, an
    // unspecified auxiliary latitude.
    if (first.fKind != MapPageItemChurnDescriptor::kDistortionMap || !first.fDistortionSpec || !second.fDistortionSpec)
        agreeing.erase(Key::kDistortionSpec);
    if (first.fAuxiliaryLatitude == ProjectionSpec::kUnspecified || second.fAuxiliaryLatitude == ProjectionSpec::kUnspecified)
        agreeing.erase(Key::kAuxiliaryLatitude);
    for (const auto& [key, values] : agreeing) {
        const UTF8String own = TextOf(key, values.first, values.second);
        if (own.s.empty()) continue;
        agreeingFirst.push_back(own);
        agreeingSecond.push_back(TextOf(key, values.second, values.first));
    }
}

// Reports each difference that prevents a blend, t being the weight of the second map. The maps
// must come from CollectDifferences. sameProjection goes in as the caller's judgement and may come
// back false when the parameters turn out not to blend; it never changes from false to true.
void FindBlockingDifferences(const AttributeMap& firstMap, const AttributeMap& secondMap, double t,
                             BlendedProjection::DifferenceCallback& callback, bool& sameProjection) {
    using BlendedProjection::Error;
    const double u = 1 - t;
    // Does nothing when the attribute does not differ, so callers need not check first. The entry
    // passed on is the first map's.
    const auto report = [&](int key, std::int32_t reason) {
        const auto it = firstMap.find(key);
        if (it != firstMap.end()) callback.Report(*it, reason);
    };
    const auto has = [&](int key) { return firstMap.count(key) != 0; };
    // The pointer argument is never read: callers pass a typed null only so that T can be deduced.
    // The returned references point into the two maps, which must not change while they are in
    // use.
    const auto both = [&]<class T>(int key, const T*) -> std::pair<const T&, const T&> {
        return {As<T>(firstMap.at(key)), As<T>(secondMap.at(key))};
    };
    // A failed test blend is reported against its attribute; any other error leaves.
    const auto testBlend = [&](int key, const auto& blend) {
        try {
            blend();
        } catch (const Error& e) {
            report(key, e.GetCode());
        }
    };
    // These have no blend to try, so a difference blocks at any weight and for any pair of
    // projections.
    const std::pair<int, std::int32_t> always[] = {{Key::kKind, Error::kRasterVersusDistortionDiffer},
                                                   {Key::kDatabases, Error::kDatabasesDiffer},
                                                   {Key::kRenderQuality, Error::kRenderQualityDiffers},
                                                   {Key::kTissotNetwork, Error::kTissotDiffers},
                                                   {Key::kLineStyles, Error::kLineStylesDiffer}};
    for (const auto& [key, reason] : always) report(key, reason);
    // The lambdas take the pair's halves by name: a structured binding is not captured as such
    // by every compiler the project builds with.
    if (has(Key::kGraticule)) {
        const auto [a, b] = both(Key::kGraticule, static_cast<const std::shared_ptr<const Graticule::Class>*>(nullptr));
        testBlend(Key::kGraticule, [&, a = a, b = b] { BlendedProjection::BlendGraticules(*a, u, *b, t); });
    }
    if (has(Key::kCropping)) {
        const auto [a, b] = both(Key::kCropping, static_cast<const std::shared_ptr<const PostProjectionCropping>*>(nullptr));
        testBlend(Key::kCropping, [&, a = a, b = b] { BlendedProjection::BlendCropping(a, u, b); });
    }
    if (sameProjection) {
        try {
            report(Key::kBoundaryPolicy, Error::kIncompatibleBoundaries);
            report(Key::kAuxiliaryLatitude, Error::kAuxiliaryLatitudesDiffer);
            report(Key::kInterruption, Error::kInterruptionsDiffer);
            if (has(Key::kParameters)) {
                const auto [a, b] = both(Key::kParameters, static_cast<const std::shared_ptr<const ProjectionParameterArray>*>(nullptr));
                try {
                    BlendedProjection::BlendParameters(*a, u, *b, t);
                } catch (const Error& e) {
                    // These two codes mean that the parameters cannot be mixed at this weight, and
                    // the maps are then treated as having different projections instead of the
                    // parameters being reported. Whole-number values 2 and 4 at t = 0.25 give 2.5
                    // and end up here. The throw leaves both try blocks, so the boundary and
                    // distortion blends below are not tried.
                    if (e.GetCode() == Error::kIncompatibleParameters || e.GetCode() == Error::kNonIntegerParameters)
                        throw BlendedProjection::DifferentProjections();
                    report(Key::kParameters, e.GetCode());
                }
            }
            if (has(Key::kBoundary)) {
                const auto [a, b] = both(Key::kBoundary, static_cast<const std::shared_ptr<const UserPathSpec>*>(nullptr));
                testBlend(Key::kBoundary, [&, a = a, b = b] { BlendedProjection::BlendUserPathSpecs(*a, u, *b, t); });
            }
            if (has(Key::kDistortionSpec)) {
                const auto [a, b] = both(Key::kDistortionSpec, static_cast<const std::shared_ptr<const DistortionSpec>*>(nullptr));
                testBlend(Key::kDistortionSpec, [&, a = a, b = b] { BlendedProjection::BlendDistortionSpecs(*a, u, *b, t); });
            }
        } catch (const BlendedProjection::DifferentProjections&) {
            // What was reported before the throw stays reported; only the remaining checks are
            // given up.
            sameProjection = false;
        }
    }
    // Tested after the block above, not in an else, so it also covers a pair found there to be
    // different. The distortion blend has not run in that case, so the attribute is not reported
    // twice.
    if (!sameProjection) report(Key::kDistortionSpec, Error::kIncompatibleDistortion);
}

// Appends to the four lists without clearing them. The two blocking lists grow together, as do the
// two other lists, so equal positions added here describe the same attribute.
void Write(const Settings& first, const Settings& second, Texts& blockingFirst, Texts& otherFirst, Texts& blockingSecond,
           Texts& otherSecond, double t) {
    // The names give only the first answer; FindBlockingDifferences may still turn it to false
    // from the parameters.
    bool sameProjection = ProjectionManager::NamesSameProjection(first.fProjectionName, second.fProjectionName);
    AttributeMap firstMap, secondMap;
    CollectDifferences(first, second, firstMap, secondMap);
    std::vector<BlendedProjection::AttributeEntry> reported;
    BlendedProjection::AccumulateDifferences accumulate(reported);
    FindBlockingDifferences(firstMap, secondMap, t, accumulate, sameProjection);
    // Only the keys are kept, not the reason codes, and the set makes an attribute reported more
    // than once count once.
    std::set<int> blocking;
    for (const auto& entry : reported) blocking.insert(entry.first);
    for (const auto& [key, value] : firstMap) {
        const UTF8String own = TextOf(key, value, secondMap.at(key));
        // The first map's text decides for both: when it is empty the attribute is left out on
        // both sides, which keeps the lists in step.
        if (own.s.empty()) continue;
        const UTF8String theirs = TextOf(key, secondMap.at(key), value);
        if (blocking.count(key)) {
            blockingFirst.push_back(own);
            blockingSecond.push_back(theirs);
        } else {
            otherFirst.push_back(own);
            otherSecond.push_back(theirs);
        }
    }
}

}  // namespace MapComparison
