// An interior cell's point by rows is the destination's Inverse of the cell's plane point, bit for
// bit, whatever order the cells are asked in and whatever the grid's matrix: a row kept from an
// earlier cell is reused only for the very same plane y (a stale row, or one kept across a y
// that differs in its last bit or its zero's sign, would move pixels), and a map that does not
// invert by rows, or a full projection turned away from its class's rows, is asked point by point.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/parts/InteriorRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace ReprojectionTests;

bool Same(const Spherical& a, const Spherical& b) {
    return std::memcmp(&a.latitude, &b.latitude, sizeof(double)) == 0 && std::memcmp(&a.longitude, &b.longitude, sizeof(double)) == 0 &&
           std::memcmp(&a.height, &b.height, sizeof(double)) == 0;
}

TEST(InteriorRows, EveryCellIsTheInverseOfItsPlanePoint) {
    const struct {
        const char* name;
        std::shared_ptr<IFullProjection> projection;
        bool byRows;
    } maps[] = {
        {"Mollweide", Full("Mollweide"), true},
        {"Wagner VI", Full("Wagner VI"), true},
        {"Mollweide centred on 30 E", Centred("Mollweide", 0, 30), false},
        {"orthographic", Full("orthographic"), false},
    };
    // A grid of 64 x 48 cells over a box a little larger than Mollweide's ellipse (y from the top);
    // the same turned by a few degrees, whose every cell has a y of its own; one whose rows lie
    // across y = 0, where a product may give -0 or 0; and one so fine that neighbouring rows'
    // y differ in their last bits; and one whose top row is Mollweide's north pole's line, rows
    // the map leaves to Inverse (pointwise), where its pole row's width 0 would put every x at
    // the pole but only the pole's own x is on the map.
    const double s = 2.9 / 32;
    const GraphicsMatrix matrices[] = {
        GraphicsMatrix(s, 0, 0, -s, -2.9, 2.2),
        GraphicsMatrix(s * 0.998, s * 0.06, s * 0.06, -s * 0.998, -2.9, 2.2),
        GraphicsMatrix(s, 0, 0, -0.0, -2.9, 0.0),
        GraphicsMatrix(s, 0, 0, 1e-16, -2.9, 1.0),
        GraphicsMatrix(1e-16, 0, 0, -1e-16, -32e-16, std::sqrt(2.0)),
    };
    std::mt19937_64 random(96);
    for (const auto& map : maps) {
        EXPECT_EQ(map.projection->InvertsByRows(), map.byRows) << map.name;
        for (const GraphicsMatrix& m : matrices) {
            Reprojection::InteriorRows rows(*map.projection, m);
            // Row by row, then every cell again in a random order (rows revisited).
            std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
            for (std::uint32_t gy = 0; gy < 48; ++gy)
                for (std::uint32_t gx = 0; gx < 64; ++gx) cells.emplace_back(gx, gy);
            std::vector<std::pair<std::uint32_t, std::uint32_t>> shuffled = cells;
            std::shuffle(shuffled.begin(), shuffled.end(), random);
            cells.insert(cells.end(), shuffled.begin(), shuffled.end());
            std::uint32_t wrong = 0, valid = 0;
            for (const auto& [gx, gy] : cells) {
                const Spherical want = map.projection->Inverse(Vector2(gx, gy) * m);
                wrong += !Same(rows.Point(gx, gy), want);
                valid += Spherical::IsValid(want);
            }
            EXPECT_EQ(wrong, 0u) << map.name << " with matrix " << (&m - matrices);
            // (The orthographic disc is smaller than the box: its cells only need to agree.)
            if (map.byRows) { EXPECT_GT(valid, cells.size() / 4) << map.name << " with matrix " << (&m - matrices); }
        }
    }
}

}  // namespace
