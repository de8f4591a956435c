// General reprojection databases in the raster layer: the placement numbers of a worked example,
// and synthetic databases (a reference map on the Tokyo datum with an image of distinct pixels
// under it, placed exactly or off its corner) drawn into a WGS 84 map, every interior pixel
// checked against the database pixel its point falls in. (Unshifted, most pixels differ: the
// tall Mercator spends most of its rows near the poles, where the shift moves longitudes far.)

#include "RasterLayerTestSupport.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "map/raster/GeneralReprojectionSource.h"
#include "map/raster/RasterDatabaseLayer.h"
#include "map/settings/MapAttributes.h"

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"
#include "tiles/archive/PixelArchive.h"

#include "framework/tests/support/rasterreprojection/ArchiveDatabase.h"

#include "TestRoot.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/datumshift/DatumShift.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/UnitVector.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace RasterLayerTest;

TEST(GeneralReprojectionPlacement, AWorkedExampleGivesEachNumber) {
    Render::GeneralPlacementInput in;
    in.w = 800;
    in.h = 400;
    in.resolution = 2;  // pixels per point
    in.imageBounds = Rect2(10.25, 20.75, 410.25, 220.75);
    in.mapBounds = Rect2(0, 0, 200, 100);
    in.nominalScale = 1e-7;
    in.semiMajorAxis = 6371000;
    in.extentFirst = Vector2(-200, 100);
    in.extentSecond = Vector2(200, -100);
    in.imageOrigin = Vector2(-0.5, 0.25);
    const Render::GeneralPlacement p = Render::PlaceGeneralDatabase(in);
    // v = 800 / (400 x 2): one database pixel per map pixel.
    EXPECT_DOUBLE_EQ(p.v, 1);
    // The map's pixels per degree at 1:10,000,000 on a 6,371 km globe at 144 pixels an inch,
    // times the degrees of a radian.
    const double pixelsPerDegree = 2 * 72 / 25.4 * 1e-7 * 2 * lum::kPi * 6371000 * 1000 / 360;
    EXPECT_NEAR(p.s, pixelsPerDegree * 180 / lum::kPi, 1e-9 * p.s);
    // k = 1 x 400 / 200 database pixels per point.
    EXPECT_DOUBLE_EQ(p.k, 2);
    EXPECT_DOUBLE_EQ(p.o.x, -0.5 * p.s);
    EXPECT_DOUBLE_EQ(p.o.y, 0.25 * p.s);
    // B x 2 = (20.5, 41.5, 820.5, 441.5): halves to even, the far sides by the rounded sizes.
    EXPECT_EQ(p.imageRect.x0, 20);
    EXPECT_EQ(p.imageRect.y0, 42);
    EXPECT_EQ(p.imageRect.x1, 820);
    EXPECT_EQ(p.imageRect.y1, 442);
    EXPECT_EQ(p.mapRect.x1, 400);
    EXPECT_EQ(p.mapRect.y1, 200);
    EXPECT_DOUBLE_EQ(p.tx, 20 - (0 - p.o.x));
    EXPECT_DOUBLE_EQ(p.ty, (0 + p.o.y) - 42);
    EXPECT_EQ(p.u, GraphicsMatrix(p.s, 0, 0, p.s, p.tx, p.ty));
    EXPECT_EQ(p.extentFirst, Vector2(p.tx, p.ty));
    EXPECT_EQ(p.extentSecond, Vector2(p.tx + 800, p.ty - 400));
    // A database larger than the map's extent keeps its own size.
    in.w = 1000;
    in.imageBounds.x1 = in.imageBounds.x0 + 500;
    const Render::GeneralPlacement q = Render::PlaceGeneralDatabase(in);
    EXPECT_EQ(q.extentSecond, Vector2(q.tx + 1000, q.ty - 400));
}

