// The lenticular, pseudocylindric, pseudoconic, miscellaneous and retroazimuthal maps that
// d3-geo-projection has, against its images of random points and of points at and next to the
// poles, the meridians +-180, the equator and the central meridian (data/make_d3_sweep.mjs). Per
// row: our forward agrees with the library's, our inverse gives the point back from our image and
// from the library's (or, where several points share the image, a point of that image), and the
// library's own round trip is reported beside ours. Where a map's forward differs by more than
// the rounding, the table below says why and the row's inverses are taken from our image alone.

#include "../azimuthal/AzimuthalTestSupport.h"

#include "CatalogueFactories.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace d3sweep {

using AzimuthalTest::Settings;
using AzimuthalTest::kDegree;
using lum::kHalfPi;

struct D3Map {
    const char* name;  // ours
    Settings settings{};
    // Forward agreement, relative to the image's size where it exceeds 1.
    double tolerance = 1e-9;
    // The library's rows within this many degrees of a pole are not compared (it snaps them).
    double poleGap = 0;
    // Within this many rad of a pole our own round trip is reported, not held (as in the
    // catalogue's round-trip sweep, where the same maps carry the same bands).
    double poleBand = 0;
    // Our map covers a part of the globe: rows outside it are not compared.
    bool partial = false;
    // The library's map is another: its rows are reported, not compared.
    bool differs = false;
    // The library's rows within this many degrees of the equator or the central meridian are not
    // compared (it snaps them to 0).
    double snap = 0;
    // What the library's y lacks of ours (its origin's ordinate).
    double yShift = 0;
    // Our round trip's bar where the map's own formulas set a lower one than 1e-12 (as in the
    // catalogue's round-trip sweep).
    double bar = 1e-12;
};

