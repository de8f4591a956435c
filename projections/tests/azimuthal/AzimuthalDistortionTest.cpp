// The distortion analyzer on the azimuthal projections against PROJ's factors, from the committed
// tables of data/make_azimuthal_tables.py: the scale factors h (along the meridian) and k (along
// the parallel) and the angular deformation omega at about a thousand points of each map's domain,
// at polar, equatorial and oblique centres, out to a degree from the antipode or the horizon. The
// tool differentiates numerically; where it strays from the exact factors by more than 1e-9 the
// table holds those (see the script). h and k relative to their size, omega in radians.

#include "AzimuthalTestSupport.h"

#include "projection/analyzer/ProjectionAnalyzer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <utility>

namespace {

using namespace AzimuthalTest;

// The table is within 1e-9 of the exact factors; the analyzer's difference quotients are closer,
// and so is omega, also at the stereographic's conformal points.
constexpr double kScaleTolerance = 2e-9;  // relative
constexpr double kOmegaTolerance = 2e-9;  // radians

TEST(AzimuthalDistortion, ScaleFactorsAndAngularDeformationAgainstPROJ) {
    const std::pair<const char*, const char*> cases[] = {{"aeqd_factors.csv", "azimuthal equidistant"},
                                                         {"laea_factors.csv", "Lambert azimuthal equal-area"},
                                                         {"stere_factors.csv", "stereographic"},
                                                         {"gnom_factors.csv", "gnomonic"},
                                                         {"ortho_factors.csv", "orthographic"}};
    for (const auto& [table, name] : cases) {
        const auto rows = LoadTable(LUM_TEST_DATA_DIR, table);
        EXPECT_GT(rows.size(), 1000u) << table;
        std::map<std::pair<double, double>, std::shared_ptr<IFullProjection>> made;
        double worstScale = 0, worstOmega = 0;
        for (const ReferenceRow& row : rows) {
            auto& full = made[{row.values[0], row.values[1]}];
            if (!full) full = Full(name, ProjectionCenter(row.values[0] * kDegree, row.values[1] * kDegree, 0), Parameters(name, {}));
            ASSERT_TRUE(full) << name;
            const auto analyzer = full->GetAnalyzer();
            const Spherical p = row.Point();
            const double want[3] = {row.values[2], row.values[3], row.values[4]};
            const double h = analyzer->ScaleH(p), k = analyzer->ScaleK(p), omega = analyzer->AngularDeformation(p);
            const double scaleError = std::fmax(std::fabs(h - want[0]) / want[0], std::fabs(k - want[1]) / want[1]);
            const double omegaError = std::fabs(omega - want[2]);
            EXPECT_LE(scaleError, kScaleTolerance) << table << " centre " << row.values[0] << ", " << row.values[1] << ": "
                                                   << row.latitude << ", " << row.longitude << " h " << h << " k " << k
                                                   << " for " << want[0] << " " << want[1];
            EXPECT_LE(omegaError, kOmegaTolerance) << table << " centre " << row.values[0] << ", " << row.values[1] << ": "
                                                   << row.latitude << ", " << row.longitude << " omega " << omega << " for "
                                                   << want[2];
            worstScale = std::fmax(worstScale, scaleError != scaleError ? 1.0 : scaleError);
            worstOmega = std::fmax(worstOmega, omegaError != omegaError ? 1.0 : omegaError);
        }
        std::printf("%-18s %5zu rows  h, k %.2e  omega %.2e\n", table, rows.size(), worstScale, worstOmega);
    }
}

}  // namespace
