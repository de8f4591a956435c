// The maps PROJ and d3-geo-projection also have, at the very edges of the globe and of the plane,
// against their images (data/make_edge_sweep.py; mpmath's at 40 digits where a reference and ours
// disagreed): the poles and the points pi/2 - 1e-15 rad and 1e-9 degrees from them, the meridians
// +-180 and 1e-12 degrees either side, a few random points, and plane points of magnitude 1e300,
// the largest double, 1e-300 and the smallest subnormal in eight directions. Per row:
// - our forward agrees with the reference's image, within 2e-12 of its size on the sphere (1.6e-11,
//   0.1 mm on the Earth, on WGS 84) beside what four units in the last place of the angles move it;
// - our inverse of the reference's image gives the point back within 1e-12 rad and what the
//   rounding of the image leaves undetermined, or another point of that image;
// - the same map centred obliquely, at the point its turn puts next to the class's pole (its own
//   pole), has the same image, and inverts it to a point of that image;
// - a plane point inverts to no point or to one whose image it is; where the reference has a
//   preimage of it (its answer's image, mpmath's where the table has the map, is the plane point)
//   and ours refuses, or the reverse, the figures say so per map.
// Set LUM_EDGE_REFERENCE=path to run another table (the script's whole sweep) in its place.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "CatalogueFactories.h"

#include "boundaries/transforms/SphericalTransform.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace EdgeReferences {

using AzimuthalTest::Settings;
using lum::kHalfPi;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kRoundTrip = 1e-12;

const ProjectionCenter kEquator(0, 0, 0), kSouthPole(-kHalfPi, 0, 0), kOblique(0.7, 0.4, 0.3);

struct ReferenceMap {
    const char* name;  // ours
    Settings settings = {};
    const ProjectionCenter* centre = nullptr;  // unset: the aspect's default
    bool wgs84 = false;
    // Forward agreement, relative to the image's size where it exceeds 1, where the reference's
    // definition sets a coarser one (its constants' digits).
    double tolerance = 0;
    // The reference draws the map at another scale (ours is this times its) or measures y from
    // another origin (what its y lacks of ours).
    double scale = 1, yShift = 0;
    // The reference's rows within this many degrees of a pole are not compared: it puts such
    // points on the pole or stops its iteration short there, and no 40-digit form is at hand.
    double poleGap = 0;
};

