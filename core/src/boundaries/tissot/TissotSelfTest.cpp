// The registered check that decomposing a Jacobian into its indicatrix and rebuilding it gives the
// Jacobian back.

#include "boundaries/tissot/Tissot.h"

#include "runtime/math/Elementary.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>

namespace {

// The Euclidean norm of the four elements.
double Norm(const Matrix22& m) {
    return std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[1][0] * m[1][0] + m[1][1] * m[1][1]);
}

// The Jacobian of x = lambda cos phi, y = phi at phi = 0.7, lambda = 0.3.
void TestTissotAndJacobian() {
    const double phi = 0.7, lambda = 0.3;
    const Matrix22 J(lum::Cos(phi), -lambda * lum::Sin(phi), 0, 1);
    double s1, s2, tU, tV;
    bool f0, f1;
    Tissot::Decompose(J, lum::Cos(phi), s1, s2, tU, tV, f0, f1);
    const Matrix22 actual = Tissot::Recompose(s1, s2, tU, tV, f0, f1, lum::Cos(phi));
    UNIT_TEST_CHECK(Norm(J-actual) < 1.0e-9);
}

const UnitTests::Register gTissot("TestTissotAndJacobian", TestTissotAndJacobian);

}  // namespace