TEST(GeneralReprojectionPlacement, RoundingToPixelsKeepsTheRoundedSize) {
    const struct {
        Rect2 in, out;
    } rows[] = {
        {{0.5, 1.5, 10.5, 3.5}, {0, 2, 10, 4}},
        {{2.5, -0.5, 3.4, 0.4}, {2, -0, 3, 1}},
        {{-1.5, 7.49, 2.6, 9.51}, {-2, 7, 2, 9}},
    };
    for (const auto& row : rows) {
        const Rect2 r = Render::RoundRectToPixels(row.in);
        EXPECT_EQ(r.x0, row.out.x0);
        EXPECT_EQ(r.y0, row.out.y0);
        EXPECT_EQ(r.x1, row.out.x1);
        EXPECT_EQ(r.y1, row.out.y1);
    }
}

std::uint32_t Distinct(std::uint32_t x, std::uint32_t y) {
    return (x & 0xff) | (y & 0xff) << 8 | ((x >> 8) | (y >> 8) << 4) << 16 | 0xffu << 24;
}

void WriteDistinctArchive(const std::string& path, std::uint32_t width, std::uint32_t height) {
    PixelArchiveWriter writer(File::Open(UTF8String(path), File::kCreate), 8, 4, width, height, 256, 256);
    for (std::uint32_t row = 0; row < writer.TilesHigh(); ++row)
        for (std::uint32_t column = 0; column < writer.TilesWide(); ++column) {
            const PixelArchive::Dimensions d = writer.TileDimensions(column, row);
            std::vector<std::uint8_t> tile;
            for (std::uint32_t y = d.fY0; y < d.fY1; ++y)
                for (std::uint32_t x = d.fX0; x < d.fX1; ++x) {
                    const std::uint32_t p = Distinct(x, y);
                    for (int k = 0; k < 4; ++k) tile.push_back(static_cast<std::uint8_t>(p >> (8 * k)));
                }
            writer.WriteRows(tile.data(), static_cast<std::uint32_t>(tile.size()), column, row);
        }
    writer.Close();
}

// Installs the two hooks a general reprojection database is read through, for one file, and
// takes them away again.
class InstalledDatabase {
public:
    InstalledDatabase(const std::string& path, GeneralReprojectionSource::SavedDocument document) {
        const UTF8String name(path);
        GeneralReprojectionDatabases::SetOpener([name](const UTF8String& candidate) -> std::unique_ptr<IGeneralReprojectionDatabase> {
            if (candidate.s != name.s) return nullptr;
            return std::make_unique<ArchiveDatabase>(candidate);
        });
        fPrevious = GeneralReprojectionSource::SetLoader([document](const UTF8String&) { return document; });
    }
    ~InstalledDatabase() {
        GeneralReprojectionDatabases::SetOpener(nullptr);
        GeneralReprojectionSource::SetLoader(fPrevious);
    }

private:
    GeneralReprojectionSource::Loader fPrevious;
};

struct Placement {
    const char* label;
    double v;                 // database pixels per reference-map pixel
    double offsetX, offsetY;  // the image's corner from the map's on the page, points
    std::uint32_t trim;       // reference-map pixels the image is short of the map's extent
};

