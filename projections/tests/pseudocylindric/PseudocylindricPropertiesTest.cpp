// What the family's maps keep everywhere: the equal-area members' area scale h k sin theta' = 1
// within 1e-9 (relative; numeric Jacobian over a grid), images that are numbers all over the
// domain, the poles and side meridians included, and clones that map as their originals.

#include "PseudocylindricTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace PseudocylindricTest;

struct EqualAreaCase {
    const char* name;
    double tolerance = 1e-9;
};

// Where a map keeps areas less closely, the reason is its own: Hatano's and McBryde-Thomas II's
// published constants are rounded to five or six digits; Hufnagel's Newton solve stops once its
// equation is met within 1e-9; the hyperelliptical ordinates are interpolated through three
// whole-degree entries, whose slope is good to a few parts in ten thousand; Putniņš P2's and P6's
// published factors are rounded to five or six digits; the central differences of Tobler-
// Mercator's y = ln tan(pi/4 + phi/2), whose curvature grows towards the poles, stop at 3e-9 at 84
// degrees.
const EqualAreaCase kEqualArea[] = {
    {"Goode homolosine"}, {"Philbrick Sinu-Mollweide"}, {"Boggs eumorphic"}, {"Craster parabolic"}, {"Nell"},
    {"simple equal-area homotopy"}, {"Hatano asymmetric", 5e-6}, {"Eckert II"}, {"Eckert IV"}, {"Eckert VI"}, {"Equal Earth"},
    {"Nell-Hammer"}, {"Collignon"}, {"Foucaut equal-area"}, {"Hufnagel", 1e-6}, {"Hufnagel II", 1e-6}, {"Hufnagel III", 1e-6},
    {"Hufnagel IV", 1e-6}, {"Hufnagel V", 1e-6}, {"Hufnagel VII", 1e-6}, {"Hufnagel IX", 1e-6}, {"Hufnagel X", 1e-6},
    {"Hufnagel XI", 1e-6}, {"Hufnagel XII", 1e-6}, {"HEALPix"}, {"Foucaut stereographic"}, {"hyperelliptical", 1e-3},
    {"McBryde-Thomas I"}, {"McBryde-Thomas II", 1e-6}, {"McBryde-Thomas flat-pole sinusoidal"}, {"McBryde-Thomas flat-pole parabolic"},
    {"McBryde-Thomas flat-pole quartic"}, {"Kavrayskiy V"}, {"Mollweide"}, {"Bromley"}, {"Atlantis"}, {"sinusoidal"},
    {"McBryde S3"}, {"Putni\u1E47\u0161 P2", 5e-7}, {"Putni\u1E47\u0161 P4\u00B4"}, {"Putni\u1E47\u0161 P6", 1e-7},
    {"Putni\u1E47\u0161 P6\u00B4", 5e-7}, {"quartic authalic"}, {"Snyder minimum-error flat-pole"}, {"Snyder minimum-error pointed-pole"},
    {"Wagner I"}, {"Wagner IV"}, {"Urmayev I"}, {"Tobler-Mercator", 1e-8}, {"equal-area polynomial"}};

