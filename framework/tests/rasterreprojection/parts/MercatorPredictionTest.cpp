// The antialiased parts leave a fill position out when its predicted Mercator image misses the
// pixel's disc by more than the prediction's error bound; the images stay the same only if the
// bound holds. These tests hold it over millions of positions made as the carrier makes them
// (a source latitude and longitude from pixel steps, their sines and cosines, a turn), from
// random and hard places: the turned sphere's poles, the longitude's cut behind them, the
// source's poles and antimeridian, steps from a thousandth of a pixel of a fine source to a
// coarse source's half degree, neighbours up to three cells away.

#include "rasterreprojection/parts/MercatorPrediction.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/geometry/UnitVector.h"
#include "numerics/matrix33/Matrix33.h"
#include "projectionbase/WrappedLongitude.h"
#include "projections/mercator/MercatorFamily.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>

namespace {

using Reprojection::MercatorPredictor;
using Reprojection::MercatorStepPredictor;

using lum::kPi;

// The class's image of a turned vector as the carrier takes it: the angles of the vector, the
// wrapped longitude and the spherical ordinate.
Vector2 Image(const Vector3& turned) {
    const Spherical p = UnitVectorAngles(turned);
    return {WrappedLongitude::Value(p), Mercator::SphericalOrdinate(p.latitude)};
}

// The source point the turn takes to `turned` (latitude, longitude): the turn's inverse matrix.
Spherical Unturned(const CoordinateRotation& turn, double latitude, double longitude) {
    return UnitVectorAngles(UnitVectorOf(Spherical(latitude, longitude, 0)) * Matrix33::Inverse(turn.GetMatrix()));
}

// The sweeps' turn number `index`: transverse (the axis on the equator) every fourth, else
// oblique, with a random centre.
template <class Uniform>
CoordinateRotation SweepTurn(int index, Uniform& uniform) {
    const double b = index % 4 == 0 ? kPi / 2 : uniform(-kPi / 2, kPi / 2);
    return CoordinateRotation::FromAngles(uniform(-kPi, kPi), b, index % 3 == 0 ? 0 : uniform(-kPi, kPi));
}

// The sweeps' start number `i`, the hard places in turn: anywhere; close to a pole of the turned
// sphere or to the cut behind it; the source's poles; the source's antimeridian.
template <class Uniform>
Spherical HardStart(int i, const CoordinateRotation& turn, Uniform& uniform) {
    switch (i % 4) {
        case 0: {
            const double latitude = std::asin(uniform(-1, 1));
            return {latitude, uniform(-kPi, kPi), 0};
        }
        case 1: {
            const Spherical pole = Unturned(turn, i % 8 == 1 ? kPi / 2 : -kPi / 2, 0);
            const Spherical cut = Unturned(turn, uniform(-kPi / 2, kPi / 2), kPi);
            const Spherical near = i % 3 == 0 ? cut : pole;
            const double off = std::pow(10.0, uniform(-7, -1));
            const double latitude = std::clamp(near.latitude + off * uniform(-1, 1), -kPi / 2, kPi / 2);
            return {latitude, Angle::NormalizedRadians(near.longitude + off * uniform(-1, 1)), 0};
        }
        case 2: {
            const double latitude = (i % 8 == 2 ? 1 : -1) * (kPi / 2 - std::pow(10.0, uniform(-7, -1)));
            return {latitude, uniform(-kPi, kPi), 0};
        }
        default: {
            const double latitude = std::asin(uniform(-1, 1));
            return {latitude, (i % 8 == 3 ? 1 : -1) * (kPi - std::pow(10.0, uniform(-7, -1))), 0};
        }
    }
}

Vector3 Turned(const CoordinateRotation& turn, double latitude, double longitude) {
    double sp, cp, sl, cl;
    lum::SinCos(latitude, sp, cp);
    lum::SinCos(longitude, sl, cl);
    return turn.Turn(UnitVectorOfSinCos(sp, cp, sl, cl));
}

struct Sweep {
    long cases = 0, bounded = 0;
    double worst = 0;        // the largest error over its bound
    double worstError = 0;   // and that case's error and bound
    double worstBound = 0;
    double rounding = 0;     // the largest error beyond the remainders' bound over the rounding allowance