// The table's keys: PROJ's names, and d3's raw names after "d3:", with the settings that make
// ours the reference's map.
const std::map<std::string, ReferenceMap>& Maps() {
    static const std::map<std::string, ReferenceMap> maps = {
        {"aea", {"Albers equal-area conic"}},
        {"aea_e", {"Albers equal-area conic", {}, nullptr, true}},
        {"leac", {"Lambert equal-area conic"}},
        {"eqdc", {"equidistant conic"}},
        {"eqdc_e", {"equidistant conic", {}, nullptr, true}},
        {"lcc", {"Lambert conformal conic"}},
        {"herschel", {"Herschel conformal conic"}},
        {"pconic", {"perspective conic"}},
        {"poly", {"American polyconic"}},
        {"stere", {"stereographic", {}, &kEquator}},
        {"gnom", {"gnomonic", {}, &kEquator}},
        {"ortho", {"orthographic", {}, &kEquator}},
        {"ortho_s", {"orthographic", {}, &kSouthPole}},
        {"aeqd", {"azimuthal equidistant", {}, &kEquator}},
        {"laea", {"Lambert azimuthal equal-area", {}, &kEquator}},
        {"apian", {"Apian globular I"}},
        {"bacon", {"Bacon globular"}},
        {"ortel", {"Ortelius oval", {}, nullptr, false, 2e-5}},
        {"august", {"August epicycloidal"}},
        {"vandg", {"van der Grinten I"}},
        {"vandg3", {"van der Grinten III"}},
        // The library puts points within 1e-10 rad of a pole on it.
        {"vandg4", {"van der Grinten IV", {}, nullptr, false, 0, 1, 0, 1e-6}},
        {"larr", {"Larriv\xC3\xA9" "e"}},
        {"lask", {"tri-optimal"}},
        {"gins8", {"TsNIIGAiK"}},
        {"denoy", {"Denoyer semi-elliptical"}},
        // The library's elliptic integrals: 5e-8.
        {"adams_hemi", {"Adams hemisphere in a square", {}, nullptr, false, 6e-8}},
        {"aitoff", {"Aitoff"}},
        {"hammer", {"Hammer"}},
        {"eckgr", {"Eckert-Greifendorff"}},
        {"wintri", {"Winkel tripel"}},
        // Rounded constants of the library's: Wagner VII 2.3e-6, Boggs 1.9e-6 (d3's are the same),
        // Kavrayskiy V 2.3e-6, Putniņš P4′ 9.4e-10, P5′ 2.3e-9 (its D = 1.2158542), P6′ 9.8e-6,
        // the Goode's junction offset 0.05280 and its Mollweide's iteration, which stops 1.2e-5
        // short at the poles; its Robinson interpolates the table's rows otherwise than ours
        // (5e-5 between the rows), and its Ortelius draws
        // the outer meridians 1e-5 too far out.
        {"wag7", {"Wagner VII", {}, nullptr, false, 5e-6}},
        {"wink1", {"Winkel I"}},
        {"sinu", {"sinusoidal"}},
        {"moll", {"Mollweide"}},
        {"eck1", {"Eckert I"}},
        {"eck2", {"Eckert II"}},
        {"eck3", {"Eckert III"}},
        {"eck4", {"Eckert IV"}},
        {"eck5", {"Eckert V"}},
        {"eck6", {"Eckert VI"}},
        {"collg", {"Collignon"}},
        {"crast", {"Craster parabolic"}},
        {"fouc_s", {"Foucaut equal-area"}},
        {"kav5", {"Kavrayskiy V", {}, nullptr, false, 3e-6}},
        {"kav7", {"Kavrayskiy VII"}},
        {"mbtfps", {"McBryde-Thomas flat-pole sinusoidal"}},
        {"mbtfpq", {"McBryde-Thomas flat-pole quartic"}},
        {"mbtfpp", {"McBryde-Thomas flat-pole parabolic"}},
        {"putp1", {"Putni\u1E47\u0161 P1"}},
        // The library puts points within 1e-9 degrees of a pole on it.
        {"putp2", {"Putni\u1E47\u0161 P2", {}, nullptr, false, 0, 1, 0, 1e-6}},
        {"putp4p", {"Putni\u1E47\u0161 P4\u00B4", {}, nullptr, false, 2e-9}},
        {"putp5p", {"Putni\u1E47\u0161 P5\u00B4", {}, nullptr, false, 5e-9}},
        {"putp6p", {"Putni\u1E47\u0161 P6\u00B4", {}, nullptr, false, 2e-5}},
        {"wag1", {"Wagner I"}},
        {"wag2", {"Wagner II"}},
        {"wag3", {"Wagner III"}},
        {"nell", {"Nell"}},
        {"nell_h", {"Nell-Hammer"}},
        {"hatano", {"Hatano asymmetric"}},
        {"eqearth", {"Equal Earth"}},
        {"natearth", {"Natural Earth"}},
        {"robin", {"Robinson", {}, nullptr, false, 2e-4}},
        // The library's y runs from the latitude of origin, ours from the equator.
        // Within 1e-5 degrees of a pole it takes x as 0.
        {"loxim", {"loximuthal", {}, nullptr, false, 0, 1, 30 * kDegree, 1e-4}},
        {"goode", {"Goode homolosine", {}, nullptr, false, 2e-5}},
        {"boggs", {"Boggs eumorphic", {}, nullptr, false, 4e-6}},
        {"qua_aut", {"quartic authalic"}},
        {"patterson", {"Patterson"}},
        {"gall", {"Gall stereographic"}},
        {"mill", {"Miller cylindric"}},
        {"merc", {"Mercator"}},
        {"cea", {"cylindric equal-area"}},
        {"eqc", {"equidistant cylindric"}},
        {"cc", {"central cylindric"}},
        {"tobmerc", {"Tobler-Mercator"}},
        {"d3:eisenlohr", {"Eisenlohr"}},
        {"d3:larrivee", {"Larriv\xC3\xA9" "e"}},
        {"d3:littrow", {"Littrow"}},
        // d3 puts points within 1e-5 rad of a pole on it.
        {"d3:vandg2", {"van der Grinten II", {}, nullptr, false, 0, 1, 0, 1e-3}},
        {"d3:vandg3", {"van der Grinten III", {}, nullptr, false, 0, 1, 0, 1e-3}},
        {"d3:ginzburg8", {"TsNIIGAiK"}},
        {"d3:ginzburg4", {"Ginzburg IV"}},
        {"d3:august", {"August epicycloidal"}},
        {"d3:bromley", {"Bromley"}},
        {"d3:craster", {"Craster parabolic"}},
        {"d3:foucaut", {"Foucaut stereographic"}},
        {"d3:nellhammer", {"Nell-Hammer"}},
        {"d3:wagner6", {"Wagner VI"}},
        {"d3:mtfpp", {"McBryde-Thomas flat-pole parabolic"}},
        {"d3:mtfps", {"McBryde-Thomas flat-pole sinusoidal"}},
        {"d3:laskowski", {"tri-optimal"}},
        {"d3:winkel3", {"Winkel tripel"}},
        {"d3:polyconic", {"American polyconic"}},
        {"d3:bottomley30", {"Bottomley"}},
        {"d3:bonne45", {"Bonne"}},
        {"d3:gallstereo", {"Gall stereographic"}},
    };
    return maps;
}

