// The geodesics against an independent solver over random and hard problems on four surfaces
// (data/make_sweep.py writes them). CI reads the committed sample; the whole set runs with
//   core/tests/numerics/geodesy/data/run-sweep.sh BUILD_DIR
// which writes it and runs GeodesicsSweep.DISABLED_WholeSet on it.
//
// Bounds, on surfaces of semimajor axis 6378137 m: no NaN; inverse distances and direct positions
// within 20 nm; the inverse's azimuth within 1e-12 rad, or, where the end moves so little with the
// azimuth that 20 nm there is a larger angle, within that angle: 20 nm / |m12|, m12 the reduced
// length (for short lines m12 is their length; near conjugate points it goes to 0, and no double
// solver fixes the azimuth better). An azimuth outside these bounds still passes as another line
// of the same length when our own distance and azimuth lead from the start to the end: two lines
// are equally short past the antipodal limit on the equator, over either pole between meridional
// antipodes, and every line between antipodes on the sphere.

#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace GeodesicsSweepTestsFile {
namespace {

constexpr double kA = 6378137.0;
constexpr double kBound = 20e-9;  // metres
// The reference side works in long double, so its degree carries more digits than the header's.
constexpr long double kRadiansPerDegreeLong = std::numbers::pi_v<long double> / 180;
using lum::kPi;

double Radians(double degrees) { return static_cast<double>(degrees * kRadiansPerDegreeLong); }

double Wrap(double a) { return std::remainder(a, 2 * kPi); }

Moduli ModuliOf(double f) {
    if (f == 0) return Moduli(0.0, 1.0);
    return Moduli(std::sqrt(f * (2 - f)), 1 - f);
}

bool IsSphere(const Moduli& m) { return m.GetK() == 0; }

// Metres between two points close together (the difference taken in long double).
double Gap(double lat, double lon, double refLatDegrees, double refLonDegrees) {
    const long double refLat = refLatDegrees * kRadiansPerDegreeLong, refLon = refLonDegrees * kRadiansPerDegreeLong;
    const long double dy = lat - refLat;
    const long double dx = std::remainder(static_cast<double>(lon - refLon), 2 * kPi) * std::cos(static_cast<double>(refLat));
    return static_cast<double>(std::sqrt(dx * dx + dy * dy)) * kA;
}

struct Tally {
    long inverse = 0, direct = 0, nan = 0, failed = 0, alternative = 0;
    double distance = 0;       // largest inverse distance error, m
    double position = 0;       // largest direct position error, m
    double azimuth = 0;        // largest azimuth error where |m12| >= 20 km, rad
    double azimuthMoves = 0;   // largest azimuth error times |m12| where |m12| < 20 km, m
    double azimuthMetres = 0;  // largest azimuth error of lines from 1 m to 20 km, rad
};

struct Sweep {
    std::map<std::string, Tally> bySurface;  // "f=..." -> tally
    std::map<std::string, Tally> byKind;     // "I random", ...
    std::vector<std::string> failures;
    long rows = 0;
};

void Merge(Tally& t, const Tally& r) {
    t.inverse += r.inverse;
    t.direct += r.direct;
    t.nan += r.nan;
    t.failed += r.failed;
    t.alternative += r.alternative;
    t.distance = std::max(t.distance, r.distance);
    t.position = std::max(t.position, r.position);
    t.azimuth = std::max(t.azimuth, r.azimuth);
    t.azimuthMoves = std::max(t.azimuthMoves, r.azimuthMoves);
    t.azimuthMetres = std::max(t.azimuthMetres, r.azimuthMetres);
}

// One inverse problem: our solution against the reference.
Tally CheckInverse(const Moduli& m, const std::vector<double>& v, std::string& why) {
    Tally t;
    t.inverse = 1;
    const double lat1 = v[0], lon1 = v[1], lat2 = v[2], lon2 = v[3], s12 = v[4], m12 = v[7];
    double azi1 = v[5];
    const Spherical p1(Radians(lat1), Radians(lon1), 0.0), p2(Radians(lat2), Radians(lon2), 0.0);
    double d = 0, az = 0;
    Geodesics::Inverse(p1, p2, d, az, m);
    if (std::isnan(d) || std::isnan(az)) {
        t.nan = t.failed = 1;
        why = "NaN";
        return t;
    }
    const double distance = d * kA;
    t.distance = std::fabs(distance - s12);
    // On the ellipsoid a start at a pole names the meridian of the end by its azimuth.
    if (std::fabs(lat1) == 90 && !IsSphere(m)) azi1 = lat1 > 0 ? lon2 - 180 : lon2;
    const double error = std::fabs(Wrap(az - Radians(azi1)));
    const double moves = std::fabs(m12);
    bool azimuthOk = error <= 1e-12 || error * moves <= kBound;
    if (azimuthOk) {
        if (moves >= 20e3) t.azimuth = error;
        else t.azimuthMoves = error * moves;
        if (s12 >= 1 && s12 < 20e3) t.azimuthMetres = error;
    } else {
        const Spherical q = Geodesics::Destination(p1, d, az, m);
        if (Gap(q.latitude, q.longitude, lat2, lon2) <= kBound) {
            azimuthOk = true;
            t.alternative = 1;
        }
    }
    if (!(t.distance <= kBound) || !azimuthOk) {
        t.failed = 1;
        std::ostringstream o;
        o.precision(17);
        o << "distance " << distance << " (error " << t.distance << " m), azimuth " << az << " vs " << Radians(azi1)
          << " (error " << error << ")";
        why = o.str();
    }
    return t;
}

Tally CheckDirect(const Moduli& m, const std::vector<double>& v, std::string& why) {
    Tally t;
    t.direct = 1;
    const double lat1 = v[0], lon1 = v[1], s12 = v[3], lat2 = v[4], lon2 = v[5];
    double azi1 = v[2];
    // The rows start at a pole at longitude 0, where the reference's azimuth names meridian
    // 180 - azi1 (north) or azi1 (south); on the ellipsoid ours names meridian α + 180 (north) or
    // α (south), on the sphere it is the reference's.
    if (std::fabs(lat1) == 90 && !IsSphere(m)) azi1 = lat1 > 0 ? -azi1 : azi1;
    const Spherical p = Geodesics::Destination(Spherical(Radians(lat1), Radians(lon1), 0.0), s12 / kA, Radians(azi1), m);
    if (std::isnan(p.latitude) || std::isnan(p.longitude)) {
        t.nan = t.failed = 1;
        why = "NaN";
        return t;
    }
    t.position = Gap(p.latitude, p.longitude, lat2, lon2);
    if (!(t.position <= kBound)) {
        t.failed = 1;
        std::ostringstream o;
        o.precision(17);
        o << "lands at " << p.latitude << ", " << p.longitude << " (" << t.position << " m off)";
        why = o.str();
    }
    return t;
}

Sweep RunSweep(const std::string& path) {
    Sweep sweep;
    ReferenceTable::ForEachLine(path, [&](const std::string& line) {
        const ReferenceTable::Cells parts = ReferenceTable::Split(line);
        if (parts.size() < (parts[0] == "I" ? 11u : 9u)) return;
        const double f = std::strtod(parts[2].c_str(), nullptr);
        std::vector<double> v;
        for (std::size_t i = 3; i < parts.size(); ++i) v.push_back(std::strtod(parts[i].c_str(), nullptr));
        std::string why;
        const Moduli m = ModuliOf(f);
        const Tally t = parts[0] == "I" ? CheckInverse(m, v, why) : CheckDirect(m, v, why);
        char surface[32];
        std::snprintf(surface, sizeof surface, "1/f = %.9g", f == 0 ? 0.0 : 1 / f);
        Merge(sweep.bySurface[surface], t);
        Merge(sweep.byKind[parts[0] + " " + parts[1]], t);
        if (t.failed && sweep.failures.size() < 30) sweep.failures.push_back(line + "  ->  " + why);
        ++sweep.rows;
    });
    return sweep;
}

void Print(const Sweep& s) {
    const auto row = [](const std::string& name, const Tally& t) {
        std::printf("%-22s %8ld %8ld %4ld %6ld %6ld %8.3f %8.3f %10.3g %10.3f %11.3g\n", name.c_str(), t.inverse, t.direct,
                    t.nan, t.failed, t.alternative, t.distance * 1e9, t.position * 1e9, t.azimuth, t.azimuthMoves * 1e9,
                    t.azimuthMetres);
    };
    std::printf("%-22s %8s %8s %4s %6s %6s %8s %8s %10s %10s %11s\n", "", "inverse", "direct", "NaN", "failed", "equal",
                "ds/nm", "dpos/nm", "daz/rad", "daz*m12/nm", "daz 1m-20km");
    Tally all;
    for (const auto& [name, t] : s.bySurface) {
        row(name, t);
        Merge(all, t);
    }
    row("all", all);
    std::printf("\n");
    for (const auto& [name, t] : s.byKind) row(name, t);
    for (const std::string& f : s.failures) std::printf("FAILED %s\n", f.c_str());
}

long Failures(const Sweep& s) {
    long n = 0;
    for (const auto& [name, t] : s.bySurface) n += t.failed;
    return n;
}

TEST(GeodesicsSweep, CommittedSampleMeetsTheBounds) {
    const Sweep s = RunSweep(std::string(LUM_TEST_DATA_DIR) + "/sweep-sample.csv");
    ASSERT_GT(s.rows, 3000);
    if (Failures(s) != 0) Print(s);
    EXPECT_EQ(Failures(s), 0);
}

// Run by data/run-sweep.sh, with LUM_GEODESY_SWEEP naming the folder of sweep-full.csv.
TEST(GeodesicsSweep, DISABLED_WholeSet) {
    const char* folder = std::getenv("LUM_GEODESY_SWEEP");
    ASSERT_NE(folder, nullptr) << "LUM_GEODESY_SWEEP names the folder that make_sweep.py --full wrote";
    const Sweep s = RunSweep(std::string(folder) + "/sweep-full.csv");
    ASSERT_GT(s.rows, 800000);
    Print(s);
    EXPECT_EQ(Failures(s), 0);
}

}  // namespace

}  // namespace GeodesicsSweepTestsFile