const std::map<std::string, D3Map>& D3Maps() {
    static const std::map<std::string, D3Map> maps = {
        {"aitoff", {"Aitoff"}},
        {"hammer", {"Hammer"}},
        {"eckgr", {"Eckert-Greifendorff"}},
        {"winkel3", {"Winkel tripel"}},
        {"wagner7", {"Wagner VII"}},
        // The library rounds its constants 2.00276 and 1.11072 (ours are exact): 3.5e-7.
        {"boggs", {"Boggs eumorphic", {}, 4e-7}},
        // The library's Newton iterations for the auxiliary angle stop short next to the poles
        // (its own round trips there miss by as much): Bromley and Mollweide 1.5e-5 at the pole,
        // Eckert IV 7.2e-4, the flat-pole sinusoidal 1.2e-12.
        {"bromley", {"Bromley", {}, 2e-5}},
        {"mollweide", {"Mollweide", {}, 2e-5}},
        {"eckert4", {"Eckert IV", {}, 1e-3}},
        {"mtfps", {"McBryde-Thomas flat-pole sinusoidal"}},
        // The library forms sqrt(1 - y^2)-like widths from the sine of a latitude next to the pole,
        // and cos(pi/2) as 6e-17 at the pole itself: 2.6e-10 to 4.4e-9 at and next to the poles.
        {"collignon", {"Collignon", {}, 5e-9}},
        {"eckert3", {"Eckert III", {}, 5e-10}},
        {"larrivee", {"Larriv\xC3\xA9" "e", {}, 5e-9, 0, 1e-3}},
        {"craster", {"Craster parabolic"}},
        {"eckert1", {"Eckert I"}},
        {"eckert2", {"Eckert II"}},
        {"eckert5", {"Eckert V"}},
        {"eckert6", {"Eckert VI"}},
        {"foucaut", {"Foucaut stereographic"}},
        {"kavrayskiy7", {"Kavrayskiy VII"}},
        // The library's y runs from the latitude of origin, ours from the equator.
        // Within 1e-5 degrees of a pole it takes x as 0.
        {"loximuthal", {"loximuthal", {{"Latitude of origin", 40}}, 1e-9, 1e-4, 0, false, false, 0, 40 * kDegree}},
        {"mtfpp", {"McBryde-Thomas flat-pole parabolic"}},
        {"nellhammer", {"Nell-Hammer"}},
        {"sinusoidal", {"sinusoidal"}},
        // The Times' y is Gall's, (1 + sqrt 2 / 2) tan(phi / 2): the library rounds the factor to
        // 1.70711, 1.9e-6 of y.
        {"times", {"The Times", {}, 2e-6}},
        // Wagner IV's x factor: the library's differs from ours by 9e-7 of x.
        {"wagner4", {"Wagner IV", {}, 1e-6}},
        {"wagner6", {"Wagner VI"}},
        {"bonne45", {"Bonne", {{"Latitude of origin", 45}, {"Standard parallel", 45}}}},
        {"bottomley30", {"Bottomley", {{"Standard parallel", 30}}}},
        // The library takes the equator's image within 1e-6 rad of it (y 0 at 1e-5 degrees, 8.1e-7
        // below ours, which the 50-digit table holds), and 1 - cos E, which rounds there.
        {"polyconic", {"American polyconic", {}, 5e-7}},
        {"rpoly0", {"rectangular polyconic", {{"Latitude of origin", 0}, {"Standard parallel", 0}}, 3e-9}},
        {"laskowski", {"tri-optimal"}},
        // Next to the equator the library's y is phi (1e-9 below ours at 1e-5 degrees).
        {"ginzburg4", {"Ginzburg IV", {}, 2e-9}},
        {"ginzburg5", {"Ginzburg V", {}, 1e-5, 0, 2e-4}},
        {"ginzburg8", {"TsNIIGAiK"}},
        // The library puts points within 1e-5 rad of a pole on the pole (at 89.99999 degrees x 0
        // and y 1.5e-3 short) and within 1e-6 rad of the equator or the central meridian on them;
        // next to the central meridian its quotients for van der Grinten I leave 4.5e-7 at 0.001
        // degrees from it (at 55 S; 1.6e-4 of y at 89.995 N) and IV's differences of large numbers
        // 8.6e-7; next to the equator van der Grinten II's y is 1.6e-8 off (at 0.001 degrees). Ours
        // agree with 40 digits at each of these. The library's IV takes its differences of numbers
        // up to C^2 times larger as they stand, and within a degree of the equator or the central
        // meridian loses up to 0.03 (0.1 degrees north) and 2e-4 (1e-7 degrees east); ours keeps
        // every digit there (against its formulas at 100 digits in the family's tests).
        {"vandg1", {"van der Grinten I", {}, 1e-4, 1e-3, 0, false, false, 1e-4}},
        {"vandg2", {"van der Grinten II", {}, 2e-8, 1e-3, 0, false, false, 1e-4}},
        {"vandg3", {"van der Grinten III", {}, 1e-9, 1e-3, 0, false, false, 1e-4}},
        {"vandg4", {"van der Grinten IV", {}, 1e-6, 0, 2e-6, false, false, 1}},
        // Ours maps the hemisphere about the centre only.
        {"craig0", {"Craig retroazimuthal", {{"Latitude of origin", 0}}, 1e-9, 0, 0, true}},
        {"littrow", {"Littrow", {}, 1e-9, 0, 0, true}},
        // The library's Robinson is unscaled (ours is 0.8487 times it), its flat-pole quartic
        // another scale, its Sinu-Mollweide moved 0.0528 south.
        {"robinson", {"Robinson", {}, 1e-9, 0, 0, false, true}},
        {"mtfpq", {"McBryde-Thomas flat-pole quartic", {}, 1e-9, 0, 0, false, true}},
        {"sinumollweide", {"Philbrick Sinu-Mollweide", {}, 1e-9, 0, 0, false, true}},
    };
    return maps;
}

struct Figures {
    int rows = 0, outside = 0, forwardMisses = 0, tripMisses = 0, theirsMisses = 0, otherPreimage = 0;
    double forward = 0, trip = 0, theirs = 0, library = 0;
    std::string worstForward;  // the row of the worst forward
};

// Our inverse of `plane` (our image of `p` or the library's) is `p` within `bar`, or (where
// several points share the image, or the library's image lies `off` from ours) a point whose image
// lies within `off` and the rounding of `plane`; `error` receives the angle, `other` whether the
// answer was another point.
bool ComesBack(const IFullProjection& full, const Vector2& plane, const Spherical& p, double bar, double off, double& error, bool& other) {
    const Spherical back = full.Inverse(plane);
    other = false;
    if (!Spherical::IsValid(back)) {
        error = INFINITY;
        return false;
    }
    error = Separation(back, p);
    if (error <= bar) return true;
    const Vector2 again = full.Forward(back);
    other = again.IsValid() &&
            std::hypot(again.x - plane.x, again.y - plane.y) <= off + 1e-12 * std::fmax(1.0, std::hypot(plane.x, plane.y)) + 4 * ImageSlack(full, p);
    return other;
}