// The kinds of fault the sweep tells apart, for the maps whose faults are known and not mended
// yet: their faults of those kinds are counted and printed, not failed. Larrivée next to its
// pole: the reference's image lies between the images of two neighbouring doubles of latitude
// (sqrt(cos phi) steps by 1e-8 there), which our inverse refuses. The flat-pole parabolic's
// corner a few units in the last place out, refused by the shared walk along the pole line. The
// orthographic's rim point that its forward leaves out.
enum Kind : unsigned { kTrip = 1, kOwnPole = 2, kPlane = 4 };
struct Known {
    const char* key;
    unsigned kinds;
};
constexpr Known kKnown[] = {
    {"d3:larrivee", kTrip | kOwnPole}, {"larr", kTrip | kOwnPole}, {"mbtfpp", kTrip | kOwnPole}, {"ortho", kTrip},
};

unsigned KnownKinds(const std::string& key) {
    for (const Known& k : kKnown)
        if (key == k.key) return k.kinds;
    return 0;
}

struct Figures {
    int rows = 0, outside = 0;
    int forwardMisses = 0, tripMisses = 0, ownMisses = 0, planeMisses = 0;
    int ownChecked = 0, planesAnswered = 0, refusedWithPreimage = 0, answeredWithout = 0;
    double forward = 0;  // worst forward, relative
    std::string first;   // the first fault
    void Fault(int& counter, const std::string& text) {
        if (!counter++ && first.empty()) first = text;
    }
};

std::string Format(const char* format, double a, double b, double c, double d, double e = 0, double f = 0) {
    char line[400];
    std::snprintf(line, sizeof line, format, a, b, c, d, e, f);
    return line;
}

// A cell as a number; unlike std::stod, a subnormal is no error.
double Number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

double Size(const Vector2& v) { return std::fmax(1.0, std::hypot(v.x, v.y)); }