    // From the start (lat0, lon0), turned to `u0` with image `image0` (taken once for the start's
    // neighbours); `near`: the distance given to Nearby, or NaN for none.
    void Check(const CoordinateRotation& turn, const Vector3& u0, Vector2 image0, double lat0, double lon0, double lat, double lon,
               double near) {
        ++cases;
        const Vector3 u = Turned(turn, lat, lon);
        MercatorPredictor predictor(u0, image0);
        predictor.Nearby(near);
        const auto m = predictor(u);
        if (!m) return;
        ++bounded;
        const Vector2 exact = Image(u);
        ASSERT_TRUE(std::isfinite(exact.x) && std::isfinite(exact.y)) << lat0 << " " << lon0 << " " << lat << " " << lon;
        const double error = std::hypot(exact.x - m->image.x, exact.y - m->image.y);
        ASSERT_LE(error, m->bound) << "from " << lat0 << " " << lon0 << " to " << lat << " " << lon;
        if (error / m->bound > worst) {
            worst = error / m->bound;
            worstError = error;
            worstBound = m->bound;
        }
        const double allowance = predictor.Allowance();
        rounding = std::max(rounding, (error - (m->bound - allowance) / (1 + 1e-6)) / allowance);
    }
};

TEST(MercatorPrediction, TheClasssImageLiesWithinTheBoundOverMillionsOfPositions) {
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    auto uniform = [&](double a, double b) { return a + (b - a) * unit(random); };
    Sweep sweep;
    for (int turnIndex = 0; turnIndex < 200; ++turnIndex) {
        const CoordinateRotation turn = SweepTurn(turnIndex, uniform);
        for (int i = 0; i < 15000; ++i) {
            // A source step of a pixel: a thousandth of a degree to half a degree, sometimes
            // unequal in latitude and longitude.
            const double step = std::pow(10.0, uniform(-5, -2)) * (i % 5 == 0 ? 100 : 1) * kPi / 180;
            const double latStep = step, lonStep = i % 7 == 0 ? step * uniform(0.25, 4) : step;
            const Spherical start = HardStart(i, turn, uniform);
            const double lat0 = start.latitude, lon0 = start.longitude;
            const Vector3 u0 = Turned(turn, lat0, lon0);
            const Vector2 image0 = Image(u0);
            // Neighbours as the fill asks for them, up to three cells away; the longitude runs
            // on past the antimeridian as a source row does not, but the vector is the same.
            for (int k = 0; k < 4; ++k) {
                const double dx = std::floor(uniform(-3, 4)), dy = std::floor(uniform(-3, 4));
                const double lat = std::clamp(lat0 + dy * latStep, -kPi / 2, kPi / 2);
                // Half the time with the bounds near u0 as the carrier takes them (four cells).
                const double near = i % 2 == 0 ? 4 * (latStep + lonStep) + 1e-12 : std::numeric_limits<double>::quiet_NaN();
                sweep.Check(turn, u0, image0, lat0, lon0, lat, lon0 + dx * lonStep, near);
                if (HasFatalFailure()) return;
            }
        }
    }
    std::printf("Mercator prediction: %ld positions, %ld bounded; the worst error is %.3g of its bound (%.3g against %.3g); "
                "past the remainders, at most %.3g of the rounding allowance\n",
                sweep.cases, sweep.bounded, sweep.worst, sweep.worstError, sweep.worstBound, sweep.rounding);
    // Most positions away from the singular places are bounded: the shortcut is not idle.
    EXPECT_GT(sweep.bounded, sweep.cases / 2);
    // The remainders' bound takes the second derivatives at the limits the predictor sets from u0
    // (a chord of a quarter of rho0, half the way from |z0| to 1), so the errors stay a fraction
    // of it; the rounding allowance is used for a small fraction of itself.
    EXPECT_LT(sweep.worst, 1);
    EXPECT_LT(sweep.rounding, 0.1);
}

// A plate carrée source of `lonStep` by `latStep` radians a pixel (rows run south), its west edge
// at `west`, perhaps turned about the polar axis by `shift` afterwards, as the carrier reads it:
// plane coordinates through the pixel matrix's arithmetic, inside the edges the angles.
struct PlateCarreeSource {
    double lonStep, latStep, west, shift;
    bool shifted;

