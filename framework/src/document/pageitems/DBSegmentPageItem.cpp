/*
 * Holds a map segment's point records as raw bytes and answers extent and hit tests from data
 * derived once per read. Read fills the path and points, then RebuildDerived walks the records to
 * set the corners, the longitude bins and the closed flag. Bounds turns the corners into page
 * units, and HitTest narrows that rectangle by the bins. Code that changes the points must rebuild
 * afterwards, or these answers describe the old ones.
 */
#include "document/pageitems/DBSegmentPageItem.h"

#include "document/model/ModelObjectFactory.h"

#include "mapdata/segments/PackedSpherical.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/angles/Angle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const ModelObjectRegistration<DBSegmentPageItem> kRegistration(DBSegmentPageItem::kTypeName);

constexpr double kPointsPerDegree = 1000;
constexpr double kMinimumExtent = 1e-6;

// The whole degree bin of a longitude in radians within [-pi, pi]: the whole part of its
// degrees + 180; the east edge (180 degrees) shares the first bin with the west edge.
std::size_t LongitudeBin(double longitude) {
    // The modulo folds 360 back to 0: 179.5 degrees gives bin 359, while 180 and -180 both give
    // bin 0. A negative whole part would have no defined conversion to the unsigned type, hence
    // the required range.
    return static_cast<std::size_t>(std::trunc(Angle::RadiansToDegrees(longitude) + 180)) % 360;
}

// The point of a record with its longitude wrapped into [-pi, pi]; false for a code word.
bool Unpacked(const DBSegmentPageItem::PointRecord& record, Spherical& point) {
    const Spherical unpacked = PackedSpherical::Unpack(PackedSpherical(DBSegmentPageItem::PackedWord(record)));
    // Only a NaN differs from itself. `point` stays untouched in this case.
    if (unpacked.latitude != unpacked.latitude || unpacked.longitude != unpacked.longitude) return false;
    point = Spherical::FromVector2({unpacked.latitude, unpacked.longitude});
    return true;
}

double PageX(double longitude) { return (Angle::RadiansToDegrees(longitude) + 180) * kPointsPerDegree; }
double PageY(double latitude) { return (90 - Angle::RadiansToDegrees(latitude)) * kPointsPerDegree; }

}  // namespace

std::uint64_t DBSegmentPageItem::PackedWord(const PointRecord& record) noexcept {
    std::uint64_t word = 0;
    // Starts at the highest byte, so the result does not depend on the machine's byte order: 0x34,
    // 0x12 and six zeros give 0x1234.
    for (int i = 7; i >= 0; --i) word = (word << 8) | record[static_cast<std::size_t>(i)];
    return word;
}

void DBSegmentPageItem::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    fPath.Write(stream);
    stream.WriteUInt32(static_cast<std::uint32_t>(fPoints.size()));
    if (!fPoints.empty()) stream.WriteBytes(fPoints.data(), fPoints.size() * sizeof(PointRecord));
}

void DBSegmentPageItem::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    Path path;
    path.Read(stream);
    std::uint32_t count = 0;
    stream.ReadUInt32(count);
    // A count the stream cannot hold ends the read before anything is allocated.
    if (std::uint64_t{count} * sizeof(PointRecord) > stream.BytesAvailable()) stream.RaiseReadPastEnd();
    std::vector<PointRecord> points(count);
    if (count > 0) stream.ReadBytes(points.data(), points.size() * sizeof(PointRecord));
    fPath = path;
    fPoints = std::move(points);
    RebuildDerived();
}

void DBSegmentPageItem::RebuildDerived() {
    fLongitudeBins.reset();
    fClosed = true;
    fSouthWest = fNorthEast = Spherical(0, 0, 0);
    if (fPoints.empty()) return;
    // The raw words are compared, code words included, and the other 16 bytes are ignored; a
    // single point counts as closed.
    fClosed = PackedWord(fPoints.front()) == PackedWord(fPoints.back());
    bool started = false;
    std::size_t from = 0;
    for (const PointRecord& record : fPoints) {
        Spherical point;
        if (!Unpacked(record, point)) continue;
        const std::size_t to = LongitudeBin(point.longitude);
        if (!started) {
            started = true;
            fLongitudeBins.set(to);
            fSouthWest = fNorthEast = point;
        } else {
            // From bin 358 to bin 2 the second branch marks 358, 359, 0, 1 and 2; equal bins mark
            // all 360.
            if (from < to) {
                for (std::size_t k = from; k <= to; ++k) fLongitudeBins.set(k);
            } else {
                for (std::size_t k = from; k < 360; ++k) fLongitudeBins.set(k);
                for (std::size_t k = 0; k <= to; ++k) fLongitudeBins.set(k);
            }
            // The corners are plain minima and maxima and do not follow the eastward walk: a step
            // from 179.5 to -179.5 degrees gives a rectangle 359 degrees wide but sets only bins
            // 359 and 0, which lets HitTest turn away the points between.
            fSouthWest.latitude = std::min(fSouthWest.latitude, point.latitude);
            fSouthWest.longitude = std::min(fSouthWest.longitude, point.longitude);
            fNorthEast.latitude = std::max(fNorthEast.latitude, point.latitude);
            fNorthEast.longitude = std::max(fNorthEast.longitude, point.longitude);
        }
        from = to;
    }
}

Rect2 DBSegmentPageItem::Bounds() {
    if (fPoints.empty()) return {0, 0, kMinimumExtent, kMinimumExtent};
    double x0 = PageX(fSouthWest.longitude), x1 = PageX(fNorthEast.longitude);
    double y0 = PageY(fNorthEast.latitude), y1 = PageY(fSouthWest.latitude);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (x0 == x1) x1 += kMinimumExtent;
    if (y0 == y1) y1 += kMinimumExtent;
    return {x0, y0, x1, y1};
}

bool DBSegmentPageItem::HitTest(Vector2 point) {
    if (!RectContains(Bounds(), point)) return false;
    // Bounds can reach 1e-6 past the page's east edge, so the clamp keeps the longitude within the
    // range LongitudeBin needs.
    const double longitude = std::clamp(point.x / kPointsPerDegree - 180, -180.0, 180.0);
    const double latitude = std::clamp(-(point.y / kPointsPerDegree - 90), -90.0, 90.0);
    const Spherical where = Spherical::FromVector2({Angle::DegreesToRadians(latitude), Angle::DegreesToRadians(longitude)});
    return fLongitudeBins.test(LongitudeBin(where.longitude));
}