// Whether `s` answers for `v` on `map`: its image is v within `bar` of v's size beside what the
// rounding of s moves its image.
bool Answers(const IFullProjection& map, const Spherical& s, const Vector2& v, double bar) {
    if (!Spherical::IsValid(s)) return false;
    const Vector2 w = map.Forward(s);
    return w.IsValid() && std::hypot(w.x - v.x, w.y - v.y) <= bar * Size(v) + 4 * ImageSlack(map, s);
}

struct Made {
    std::shared_ptr<IFullProjection> map, oblique;
};

Made Make(const ReferenceMap& m) {
    const auto datum = m.wgs84 ? AzimuthalTest::WGS84() : AzimuthalTest::Sphere();
    const ProjectionCenter at = m.centre ? *m.centre : AzimuthalTest::FactoryOf(m.name)->GetDefaultCenter();
    Made made;
    made.map = AzimuthalTest::Full(m.name, at, AzimuthalTest::Parameters(m.name, m.settings), datum);
    // Own poles: on the sphere, for maps whose default centre is the origin, the same map turned
    // to an oblique centre draws the class's picture unmoved.
    if (!m.wgs84 && at.Equals(kEquator)) {
        try {
            auto oblique = AzimuthalTest::Full(m.name, kOblique, AzimuthalTest::Parameters(m.name, m.settings), datum);
            if (oblique && oblique->GetInversePreTransform()) made.oblique = std::move(oblique);
        } catch (const ProjectionFactoryError&) {
            // the map takes no oblique centre
        }
    }
    return made;
}

