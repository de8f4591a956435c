#pragma once
// A range map over a stand-in projection, with its construction steps and its final codes in the
// test's hands. Its frame is the identity: pixel (c, r) of a w x h grid covers the unit square of
// the projection plane from (c, h - r - 1) to (c + 1, h - r), centred on (c + 0.5, h - r - 0.5).
// The stand-in inverse gives latitude y and longitude x, the forward back, shifted by `offset`.

#include "reprojection/rangemap/RangeMap.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace RangeMapTest {

class StubContext final : public IRangeMap::Context {
public:
    StubContext() noexcept : Context(nullptr, nullptr) {}
    IRangeMap::SharedProjection BaseProjection() const override { return nullptr; }
    IRangeMap::SharedProjection BoundedProjection() const override { return nullptr; }
};

class StubRangeMap final : public IRangeMap::RangeMap {
public:
    StubRangeMap(std::uint32_t width, std::uint32_t height, IRangeMap::SharedUserPath userPath = nullptr)
        : RangeMap(std::move(userPath)) {
        fWidth = width;
        fHeight = height;
        SetFrame(GraphicsMatrix(), Vector2(0, height));
    }

    // The final codes, one string a row, '0' to '3'.
    void SetCodes(const std::vector<std::string>& rows) {
        auto map = std::make_shared<PixelMap<2>>(fWidth, fHeight);
        for (std::uint32_t r = 0; r < fHeight; ++r)
            for (std::uint32_t c = 0; c < fWidth; ++c) map->SetPixel(rows[r][c] - '0', c, r);
        SetFinal(map);
    }
    // A work map from rows of nibble digits ('0' to '7').
    IRangeMap::SharedWorkMap WorkMapOf(const std::vector<std::string>& rows) const {
        auto map = NewWorkMap();
        for (std::uint32_t r = 0; r < fHeight; ++r)
            for (std::uint32_t c = 0; c < fWidth; ++c) map->SetPixel(rows[r][c] - '0', c, r);
        return map;
    }
    static std::vector<std::string> Rows(const IRangeMap::WorkMap& map) {
        std::vector<std::string> rows(map.Height(), std::string(map.Width(), ' '));
        for (std::uint32_t r = 0; r < map.Height(); ++r)
            for (std::uint32_t c = 0; c < map.Width(); ++c) rows[r][c] = static_cast<char>('0' + map.GetPixel(c, r));
        return rows;
    }

    std::function<Spherical(Vector2)> inverse = [](Vector2 q) { return Spherical(q.y, q.x, 0); };
    Vector2 offset{0, 0};
    bool forwardDefined = true;

    Spherical Inverse(Vector2 plane, bool) const override { return inverse(plane); }
    Vector2 Forward(const Spherical& s, bool) const override { return Vector2(s.longitude, s.latitude) + offset; }
    bool IsForwardDefined(const Spherical&, bool) const override { return forwardDefined; }
    Spherical Inverse(IRangeMap::Context&, Vector2 plane, bool bounded) const override { return Inverse(plane, bounded); }
    Vector2 Forward(IRangeMap::Context&, const Spherical& s, bool bounded) const override { return Forward(s, bounded); }
    Vector2 PlaneToPixel(Vector2 plane) const override { return plane * Matrix(1, false); }
    Vector2 PixelToPlane(Vector2 pixel) const override { return pixel * Matrix(1, true); }
    double PixelWidth() const override { return 1; }
    double PixelHeight() const override { return -1; }
    void GetInsets(int& top, int& left, int& bottom, int& right) const override { top = left = bottom = right = 0; }
    IRangeMap::SharedContext NewContext(const IRangeMap::SharedProjection&) const override {
        return std::make_shared<StubContext>();
    }
    IRangeMap::SharedContext NewContext() const override { return std::make_shared<StubContext>(); }

    using RangeMap::ClassifyAndFill;
    using RangeMap::CollectMidpoints;
    using RangeMap::ComputeBoundaryBoxes;
    using RangeMap::CopyCode;
    using RangeMap::MarkPixels;
    using RangeMap::NewWorkMap;
    using RangeMap::ResetInterior;
    using RangeMap::SetFrame;
    using RangeMap::ThinBoundary;
    using RangeMap::ToTeriorMap;
    using RangeMap::TraceUserPath;
};

}  // namespace RangeMapTest