TEST(PseudocylindricProperties, EqualAreaMembersKeepAreas) {
    for (const EqualAreaCase& c : kEqualArea) {
        const auto p = Make(c.name);
        EXPECT_TRUE(p->IsEqualArea()) << c.name;
        double worst = 0;
        // Off the seams (the equator of Hatano, Goode's junction, HEALPix's zones, the facets).
        for (double phi = -84.3; phi < 85; phi += 6.1) {
            for (double lambda = -176.7; lambda < 177; lambda += 11.3) {
                const double scale = AreaScale(*p, phi * kDegree, lambda * kDegree);
                worst = std::fmax(worst, std::fabs(scale - 1));
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.name;
        std::printf("%-40s area scale within %.1e of 1\n", c.name, worst);
    }
    // Boggs, Kavrayskiy V, McBryde-Thomas I and Hufnagel's family are equal-area for every
    // parameter; so are Foucaut's and the homotopy's blends.
    for (const double w : {0.0, 0.3, 1.0}) {
        const auto foucaut = MakeWith("Foucaut equal-area", SetNumber(0, w));
        const auto homotopy = MakeWith("simple equal-area homotopy", SetNumber(1, w));
        for (double phi = -80.1; phi < 81; phi += 9.7) {
            EXPECT_NEAR(AreaScale(*foucaut, phi * kDegree, 1.3), 1, 1e-9) << w << " " << phi;
            EXPECT_NEAR(AreaScale(*homotopy, phi * kDegree, 1.3), 1, 1e-9) << w << " " << phi;
        }
    }
}

TEST(PseudocylindricProperties, ImagesAreNumbersAllOverTheDomain) {
    const char* names[] = {"Goode homolosine", "Philbrick Sinu-Mollweide", "Boggs eumorphic", "Craster parabolic", "Nell", "Apian II", "Cabot",
                           "simple equal-area homotopy", "loximuthal", "Hatano asymmetric", "Eckert I", "Eckert II", "Eckert III", "Eckert IV",
                           "Eckert V", "Eckert VI", "Eckert III+IV", "Equal Earth", "Nell-Hammer", "Collignon", "Foucaut equal-area", "Hufnagel",
                           "Hufnagel XII", "HEALPix", "Foucaut stereographic", "Fournier II", "Gall-Bomford", "H\u00F6lzel", "hyperelliptical",
                           "McBryde-Thomas I", "McBryde-Thomas II", "McBryde-Thomas flat-pole sinusoidal", "McBryde-Thomas flat-pole parabolic",
                           "McBryde-Thomas flat-pole quartic", "Kavrayskiy V", "Kavrayskiy VII", "Mollweide", "Bromley", "Atlantis", "sinusoidal",
                           "McBryde S3", "Robinson", "Putni\u1E47\u0161 P1", "Putni\u1E47\u0161 P1\u00B4", "Putni\u1E47\u0161 P2",
                           "Putni\u1E47\u0161 P3", "Putni\u1E47\u0161 P3\u00B4", "Putni\u1E47\u0161 P4\u00B4", "Putni\u1E47\u0161 P5",
                           "Putni\u1E47\u0161 P5\u00B4", "Putni\u1E47\u0161 P6", "Putni\u1E47\u0161 P6\u00B4", "quartic authalic", "The Times",
                           "Snyder minimum-error flat-pole", "Snyder minimum-error pointed-pole", "Wagner I", "Wagner II", "Wagner III", "Wagner IV",
                           "Wagner V", "Wagner VI", "Winkel I", "Winkel II", "Urmayev I", "Urmayev II", "trapezoidal", "sinucyli",
                           "equal-area polynomial"};
    std::vector<double> phis = {-kHalfPi, kHalfPi, std::nextafter(kHalfPi, 0.0), -std::nextafter(kHalfPi, 0.0), 0.0, -0.0, 1e-300, 1e-9, -1e-7};
    for (double d = -89.5; d < 90; d += 0.5) phis.push_back(d * kDegree);
    const double lambdas[] = {-kPi, kPi, std::nextafter(kPi, 0.0), 0.0, -0.0, 1e-300, 1.234, -2.5};
    for (const char* name : names) {
        const auto p = Make(name);
        int bad = 0;
        for (const double phi : phis)
            for (const double lambda : lambdas) {
                const Vector2 image = p->Forward(Spherical(phi, lambda, 0));
                if (!(std::isfinite(image.x) && std::isfinite(image.y))) ++bad;
            }
        EXPECT_EQ(bad, 0) << name;
    }
}

TEST(PseudocylindricProperties, ClonesMapAsTheirOriginals) {
    for (const char* name : {"Goode homolosine", "Hufnagel XII", "hyperelliptical", "HEALPix", "loximuthal", "Equal Earth"}) {
        auto p = Make(name);
        const auto clone = p->Clone();
        const Vector2 before = p->Forward(Spherical(0.9, 2.1, 0));
        p.reset();
        const Vector2 after = clone->Forward(Spherical(0.9, 2.1, 0));
        EXPECT_EQ(before.x, after.x) << name;
        EXPECT_EQ(before.y, after.y) << name;
        EXPECT_EQ(clone->GetBoundary()->size(), 1u) << name;
    }
}

}  // namespace