    double PlaneX(double column) const { return column * lonStep + 0.0 + west; }
    double PlaneY(double row) const { return 0.0 + row * -latStep + kPi / 2; }
    bool Inside(double column, double row) const { return std::fabs(PlaneX(column)) <= kPi && std::fabs(PlaneY(row)) <= kPi / 2; }
    double Longitude(double column) const { return shifted ? Angle::NormalizedRadians(shift + PlaneX(column)) : PlaneX(column); }
    double AngleError() const { return 1e-14 * (1 + std::fabs(west) + kPi / 2); }
};

// A step sweep's source and start for start number `i`: steps from a hundred-thousandth of a
// degree to a degree, some pixels wider than high, west edges at -pi or not, half the sources
// shifted; the start one of the hard places, and its source pixel position (column, row).
struct StepCase {
    PlateCarreeSource source;
    Spherical start;
    double column, row;
};

template <class Uniform>
StepCase DrawStepCase(int i, const CoordinateRotation& turn, Uniform& uniform) {
    const double step = std::pow(10.0, uniform(-5, -2)) * (i % 5 == 0 ? 100 : 1) * kPi / 180;
    const PlateCarreeSource source{i % 7 == 0 ? step * uniform(0.25, 4) : step, step, i % 2 == 0 ? -kPi : uniform(-kPi, 0),
                                   uniform(-kPi, kPi), i % 2 == 1};
    const Spherical start = HardStart(i, turn, uniform);
    // The source pixel position of the start before the shift.
    const double planeX = source.shifted ? Angle::NormalizedRadians(start.longitude - source.shift) : start.longitude;
    return {source, start, (planeX - source.west) / source.lonStep, (kPi / 2 - start.latitude) / source.latStep};
}

struct StepSweep {
    static constexpr Vector3 kNoMoves[2] = {Vector3(0, 0, 0), Vector3(0, 0, 0)};
    long cases = 0, bounded = 0;
    double worst = 0;

    static double Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