TEST(GeneralReprojectionLayer, EveryInteriorPixelShowsTheDatabasePixelItsPointFallsIn) {
    TestRoot root;
    const auto tokyo = std::make_shared<const Datum>(Datum::FromName(UTF8String("Tokyo Datum::Region Molodensky")));
    // The reference map: plate carree on the Tokyo datum, 4 pixels a degree, 1 pixel a point.
    const auto reference = std::make_shared<const MapPageItemChurnDescriptor::Class>(MapTest::Built("plate carr\u00e9e", 4, 1, tokyo));
    const double extentWide = reference->fExtentMax.x - reference->fExtentMin.x;
    const double extentHigh = reference->fExtentMin.y - reference->fExtentMax.y;
    auto map = MapTest::Built("Mercator", 1.5, 1, MapTest::WGS84());
    map.fRenderQuality = 0;
    // Each interior pixel's point on the reference map's plane, shifted to the Tokyo datum: taken
    // once for every placement and drawing (NaN: not an interior pixel).
    std::vector<Vector2> planes(std::size_t{map.fRangeWidth} * map.fRangeHeight, Vector2(NAN, NAN));
    {
        const DatumShift toSource(*MapTest::WGS84(), *tokyo);
        const GraphicsMatrix toPlane = !map.fMatrix;
        for (std::uint32_t y = 0; y < map.fRangeHeight; ++y)
            for (std::uint32_t x = 0; x < map.fRangeWidth; ++x)
                if (map.fRangeMap->Coverage(x, y) == 1)
                    planes[std::size_t{y} * map.fRangeWidth + x] =
                        reference->fFullProjection->Forward(toSource.Apply(map.fFullProjection->Inverse(Vector2(x, y) * toPlane)));
    }

    for (const Placement& placement : {Placement{"exactly under the map", 1, 0, 0, 0},
                                       Placement{"off the corner, twice as fine", 2, 7.5, 5.25, 30}}) {
        SCOPED_TRACE(placement.label);
        const std::string path = root.Temp() + "/world.grd";
        const auto w = static_cast<std::uint32_t>(placement.v * (extentWide - placement.trim));
        const auto h = static_cast<std::uint32_t>(placement.v * (extentHigh - placement.trim));
        WriteDistinctArchive(path, w, h);
        GeneralReprojectionSource::SavedDocument document;
        document.referenceMap = std::make_shared<const MapSettings::OverRecord>(reference);
        document.mapBounds = Rect2(30, 40, 30 + extentWide, 40 + extentHigh);
        document.imageBounds = Rect2(30 + placement.offsetX, 40 + placement.offsetY, 30 + placement.offsetX + w / placement.v,
                                     40 + placement.offsetY + h / placement.v);
        const InstalledDatabase installed(path, document);

        // Where the database's pixels are, worked out here: s pixels a radian of the reference
        // map's globe, pixel 0 of the map's corner at its image origin, the image's corner the
        // rounded page offset (in database pixels) from it.
        const double s = placement.v * reference->fScale * lum::kDegreesPerRadian;
        const double k = placement.v;  // database pixels per point at 1 map pixel a point
        const double dx = std::nearbyint((30 + placement.offsetX) * k) - std::nearbyint(30 * k);
        const double dy = std::nearbyint((40 + placement.offsetY) * k) - std::nearbyint(40 * k);
        const double tx = s * reference->fImageOrigin.x + dx, ty = s * reference->fImageOrigin.y - dy;

        for (const bool shifted : {true, false}) {
            auto drawn = map;
            // No datum assigned: the reference map's (Tokyo) is shifted to WGS 84. Assigning the
            // map's own datum draws the pixels unshifted, which must be seen.
            drawn.fDatabases = {Record(path, DatabaseAttr::kRasterDatabase, true, shifted ? nullptr : MapTest::WGS84())};
            RecordingSetter setter;
            const auto transformBefore = map.fFullProjection->GetPreTransform();
            Render::RenderRasterDatabases(0, drawn, setter);
            // The shift went onto a projection of its own: the map's is as it was.
            EXPECT_EQ(map.fFullProjection->GetPreTransform(), transformBefore);
            const auto pixels = Pixels(setter.Image());
            std::size_t compared = 0, differ = 0;
            for (std::uint32_t y = 0; y < map.fRangeHeight; ++y)
                for (std::uint32_t x = 0; x < map.fRangeWidth; ++x) {
                    if (map.fRangeMap->Coverage(x, y) != 1) continue;
                    const Vector2 plane = planes[std::size_t{y} * map.fRangeWidth + x];
                    const double px = s * plane.x - tx, py = ty - s * plane.y;
                    // Away from the image's edges and from ties between two pixels.
                    if (!(px > 1 && py > 1 && px < w - 2 && py < h - 2)) continue;
                    if (std::fabs(px - std::floor(px) - 0.5) < 0.01 || std::fabs(py - std::floor(py) - 0.5) < 0.01) continue;
                    const std::uint32_t want = Distinct(static_cast<std::uint32_t>(std::lround(px)), static_cast<std::uint32_t>(std::lround(py)));
                    const std::uint8_t* got = pixels.data() + (std::size_t{y} * map.fRangeWidth + x) * 4;
                    const std::uint32_t have = got[0] | got[1] << 8 | got[2] << 16 | std::uint32_t{got[3]} << 24;
                    ++compared;
                    differ += have != want;
                }
            std::printf("%s, %s: %zu of %zu interior pixels differ\n", placement.label, shifted ? "shifted" : "unshifted", differ, compared);
            EXPECT_GT(compared, std::size_t{map.fRangeWidth} * map.fRangeHeight / 3);
            if (shifted)
                EXPECT_LE(differ * 1000, compared);
            else
                EXPECT_GT(differ * 50, compared);
        }
    }
}

