#pragma once
// DBSegmentPageItem (type name "DBSegmentPageItem"): one segment of a vector map database shown
// on a plate carree page, where latitude phi and longitude lambda (degrees) lie at
// x = (lambda + 180) * 1000, y = (90 - phi) * 1000.
//
// Each point is the 24-byte record the databases store: a PackedSpherical in its first 8 bytes
// (little-endian), 16 more bytes carried unchanged. Derived after every read: the south-west and
// north-east corners, one bit per whole degree of longitude the segment passes through (bit k for
// longitudes k - 180 to k - 179; the walk from point to point always goes east, so a step west,
// or one that stays in its degree, marks the bins the long way round), and whether the segment
// is closed (first and last packed points equal).
//
// Stored form: version 0x3000000, the style path (version 0x3000000 and its text), the point
// count (uint32), then count x 24 raw bytes without type tags.

#include "document/pageitems/LumPageItem.h"

#include "mapdata/styles/Path.h"
#include "numerics/geometry/Spherical.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

class DBSegmentPageItem : public LumPageItem {
public:
    static constexpr const char* kTypeName = "DBSegmentPageItem";
    using PointRecord = std::array<std::uint8_t, 24>;

    const Path& GetPath() const noexcept { return fPath; }
    const std::vector<PointRecord>& GetPoints() const noexcept { return fPoints; }
    // Radians; NaN until the first read, (0, 0, 0) after reading no points.
    const Spherical& SouthWest() const noexcept { return fSouthWest; }
    const Spherical& NorthEast() const noexcept { return fNorthEast; }
    const std::bitset<360>& LongitudeBins() const noexcept { return fLongitudeBins; }
    bool IsClosed() const noexcept { return fClosed; }

    void Write(PersistOStream& stream) override;
    // Replaces path and points, then rebuilds the derived data. Points whose packed word is one
    // of the codes 1 to 7 (no position) take no part in the corners and the bins.
    void Read(PersistIStream& stream) override;

    // (0, 0)-(1e-6, 1e-6) without points; else the page rectangle of the corners, each axis in
    // increasing order and never empty (a degenerate axis grows by 1e-6).
    Rect2 Bounds() override;
    Rect2 DrawRect() override { return Bounds(); }
    // Inside Bounds and the longitude bin of the point set; false before the first read.
    bool HitTest(Vector2 point) override;
    void Translate(Vector2) override {}
    void Draw(const DrawContext&) override {}
    void RenderImage(LayerSink&) override {}
    UTF8String Description(Vector2, const GraphicsMatrix&) override { return UTF8String(kTypeName); }
    bool GetResolution(double&) override { return false; }

    // The packed point of a record.
    static std::uint64_t PackedWord(const PointRecord& record) noexcept;

private:
    void RebuildDerived();

    Path fPath;
    std::vector<PointRecord> fPoints;
    Spherical fSouthWest;
    Spherical fNorthEast;
    std::bitset<360> fLongitudeBins;
    bool fClosed = false;
};
