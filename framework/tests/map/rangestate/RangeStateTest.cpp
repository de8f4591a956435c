// Range states of a map's range: the grid of cell codes, cells and points, the cropping rectangle
// (a NaN corner is none), the boundary given about the centre, and a factory used on another
// thread.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/rangestate/RangeState.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "evaluation/full/IFullProjection.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
constexpr double kDegree = lum::kRadiansPerDegree;

struct RangeFixture {
    // A Mercator map centred at 40 degrees east.
    RangeFixture() : map(MapTest::Record("Mercator", 2)) {
        map.fCenter = ProjectionCenter(0, 40 * kDegree, 0);
        map.Rebuild();
        rotation = std::make_shared<CoordinateRotation>(map.fCenter, ProjectionCenter(0, 0, 0));
    }
    RangeStateFactory Factory() const { return RangeStateFactory(*map.fBaseProjection, *map.fFullProjection, rotation); }
    Descriptor map;
    std::shared_ptr<const SphericalTransform> rotation;
};

TEST(RangeState, TheGridHasNTimesNCellsAndMapsCellsToPointsAndBack) {
    const RangeFixture f;
    const auto state = f.Factory().Create(40, std::make_shared<GlobalUserPathSpec>(), false, Rect2());
    EXPECT_EQ(state->GridSize(), 40u);
    std::vector<std::uint8_t> states;
    state->ComputeStates(states);
    EXPECT_EQ(states.size(), 1600u);
    EXPECT_GT(std::count_if(states.begin(), states.end(), [](std::uint8_t c) { return c != 0; }), 0);
    // The whole range is a compressed plane: cells about its middle map to points and back.
    for (const std::uint32_t cell : {14u, 17u, 20u, 24u}) {
        int column = -1, row = -1;
        state->CellOfPoint(state->PointOfCell(cell, 39 - cell), column, row);
        EXPECT_EQ(column, static_cast<int>(cell));
        EXPECT_EQ(row, static_cast<int>(39 - cell));
    }
}

TEST(RangeState, ACropWithANaNCornerIsNoCrop) {
    const RangeFixture f;
    const RangeStateFactory factory = f.Factory();
    std::vector<std::uint8_t> none, withNaN, cropped;
    factory.Create(30, nullptr, false, Rect2())->ComputeStates(none);
    factory.Create(30, nullptr, false, Rect2(-1, 1, std::nan(""), -1))->ComputeStates(withNaN);
    EXPECT_EQ(withNaN, none);
    // A crop well inside the map: every cell on the map.
    const auto inside = factory.Create(30, nullptr, false, Rect2(-0.5, 0.5, 0.5, -0.5));
    inside->ComputeStates(cropped);
    EXPECT_NE(cropped, none);
    const Vector2 corner = inside->PointOfCell(0, 0);
    EXPECT_NEAR(corner.x, -0.5, 0.05);
    EXPECT_NEAR(corner.y, 0.5, 0.05);
    // A point beyond the crop falls outside the grid: cell 0 each way.
    int column = -1, row = -1;
    inside->CellOfPoint(Vector2(3, -0.2), column, row);
    EXPECT_EQ(column, 0);
    EXPECT_GT(row, 0);
}

TEST(RangeState, ABoundaryGivenAboutTheCentreIsRotatedFirst) {
    const RangeFixture f;
    const RangeStateFactory factory = f.Factory();
    // A cap of 20 degrees about (0, 0): as it stands it lies 40 degrees west of the centre; rotated,
    // about the centre itself.
    const auto cap = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0), 20);
    const Vector2 centre = f.map.fFullProjection->Forward(Spherical(0, 40 * kDegree, 0));
    const Vector2 west = f.map.fFullProjection->Forward(Spherical(0, 0, 0));
    const auto codeAt = [](const IRangeState& state, Vector2 p) {
        std::vector<std::uint8_t> states;
        state.ComputeStates(states);
        int column = 0, row = 0;
        state.CellOfPoint(p, column, row);
        return states[static_cast<std::size_t>(row) * state.GridSize() + static_cast<std::size_t>(column)];
    };
    const auto asItStands = factory.Create(60, cap, false, Rect2());
    const auto rotated = factory.Create(60, cap, true, Rect2());
    EXPECT_NE(codeAt(*asItStands, west), codeAt(*asItStands, centre));
    EXPECT_EQ(codeAt(*rotated, centre), codeAt(*asItStands, west));
    EXPECT_NE(codeAt(*rotated, west), codeAt(*rotated, centre));
}

TEST(RangeState, AFactoryCreatesOnAnotherThread) {
    const RangeFixture f;
    const RangeStateFactory factory = f.Factory();
    std::vector<std::uint8_t> here, there;
    factory.Create(25, nullptr, false, Rect2())->ComputeStates(here);
    std::thread worker([&] { factory.Create(25, nullptr, false, Rect2())->ComputeStates(there); });
    worker.join();
    EXPECT_EQ(here.size(), 625u);
    EXPECT_EQ(here, there);
}

}  // namespace
