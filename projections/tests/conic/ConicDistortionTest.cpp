// The distortion analyzer on the Lambert conformal, Albers and equidistant conics of WGS 84
// against PROJ's factors, from the committed tables of data/make_conic_tables.py: the scale
// factors h (along the meridian) and k (along the parallel) and the angular deformation omega at
// 1,000 points of each, over cones of one and two standard parallels and a southern cone. The
// tool differentiates numerically (to about 1e-9); h and k relative to their size, omega in
// radians. The conformal cone's omega is 0 and the equal-area cone's h k is 1, whatever the tool.

#include "ConicTestSupport.h"

#include "projection/analyzer/ProjectionAnalyzer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>

namespace {

using namespace ConicTest;

constexpr double kScaleTolerance = 2e-9;  // relative
constexpr double kOmegaTolerance = 5e-8;  // radians: half the digits at a conformal point

TEST(ConicDistortion, ScaleFactorsAndAngularDeformationAgainstPROJ) {
    const std::pair<const char*, const char*> cases[] = {{"lcc_factors.csv", "ellipsoidal Lambert conformal conic"},
                                                         {"aea_factors.csv", "Albers equal-area conic"},
                                                         {"eqdc_factors.csv", "equidistant conic"}};
    for (const auto& [table, name] : cases) {
        const auto rows = LoadTable(LUM_TEST_DATA_DIR, table);
        EXPECT_GE(rows.size(), 1000u) << table;
        std::map<std::tuple<double, double, double>, std::shared_ptr<IFullProjection>> made;
        double worstScale = 0, worstOmega = 0;
        for (const ReferenceRow& row : rows) {
            auto& full = made[{row.values[0], row.values[1], row.values[2]}];
            if (!full)
                full = Full(name, ProjectionCenter(0, 0, 0), Parameters(name, Cone(row.values[0], row.values[1], row.values[2]), 1), WGS84());
            ASSERT_TRUE(full) << name;
            const auto analyzer = full->GetAnalyzer();
            const Spherical p = row.Point();
            const double want[3] = {row.values[3], row.values[4], row.values[5]};
            const double h = analyzer->ScaleH(p), k = analyzer->ScaleK(p), omega = analyzer->AngularDeformation(p);
            const double scaleError = std::fmax(std::fabs(h - want[0]) / want[0], std::fabs(k - want[1]) / want[1]);
            const double omegaError = std::fabs(omega - want[2]);
            EXPECT_LE(scaleError, kScaleTolerance) << table << " " << row.latitude << ", " << row.longitude << " h " << h << " k " << k
                                                   << " for " << want[0] << " " << want[1];
            EXPECT_LE(omegaError, kOmegaTolerance) << table << " " << row.latitude << ", " << row.longitude << " omega " << omega
                                                   << " for " << want[2];
            worstScale = std::fmax(worstScale, scaleError != scaleError ? 1.0 : scaleError);
            worstOmega = std::fmax(worstOmega, omegaError != omegaError ? 1.0 : omegaError);
        }
        std::printf("%-17s %5zu rows  h, k %.2e  omega %.2e\n", table, rows.size(), worstScale, worstOmega);
    }
}

}  // namespace