    // The start at (column0, row0), a position at (column, row). The predictor's u0 is the start's
    // turned vector moved by `centreMove` and its partials by `partialMoves` (the errors given
    // are their lengths), where these are given.
    void Check(const CoordinateRotation& turn, const PlateCarreeSource& source, double column0, double row0, double column, double row,
               const Vector3& centreMove = Vector3(0, 0, 0), const Vector3 (&partialMoves)[2] = kNoMoves) {
        if (!source.Inside(column0, row0) || !source.Inside(column, row)) return;
        ++cases;
        const double lat0 = source.PlaneY(row0), lon0 = source.Longitude(column0);
        double sp, cp, sl, cl;
        lum::SinCos(lat0, sp, cp);
        lum::SinCos(lon0, sl, cl);
        const Vector3 turned = turn.Turn(UnitVectorOfSinCos(sp, cp, sl, cl));
        const Vector3 u0(turned.x + centreMove.x, turned.y + centreMove.y, turned.z + centreMove.z);
        const double centreError = Length(centreMove), partialError = std::max(Length(partialMoves[0]), Length(partialMoves[1]));
        MercatorPredictor predictor(u0, Image(u0));
        predictor.Nearby(4 * (source.lonStep + source.latStep) + 1e-12 + centreError);
        const Vector3 alongLongitude = turn.Turn(Vector3{cp * cl, cp * sl, 0}), alongLatitude = turn.Turn(Vector3{-sp * sl, sp * cl, cp});
        const Vector3 &m0 = partialMoves[0], &m1 = partialMoves[1];
        const MercatorStepPredictor steps(predictor, Vector3(alongLongitude.x + m0.x, alongLongitude.y + m0.y, alongLongitude.z + m0.z),
                                          Vector3(alongLatitude.x + m1.x, alongLatitude.y + m1.y, alongLatitude.z + m1.z), source.lonStep,
                                          -source.latStep, source.AngleError(), centreError * (1 + 1e-9), partialError * (1 + 1e-9));
        const auto m = steps(column - column0, row - row0);
        if (!m) return;
        ++bounded;
        const Vector2 exact = Image(Turned(turn, source.PlaneY(row), source.Longitude(column)));
        ASSERT_TRUE(std::isfinite(exact.x) && std::isfinite(exact.y));
        const double error = std::hypot(exact.x - m->image.x, exact.y - m->image.y);
        ASSERT_LE(error, m->bound) << "from " << lat0 << " " << lon0 << " by " << column - column0 << " " << row - row0 << " pixels";
        worst = std::max(worst, error / m->bound);
    }
};

// The prediction from the source position alone (no angle, sine or turn of the position) holds
// its bound over millions of positions as the fill asks for them: cell plus the start's fraction
// and cell centres up to eight cells away, from random and hard starts, with and without a turn
// of the source about the polar axis.
TEST(MercatorPrediction, StepsFromAPlateCarreePositionStayWithinTheBoundOverMillionsOfPositions) {
    std::mt19937_64 random(20261215);
    std::uniform_real_distribution<double> unit(0, 1);
    auto uniform = [&](double a, double b) { return a + (b - a) * unit(random); };
    StepSweep sweep;
    for (int turnIndex = 0; turnIndex < 200; ++turnIndex) {
        const CoordinateRotation turn = SweepTurn(turnIndex, uniform);
        for (int i = 0; i < 5000; ++i) {
            const StepCase c = DrawStepCase(i, turn, uniform);
            const PlateCarreeSource& source = c.source;
            // The start's position: a cell and a fraction.
            const double cellX = std::floor(c.column), cellY = std::floor(c.row);
            const double fx = c.column - cellX, fy = c.row - cellY;
            for (int k = 0; k < 4; ++k) {
                const double dx = std::floor(uniform(-8, 9)), dy = std::floor(uniform(-8, 9));
                // Cell plus fraction, or the cell's centre.
                const bool centre = k == 3;
                const double column = cellX + dx + (centre ? 0 : fx), row = cellY + dy + (centre ? 0 : fy);
                sweep.Check(turn, source, cellX + fx, cellY + fy, column, row);
                if (HasFatalFailure()) return;
            }
        }
    }
    std::printf("Step prediction: %ld positions, %ld bounded; the worst error is %.3g of its bound\n", sweep.cases, sweep.bounded, sweep.worst);
    EXPECT_GT(sweep.bounded, sweep.cases / 2);
    EXPECT_LT(sweep.worst, 1);
}

// A caller may take u0 and the partials from elsewhere than the start's angles (the carrier takes
// them from the destination's), off the start's own by errors it bounds. Moved by exactly those
// lengths in random directions, from a ten-thousandth of a nanoradian to a tenth of a
// microradian, the prediction still holds its bound over millions of positions, also where the
// source's steps are so fine that the moves outweigh the remainders.
TEST(MercatorPrediction, StepsFromAMovedStartVectorAndPartialsStayWithinTheBound) {
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    std::normal_distribution<double> normal;
    auto uniform = [&](double a, double b) { return a + (b - a) * unit(random); };
    auto move = [&](double length) {
        const Vector3 v(normal(random), normal(random), normal(random));
        const double scale = length / StepSweep::Length(v);
        return Vector3(v.x * scale, v.y * scale, v.z * scale);
    };
    StepSweep sweep;
    for (int turnIndex = 0; turnIndex < 200; ++turnIndex) {
        const CoordinateRotation turn = SweepTurn(turnIndex, uniform);
        for (int i = 0; i < 5000; ++i) {
            const StepCase c = DrawStepCase(i, turn, uniform);
            const PlateCarreeSource& source = c.source;
            const double q0x = c.column, q0y = c.row;
            const Vector3 centreMove = move(std::pow(10.0, uniform(-13, -7)));
            const Vector3 partialMoves[2] = {move(std::pow(10.0, uniform(-13, -7))), move(std::pow(10.0, uniform(-13, -7)))};
            for (int k = 0; k < 4; ++k) {
                const double dx = std::floor(uniform(-8, 9)), dy = std::floor(uniform(-8, 9));
                sweep.Check(turn, source, q0x, q0y, q0x + dx, q0y + dy, centreMove, partialMoves);
                if (HasFatalFailure()) return;
            }
        }
    }
    std::printf("Step prediction from moved vectors: %ld positions, %ld bounded; the worst error is %.3g of its bound\n", sweep.cases,
                sweep.bounded, sweep.worst);
    EXPECT_GT(sweep.bounded, sweep.cases / 2);
    EXPECT_LT(sweep.worst, 1);
}

// Towards the turned sphere's poles the ordinate bends as 1 / q0^2, but a step moves the turned
// vector's z by only rho0 times the chord (rho0^2 = q0): the step bound stays a small part of a
// destination pixel there, so the carrier still proves the fill's neighbours outside the disc
// without turning them. The transverse map of a 21,600-pixel world on 16,384 pixels for six
// radii, where the map's top and bottom rows reach |z0| = tanh 3: every neighbour of the start
// (cell plus fraction) is bounded within a quarter of a destination pixel up to |z0| = 0.99 and
// within three quarters of one at 0.995 (bounding z's move by the chord instead, 4 and 32
// pixels), and its real image lies within the bound.
TEST(MercatorPrediction, StepBoundsStayBelowAPixelFractionNearTheTurnedPoles) {
    const CoordinateRotation transverse = CoordinateRotation::FromAngles(0, kPi / 2, 0);
    const double step = 2 * kPi / 21600, pixel = 6.0 / 16384;
    const PlateCarreeSource source{step, step, -kPi, 0, false};
    struct Case {
        double z0, most;  // the turned start's |z|, the largest bound in destination pixels
    } cases[] = {{0.5, 0.01}, {0.9, 0.02}, {0.99, 0.25}, {0.995, 0.75}};
    for (const Case& c : cases) {
        for (const double turnedLongitude : {0.3, -2.0}) {
            const double turnedLatitude = std::asin(c.z0);
            const Spherical start = Unturned(transverse, turnedLatitude, turnedLongitude);
            const double column = (start.longitude + kPi) / step + 0.37, row = (kPi / 2 - start.latitude) / step + 0.61;
            const double lat0 = source.PlaneY(row), lon0 = source.Longitude(column);
            double sp, cp, sl, cl;
            lum::SinCos(lat0, sp, cp);
            lum::SinCos(lon0, sl, cl);
            const Vector3 u0 = transverse.Turn(UnitVectorOfSinCos(sp, cp, sl, cl));
            MercatorPredictor predictor(u0, Image(u0));
            predictor.Nearby(4 * (source.lonStep + source.latStep) + 1e-12);
            const MercatorStepPredictor steps(predictor, transverse.Turn(Vector3{cp * cl, cp * sl, 0}),
                                              transverse.Turn(Vector3{-sp * sl, sp * cl, cp}), source.lonStep, -source.latStep,
                                              source.AngleError());
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto m = steps(dx, dy);
                    ASSERT_TRUE(m) << c.z0 << " " << dx << " " << dy;
                    EXPECT_LT(m->bound / pixel, c.most) << c.z0 << " " << turnedLongitude << " " << dx << " " << dy;
                    const Vector2 exact = Image(Turned(transverse, source.PlaneY(row + dy), source.Longitude(column + dx)));
                    EXPECT_LE(std::hypot(exact.x - m->image.x, exact.y - m->image.y), m->bound);
                }
        }
    }
}