// A general reprojection database whose reference map is a disk of 40 degrees: about its
// projection centre when the boundary moves with the centre, about (0, 0) when it is fixed to the
// graticule. Drawn into world maps whose own centres differ, the database lands on the same disk
// of the globe in each. At proof quality the source's boundary bounds what is drawn: nothing
// outside the disk, everything inside it. At draft quality (point sampling, which reads no source
// boundary) every pixel inside the disk is the database pixel its point falls in.

double DegreesApart(const Spherical& a, const Spherical& b) {
    const Vector3 u = UnitVectorOf(a), v = UnitVectorOf(b);
    const double dot = u.x * v.x + u.y * v.y + u.z * v.z;
    return std::acos(std::clamp(dot, -1.0, 1.0)) * lum::kDegreesPerRadian;
}

struct DiskCase {
    const char* label;
    MapParameters::BoundaryPolicy policy;
    double centreLatitude, centreLongitude;  // the reference map's centre, degrees
    double diskLatitude, diskLongitude;      // where the database's disk must land, degrees
};

TEST(GeneralReprojectionLayer, ABoundaryThatMovesWithTheCentreFollowsTheReferenceMapsCentre) {
    TestRoot root;
    constexpr double kRadius = 40;
    const auto disk = std::make_shared<const SmallCircleUserPathSpec>(SphericalDegrees(0, 0), kRadius);
    const DiskCase cases[] = {
        {"moves with a centre in the north-east", MapParameters::kMovesWithCenter, 30, 60, 30, 60},
        {"moves with a centre in the south-west", MapParameters::kMovesWithCenter, -20, -100, -20, -100},
        {"fixed to the graticule", MapParameters::kRelativeToGraticule, 30, 60, 0, 0},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The reference map: azimuthal equidistant about the chosen centre, 4 pixels a degree.
        auto referenceRecord = MapTest::Record("azimuthal equidistant", 4, 1, nullptr, disk);
        referenceRecord.fCenter = ProjectionCenter::FromDegrees(c.centreLatitude, c.centreLongitude, 0);
        referenceRecord.fBoundaryPolicy = c.policy;
        referenceRecord.Rebuild();
        const auto reference = std::make_shared<const MapPageItemChurnDescriptor::Class>(referenceRecord);
        const double extentWide = reference->fExtentMax.x - reference->fExtentMin.x;
        const double extentHigh = reference->fExtentMin.y - reference->fExtentMax.y;
        // The reference map is about its disk (80 degrees across at 4 pixels a degree, more for
        // the disk about (0, 0) seen from afar), not the whole plane.
        ASSERT_LT(extentWide, 2 * kRadius * 4 * 1.1);

        const std::string path = root.Temp() + "/disk.grd";
        const auto w = static_cast<std::uint32_t>(extentWide), h = static_cast<std::uint32_t>(extentHigh);
        WriteDistinctArchive(path, w, h);
        GeneralReprojectionSource::SavedDocument document;
        document.referenceMap = std::make_shared<const MapSettings::OverRecord>(reference);
        document.mapBounds = Rect2(0, 0, extentWide, extentHigh);
        document.imageBounds = Rect2(0, 0, w, h);
        const InstalledDatabase installed(path, document);
        const double s = reference->fScale * lum::kDegreesPerRadian;
        const Spherical diskCentre = SphericalDegrees::ToSpherical(SphericalDegrees(c.diskLatitude, c.diskLongitude));

        for (const double mapLongitude : {0.0, 100.0})
            for (const std::uint16_t quality : {0, 1}) {
                SCOPED_TRACE("world map centred on longitude " + std::to_string(mapLongitude) + ", quality " + std::to_string(quality));
                auto map = MapTest::Record("plate carr\u00e9e", 1.5, 1);
                map.fCenter = ProjectionCenter::FromDegrees(0, mapLongitude, 0);
                map.fRenderQuality = quality;
                map.fDatabases = {Record(path, DatabaseAttr::kRasterDatabase)};
                map.Rebuild();
                // The world map is about its own centre.
                ASSERT_NEAR(map.fFullProjection->Forward(SphericalDegrees::ToSpherical(SphericalDegrees(0, mapLongitude))).x, 0, 1e-9);
                RecordingSetter setter;
                Render::RenderRasterDatabases(0, map, setter);
                const auto pixels = Pixels(setter.Image());
                const GraphicsMatrix toPlane = !map.fMatrix;
                std::size_t inside = 0, outside = 0, blankInside = 0, drawnOutside = 0, otherPixel = 0;
                for (std::uint32_t y = 0; y < map.fRangeHeight; ++y)
                    for (std::uint32_t x = 0; x < map.fRangeWidth; ++x) {
                        if (map.fRangeMap->Coverage(x, y) != 1) continue;
                        const Spherical point = map.fFullProjection->Inverse(Vector2(x, y) * toPlane);
                        const double apart = DegreesApart(point, diskCentre);
                        const std::uint8_t* got = pixels.data() + (std::size_t{y} * map.fRangeWidth + x) * 4;
                        if (apart > kRadius + 1) {
                            ++outside;
                            drawnOutside += got[3] != 0;
                            continue;
                        }
                        if (apart > kRadius - 1) continue;  // the rim, a pixel or so either way
                        ++inside;
                        if (quality != 0) {
                            blankInside += got[3] != 0xff;
                            continue;
                        }
                        const Vector2 plane = reference->fFullProjection->Forward(point);
                        const double px = s * (plane.x - reference->fImageOrigin.x), py = s * (reference->fImageOrigin.y - plane.y);
                        if (std::fabs(px - std::floor(px) - 0.5) < 0.01 || std::fabs(py - std::floor(py) - 0.5) < 0.01) continue;
                        const std::uint32_t want =
                            Distinct(static_cast<std::uint32_t>(std::lround(px)), static_cast<std::uint32_t>(std::lround(py)));
                        const std::uint32_t have = got[0] | got[1] << 8 | got[2] << 16 | std::uint32_t{got[3]} << 24;
                        otherPixel += have != want;
                    }
                std::printf("%s, map at %g E, quality %d: %zu inside (%zu not opaque, %zu another pixel), %zu outside (%zu drawn)\n",
                            c.label, mapLongitude, quality, inside, blankInside, otherPixel, outside, drawnOutside);
                // The disk holds about a twelfth of the world map's pixels.
                EXPECT_GT(inside, std::size_t{map.fRangeWidth} * map.fRangeHeight / 20);
                EXPECT_GT(outside, std::size_t{map.fRangeWidth} * map.fRangeHeight / 2);
                EXPECT_EQ(blankInside, 0u);
                EXPECT_LE(otherPixel * 1000, inside);
                if (quality != 0) { EXPECT_EQ(drawnOutside, 0u); }
            }
    }
}

}  // namespace