void SweepAgainstD3(const std::string& path) {
    std::map<std::string, std::shared_ptr<IFullProjection>> made;
    std::map<std::string, Figures> figures;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(path, 1)) {
        const auto found = D3Maps().find(cells.at(0));
        ASSERT_NE(found, D3Maps().end()) << cells.at(0);
        const D3Map& map = found->second;
        auto& full = made[cells[0]];
        if (!full) full = AzimuthalTest::Full(map.name, ProjectionCenter(0, 0, 0), AzimuthalTest::Parameters(map.name, map.settings));
        ASSERT_TRUE(full) << map.name;
        Figures& f = figures[cells[0]];
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        const Spherical p(v[0] * kDegree, v[1] * kDegree, 0);
        const Vector2 reference(v[2], v[3] + map.yShift);
        ++f.rows;
        const Spherical theirs(v[4] * kDegree, v[5] * kDegree, 0);
        if (Spherical::IsValid(theirs)) f.library = std::fmax(f.library, Separation(theirs, p));
        const Vector2 image = full->Forward(p);
        const double size = std::fmax(1.0, std::hypot(reference.x, reference.y));
        const double forward = image.IsValid() ? std::hypot(image.x - reference.x, image.y - reference.y) : INFINITY;
        if (forward / size > f.forward) {
            f.forward = forward / size;
            char line[200];
            std::snprintf(line, sizeof line, " at (%.17g, %.17g): (%.17g, %.17g) against (%.17g, %.17g)", v[0], v[1], image.x, image.y,
                          reference.x, reference.y);
            f.worstForward = line;
        }
        if (!image.IsValid() && map.partial) {
            ++f.outside;
            continue;
        }
        const bool near = 90 - std::fabs(v[0]) < map.poleGap || std::fabs(v[0]) < map.snap || std::fabs(v[1]) < map.snap;
        const bool agrees = forward <= map.tolerance * size + 4 * ImageSlack(*full, p);
        if (!agrees && !map.differs && !near) {
            if (f.forwardMisses++ < 3)
                std::printf("%s forward (%.17g, %.17g): (%.17g, %.17g) against (%.17g, %.17g)\n", cells[0].c_str(), v[0], v[1], image.x,
                            image.y, reference.x, reference.y);
        }
        if (!image.IsValid()) continue;
        double error;
        bool other;
        const bool held = kHalfPi - std::fabs(p.latitude) >= map.poleBand;
        if (!ComesBack(*full, image, p, map.bar + 4 * Undetermined(*full, p), 0, error, other) && held) {
            if (f.tripMisses++ < 3) std::printf("%s round trip (%.17g, %.17g): %.3g rad\n", cells[0].c_str(), v[0], v[1], error);
        }
        f.otherPreimage += other;
        if (!other) f.trip = std::fmax(f.trip, error);
        // The library's image where it is ours to the rounding, off the outline (where it may lie
        // a hair outside our map): back to the point, or to one whose image is as near the library's.
        if (!agrees || map.differs || near || map.tolerance > 1e-9 || 90 - std::fabs(v[0]) < 1e-6 || 180 - std::fabs(v[1]) < 1e-6) continue;
        if (!ComesBack(*full, reference, p, 1e-9, forward, error, other) && held) {
            if (f.theirsMisses++ < 3) std::printf("%s the library's image (%.17g, %.17g): %.3g rad\n", cells[0].c_str(), v[0], v[1], error);
        }
        if (!other) f.theirs = std::fmax(f.theirs, error);
    }
    for (const auto& [key, f] : figures) {
        const D3Map& map = D3Maps().at(key);
        std::printf("%-14s %-36s rows %5d (%d outside ours) forward %.2g%s%s; round trip %.2g (%d onto another preimage); the library's image %.2g; "
                    "the library's own round trip %.2g\n",
                    key.c_str(), map.name, f.rows, f.outside, f.forward, f.forward > 1e-14 ? f.worstForward.c_str() : "", map.differs ? " (another definition)" : "", f.trip, f.otherPreimage, f.theirs,
                    f.library);
        EXPECT_EQ(f.forwardMisses + f.tripMisses + f.theirsMisses, 0) << key;
    }
    EXPECT_EQ(figures.size(), D3Maps().size());
}

// The whole sweep: make_d3_sweep.mjs writes the table (thousands of random points a map), and
// LUM_D3_SWEEP names it.
TEST(D3Sweep, DISABLED_AgainstD3) {
    const char* path = std::getenv("LUM_D3_SWEEP");
    ASSERT_NE(path, nullptr) << "LUM_D3_SWEEP names the table";
    SweepAgainstD3(path);
}

// Its committed sample.
TEST(D3Sweep, AgainstD3sSample) { SweepAgainstD3(LUM_TEST_DATA_DIR "/d3-sample.csv"); }

}  // namespace d3sweep