// Where the prediction must refuse: beside the turned poles, across the cut, anything not finite.
TEST(MercatorPrediction, RefusesNearTheTurnedPolesAcrossTheCutAndForNaN) {
    const CoordinateRotation none = CoordinateRotation::FromAngles(0, 0, 0);
    const double step = 1e-3;
    struct Case {
        const char* what;
        double lat0, lon0, lat, lon;
    } cases[] = {
        {"at the pole", kPi / 2, 0, kPi / 2 - step, 0},
        {"next to the pole", kPi / 2 - 1e-5, 0, kPi / 2 - 1e-5 - step, 0},
        {"across the cut", 0, kPi - step / 2, 0, -kPi + step / 2},
        {"onto the cut", 0, kPi - step, 0, kPi},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Vector3 u0 = Turned(none, c.lat0, c.lon0), u = Turned(none, c.lat, c.lon);
        EXPECT_FALSE(MercatorPredictor(u0, Image(u0))(u)) << c.what;
    }
    // And bounds a neighbour on the equator tightly.
    const Vector3 u0 = Turned(none, 0.3, 1.0), u = Turned(none, 0.3 + step, 1.0 - step);
    const auto m = MercatorPredictor(u0, Image(u0))(u);
    ASSERT_TRUE(m);
    EXPECT_LT(m->bound, 1e-5);
}

}  // namespace