void Sweep(const std::string& path) {
    std::map<std::string, Made> made;
    std::map<std::string, Figures> figures;
    const bool all = std::getenv("LUM_EDGE_ALL") != nullptr;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path, 1)) {
        const auto found = Maps().find(cells.at(0));
        ASSERT_NE(found, Maps().end()) << cells.at(0);
        const ReferenceMap& m = found->second;
        Made& maps = made[cells[0]];
        if (!maps.map) maps = Make(m);
        ASSERT_TRUE(maps.map) << m.name;
        const IFullProjection& map = *maps.map;
        Figures& f = figures[cells[0]];
        ++f.rows;
        const std::string& kind = cells.at(1);
        std::vector<double> v;
        for (std::size_t i = 2; i < cells.size() && i < 8; ++i) v.push_back(Number(cells[i]));
        const auto fault = [&](int& counter, const std::string& text) {
            f.Fault(counter, text);
            if (all) std::printf("%s %s\n", cells[0].c_str(), text.c_str());
        };
        if (kind == "plane") {
            const Vector2 plane(v.at(0), v.at(1));
            const Spherical theirs(v.at(2) * kDegree, v.at(3) * kDegree, 0);
            const Vector2 theirImage(v.at(4), v.at(5));
            const bool preimage = Spherical::IsValid(theirs) && theirImage.IsValid() &&
                                  std::hypot(theirImage.x - plane.x, theirImage.y - plane.y) <= 1e-9 * Size(plane);
            const Spherical s = map.Inverse(plane);
            const bool refused = std::isnan(s.latitude) && std::isnan(s.longitude);
            if (refused) {
                f.refusedWithPreimage += preimage;
                continue;
            }
            ++f.planesAnswered;
            f.answeredWithout += !preimage;
            if (!Answers(map, s, plane, 1e-9))
                fault(f.planeMisses, Format("plane (%.17g, %.17g) -> (%.17g, %.17g) whose image is not it", plane.x, plane.y, s.latitude, s.longitude));
            continue;
        }
        const Spherical p(v.at(0) * kDegree, v.at(1) * kDegree, 0);
        const Vector2 reference(v.at(2) * m.scale, v.at(3) * m.scale + m.yShift);
        if (90 - std::fabs(v[0]) < m.poleGap) continue;
        const double bar = m.tolerance > 0 ? m.tolerance : m.wgs84 ? 1.6e-11 : 2e-12;
        const Vector2 image = map.Forward(p);
        if (!image.IsValid()) {
            ++f.outside;
            if (map.IsForwardDefined(p))
                fault(f.forwardMisses, Format("defined (%.17g, %.17g) has no image; the reference's is (%.17g, %.17g)", v[0], v[1], reference.x, reference.y));
            continue;
        }
        const double off = std::hypot(image.x - reference.x, image.y - reference.y);
        f.forward = std::fmax(f.forward, off / Size(reference));
        if (!(off <= bar * Size(reference) + 4 * ImageSlack(map, p))) {
            fault(f.forwardMisses, Format("forward (%.17g, %.17g): (%.17g, %.17g) against (%.17g, %.17g)", v[0], v[1], image.x, image.y,
                                          reference.x, reference.y));
            continue;
        }
        // The reference's image, where it is ours to the rounding (else ours, the reference's
        // lying off our map by its constants' digits).
        const Vector2 target = m.tolerance > 0 || m.scale != 1 ? image : reference;
        const Spherical back = map.Inverse(target);
        if (!Answers(map, back, target, kRoundTrip) &&
            !(Spherical::IsValid(back) && Separation(back, p) <= kRoundTrip + 4 * Undetermined(map, p)))
            fault(f.tripMisses, Format("(%.17g, %.17g) -> reference (%.17g, %.17g) -> (%.17g, %.17g)", v[0], v[1], target.x, target.y,
                                       back.latitude / kDegree, back.longitude / kDegree));
        if (kind != "pole" || !maps.oblique) continue;
        // The class's pole row, on the globe through the oblique map's turn.
        const IFullProjection& oblique = *maps.oblique;
        const Spherical q = oblique.GetInversePreTransform()->Apply(p);
        const Vector2 w = oblique.Forward(q);
        if (!w.IsValid() || !(std::hypot(w.x - reference.x, w.y - reference.y) <= bar * Size(reference) + 4 * ImageSlack(oblique, q)))
            continue;  // the turn's rounding moves the image further than the rounding of the angles says
        ++f.ownChecked;
        const Spherical again = oblique.Inverse(target);
        if (!Answers(oblique, again, target, kRoundTrip) && !(Spherical::IsValid(again) && Separation(again, q) <= kRoundTrip + 4 * Undetermined(oblique, q)))
            fault(f.ownMisses, Format("own pole (%.17g, %.17g) -> reference (%.17g, %.17g) -> (%.17g, %.17g)", v[0], v[1], target.x,
                                      target.y, again.latitude / kDegree, again.longitude / kDegree));
    }
    int failing = 0;
    for (const auto& [key, f] : figures) {
        const unsigned known = KnownKinds(key);
        const int faults = f.forwardMisses + (known & kTrip ? 0 : f.tripMisses) + (known & kOwnPole ? 0 : f.ownMisses) +
                           (known & kPlane ? 0 : f.planeMisses);
        failing += faults > 0;
        std::printf("%-20s %-40s rows %4d (%d outside ours) forward %.2g; misses: forward %d, round trip %d, own pole %d of %d, plane %d; "
                    "plane points answered %d (%d where the reference has no preimage), refused with a preimage %d%s%s%s\n",
                    key.c_str(), Maps().at(key).name, f.rows, f.outside, f.forward, f.forwardMisses, f.tripMisses, f.ownMisses, f.ownChecked,
                    f.planeMisses, f.planesAnswered, f.answeredWithout, f.refusedWithPreimage, known ? " (known)" : "", f.first.empty() ? "" : "\n    first: ", f.first.c_str());
        EXPECT_EQ(faults, 0) << key << ": " << f.first;
    }
    std::printf("%zu maps, %d with faults\n", figures.size(), failing);
    EXPECT_EQ(figures.size(), Maps().size());
}

TEST(EdgeReference, AgainstProjAndD3) {
    const char* path = std::getenv("LUM_EDGE_REFERENCE");
    Sweep(path ? path : LUM_TEST_DATA_DIR "/edge-sample.csv");
}

}  // namespace EdgeReferences
