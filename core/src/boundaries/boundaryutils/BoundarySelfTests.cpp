// The registered self-tests of boundaries: each case is written as boundary XML, saved to a file
// of the user data folder, read back and tested point by point.

#include "boundaries/boundaryutils/BoundarySelfTests.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/CoordinateRotation.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/angles/Angle.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/files/UserDataDirectory.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"

#include <array>
#include <cmath>
#include <string>

namespace BoundarySelfTests {

namespace {

using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;
const Moduli kUnitSphere(0, 1);

Spherical Radians(const SphericalDegrees& p) { return SphericalDegrees::ToSpherical(p); }
SphericalDegrees Degrees(const Spherical& p) { return {p.latitude * kDegreesPerRadian, p.longitude * kDegreesPerRadian, 0}; }

// The point `distance` degrees from `from` along `azimuth` degrees, on the unit sphere.
SphericalDegrees Toward(const SphericalDegrees& from, double distance, double azimuth) {
    return Degrees(Geodesics::Destination(Radians(from), distance * kRadiansPerDegree, azimuth * kRadiansPerDegree, kUnitSphere));
}

}  // namespace

std::shared_ptr<UserPath> WriteAndReadBack(const UTF8String& xml) {
    const auto file = File::CreateTempFile(File::UserDataDirectory(), "path", true);
    file->Write(xml.s.data(), xml.s.size());
    file->SetPointer(File::kSeekBegin, 0);
    std::string text(file->GetSize(), '\0');
    file->Read(text.data(), text.size());
    return XMLUserPathSpec::ReadBoundaryXML(UTF8String(std::move(text)));
}

void CheckPoint(const UserPath& path, const SphericalDegrees& point, bool expected, const UTF8String& xml) {
    if (path.Contains(Radians(point)) == expected) return;
    const UTF8String where = Formatting::Printf("(%.15f,%.15f)", point.latitude, point.longitude);
    throw Formatting::Exception(expected ? "Point ^1 was expected but not found inside the following boundary:\n^2\n"
                                         : "Point ^1 was not expected but was found inside the following boundary:\n^2\n",
                                where, xml);
}

std::vector<BoundarySegment> PolygonPath(const std::vector<SphericalDegrees>& vertices) {
    std::vector<BoundarySegment> path;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const SphericalDegrees& a = vertices[i];
        const SphericalDegrees& b = vertices[(i + 1) % vertices.size()];
        double distance, azimuth;
        Geodesics::Inverse(Radians(a), Radians(b), distance, azimuth, kUnitSphere);
        const SphericalDegrees middle = Degrees(Geodesics::Destination(Radians(a), distance / 2, azimuth, kUnitSphere));
        path.push_back({a, middle, b});
    }
    return path;
}

namespace {

// Reads the boundary back and checks every point of both lists.
void CheckBoundary(const UTF8String& xml, const std::vector<SphericalDegrees>& inside,
                   const std::vector<SphericalDegrees>& outside) {
    const auto path = WriteAndReadBack(xml);
    for (const SphericalDegrees& p : inside) CheckPoint(*path, p, true, xml);
    for (const SphericalDegrees& p : outside) CheckPoint(*path, p, false, xml);
}

// The same paths with another inside point.
UserPath WithInside(const UserPath& path, const SphericalDegrees& inside) {
    UserPath other(Radians(inside));
    for (const UserPath::SharedPath& p : path.GetPaths()) other.AddPath(p);
    return other;
}

// The parallel 10 N as two segments meeting at 0 and 180, seen from the north pole.
void TestExplicitBoundaryForDebugging() {
    const std::vector<std::vector<BoundarySegment>> paths = {{
        {{10, 0}, {10, 90}, {10, 180}},
        {{10, 180}, {10, -10}, {10, 0}},
    }};
    CheckBoundary(BoundaryXMLText({90, 0}, paths), {{90, 180}, {20, 0}}, {{0, 0}, {-90, 180}, {-20, 0}});
}

// Eight segments along one great circle; the point tested lies close to the boundary.
void TestIrregularBoundaryGeometries() {
    const double rows[8][6] = {
        {60.000000000000007, 119.999999999999972, 53.139953123516570, 159.639272237756131, 37.761243907035038, -176.565051177078004},
        {37.761243907035038, -176.565051177078004, 19.354596151650448, -161.700919508153788, 0.000000000000000, -150.000000000000028},
        {0.000000000000000, -150.000000000000028, -19.354596151650448, -138.299080491846240, -37.761243907035031, -123.434948822922038},
        {-37.761243907035031, -123.434948822922038, -53.139953123516570, -99.639272237756160, -60.000000000000007, -60.000000000000036},
        {-60.000000000000007, -60.000000000000036, -53.139953123516570, -20.360727762243879, -37.761243907035059, 3.434948822921994},
        {-37.761243907035059, 3.434948822921994, -19.354596151650462, 18.299080491846208, -0.000000000000013, 29.999999999999986},
        {-0.000000000000013, 29.999999999999986, 19.354596151650441, 41.700919508153767, 37.761243907035031, 56.565051177077962},
        {37.761243907035031, 56.565051177077962, 53.139953123516570, 80.360727762243840, 60.000000000000007, 119.999999999999972},
    };
    std::vector<BoundarySegment> path;
    for (const auto& r : rows) path.push_back({{r[0], r[1]}, {r[2], r[3]}, {r[4], r[5]}});
    const SphericalDegrees inside(-40.815097102584474, 8.552682338174419);
    const SphericalDegrees nearBoundary = Degrees({-0.6022090505714495, -2.0723326604910195, 0});
    // The great circle bounds a hemisphere: the inside point's antipode lies in the other one.
    const SphericalDegrees antipode(-inside.latitude, inside.longitude - 180);
    CheckBoundary(BoundaryXMLText(inside, {path}), {inside, Toward(inside, 10, 10)}, {nearBoundary, antipode});
}

// Regular polygons of 3 to 8 great-circle edges and circumradius 30, 60 and 90 degrees in several
// places and orientations. Points 4 degrees from the centre and 5 degrees inside the circumradius
// toward each vertex are inside, points 5 degrees beyond it outside. Reversed, with one of the
// outside points as inside point, the two sets change places; the answers do not depend on which
// point of a set serves as the inside point.
void TestRegularBoundaryGeometries() {
    const SphericalDegrees centres[] = {{0, 0}, {50, -120}, {-75, 160}};
    for (const SphericalDegrees& centre : centres) {
        for (const double turn : {0.0, 17.0}) {
            for (const double radius : {30.0, 60.0, 90.0}) {
                for (int n = 3; n <= 8; ++n) {
                    std::vector<SphericalDegrees> vertices, inside{Toward(centre, 4, turn + 180.0 / n)}, outside;
                    for (int k = 0; k < n; ++k) {
                        const double azimuth = turn + 360.0 * k / n;
                        vertices.push_back(Toward(centre, radius, azimuth));
                        inside.push_back(Toward(centre, radius - 5, azimuth));
                        outside.push_back(Toward(centre, radius + 5, azimuth));
                    }
                    const UTF8String xml = BoundaryXMLText(centre, {PolygonPath(vertices)});
                    const auto path = WriteAndReadBack(xml);
                    for (const SphericalDegrees& from : {centre, inside.front()}) {
                        const UserPath seen = WithInside(*path, from);
                        for (const SphericalDegrees& p : inside) CheckPoint(seen, p, true, xml);
                        for (const SphericalDegrees& p : outside) CheckPoint(seen, p, false, xml);
                    }

                    const std::vector<SphericalDegrees> reversed(vertices.rbegin(), vertices.rend());
                    const UTF8String reversedXML = BoundaryXMLText(outside.front(), {PolygonPath(reversed)});
                    const auto reversedPath = WriteAndReadBack(reversedXML);
                    for (const SphericalDegrees& from : {outside.front(), outside.back()}) {
                        const UserPath seen = WithInside(*reversedPath, from);
                        for (const SphericalDegrees& p : outside) CheckPoint(seen, p, true, reversedXML);
                        for (const SphericalDegrees& p : inside) CheckPoint(seen, p, false, reversedXML);
                        CheckPoint(seen, centre, false, reversedXML);
                    }
                }
            }
        }
    }
}

// Lines that pass exactly through vertices, and a line tangent to the boundary at a smooth vertex.
void TestTouchingBoundaryGeometries() {
    // A diamond with corners at (0, 0), (10, 10), (0, 20) and (-10, 10).
    const UTF8String fromCentre = BoundaryXMLText({0, 10}, {PolygonPath({{0, 0}, {10, 10}, {0, 20}, {-10, 10}})});
    // From the centre out through a corner (its arms lie on both sides of the line): outside.
    CheckBoundary(fromCentre, {{0, 1}, {0, 19}, {9, 10}}, {{0, -5}, {0, 25}, {15, 10}});
    // Seen from outside, so the inside is everything but the diamond.
    const UTF8String fromOutside = BoundaryXMLText({0, -10}, {PolygonPath({{0, 0}, {10, 10}, {0, 20}, {-10, 10}})});
    const auto outsideIn = WriteAndReadBack(fromOutside);
    CheckPoint(*outsideIn, {0, 5}, false, fromOutside);   // in through the corner at (0, 0)
    CheckPoint(*outsideIn, {0, 30}, true, fromOutside);   // in and out through two corners
    // Along the meridian past the corner, both arms on one side of the line: no crossing.
    const UserPath alongMeridian = WithInside(*outsideIn, {-10, 0});
    CheckPoint(alongMeridian, {10, 0}, true, fromOutside);
    CheckPoint(alongMeridian, {0, 10}, false, fromOutside);

    // The parallel 60 N as two arcs meeting smoothly at (60, 0) and (60, 180). The great circle
    // tangent to it at (60, 0) only touches it: two of its points see each other without a
    // crossing, while a line through the same vertex into the cap crosses once.
    const std::vector<std::vector<BoundarySegment>> parallel = {{
        {{60, 0}, {60, 90}, {60, 180}},
        {{60, 180}, {60, -90}, {60, 0}},
    }};
    const SphericalDegrees vertex(60, 0);
    const SphericalDegrees west = Toward(vertex, 15, -90), east = Toward(vertex, 15, 90);
    const UTF8String tangent = BoundaryXMLText(west, parallel);
    CheckBoundary(tangent, {east, {0, 0}}, {{90, 0}, {70, 0}});
    const SphericalDegrees below = Toward(vertex, 15, 180 - 20), within = Toward(vertex, 10, -20);
    CheckBoundary(BoundaryXMLText(below, parallel), {{0, 0}}, {within, {90, 0}});
}

// Cartesian and rotation round trips, and a rectangle given in a rotated frame.
void TestRotationsAndCartesianSphericalConversions() {
    for (double lat = -90; lat <= 90; lat += 15) {
        for (double lon = -180; lon < 180; lon += 30) {
            const Spherical p = Radians({lat, lon, 0});
            const Spherical q = ToSpherical(ToCartesian(p));
            UNIT_TEST_CHECK(std::fabs(q.latitude - p.latitude) < 1e-14);
            UNIT_TEST_CHECK(std::fabs(lat) == 90 || std::fabs(Angle::NormalizedRadians(q.longitude - p.longitude)) < 1e-14);
            for (const auto& angles : {std::array{0.3, 0.4, 0.7}, std::array{-2.0, 1.2, -0.5}, std::array{1.0, 0.0, 0.0}}) {
                const auto forward = CoordinateRotation::FromAngles(angles[0], angles[1], angles[2]);
                const auto inverse = InverseCoordinateRotation::FromAngles(angles[0], angles[1], angles[2]);
                const Spherical back = inverse.Apply(forward.Apply(p));
                const double gap = Geodesics::Distance(back, p, kUnitSphere);
                UNIT_TEST_CHECK(gap < 1e-13);
            }
        }
    }
    // A rotation between centres carries the second centre onto the first.
    const ProjectionCenter first(0.7, -1.1, 0.3), second(-0.2, 2.5, -0.4);
    const Spherical carried = CoordinateRotation(first, second).Apply({second.GetLatitude(), second.GetLongitude(), 0});
    UNIT_TEST_CHECK(Geodesics::Distance(carried, {first.GetLatitude(), first.GetLongitude(), 0}, kUnitSphere) < 1e-14);

    // The rectangle N 20, S -10, W -15, E 25 of a frame centred on (40, 60), written through the
    // rotation: frame points inside it land inside the boundary, points outside land outside.
    const auto toGeographic = std::make_shared<CoordinateRotation>(
        CoordinateRotation(ProjectionCenter(40 * kRadiansPerDegree, 60 * kRadiansPerDegree, 0), ProjectionCenter(0, 0, 0)));
    for (const bool complement : {false, true}) {
        const auto spec = XMLUserPathSpec::WriteBoundaryXML(20, -10, -15, 25, *toGeographic, complement);
        const UTF8String& xml = dynamic_cast<const XMLUserPathSpec&>(*spec).XML();
        const auto path = WriteAndReadBack(xml);
        const auto carry = [&](double lat, double lon) { return Degrees(toGeographic->Apply(Radians({lat, lon, 0}))); };
        for (const SphericalDegrees& p : {carry(0, 0), carry(19, 24), carry(-9, -14), carry(5, 20)})
            CheckPoint(*path, p, !complement, xml);
        for (const SphericalDegrees& p : {carry(21, 0), carry(0, 26), carry(-11, -16), carry(-60, 100)})
            CheckPoint(*path, p, complement, xml);
    }
}

// Vertices generated clockwise (azimuth rising) around an origin: seen from outside the sphere
// they turn clockwise about it, and the boundary they make holds the points near the origin.
void TestGenerateClockwisePointsAroundSphericalOrigin() {
    const SphericalDegrees origins[] = {{0, 0}, {35, 100}, {-80, -30}, {89, 45}};
    for (const SphericalDegrees& origin : origins) {
        for (const int n : {4, 7, 12}) {
            std::vector<SphericalDegrees> vertices;
            for (int k = 0; k < n; ++k) vertices.push_back(Toward(origin, 20, 360.0 * k / n));
            // Clockwise: in the tangent plane at the origin (east, north) the signed area is
            // negative.
            double area = 0;
            for (int k = 0; k < n; ++k) {
                double da, aa, db, ab;
                Geodesics::Inverse(Radians(origin), Radians(vertices[k]), da, aa, kUnitSphere);
                Geodesics::Inverse(Radians(origin), Radians(vertices[(k + 1) % n]), db, ab, kUnitSphere);
                area += da * std::sin(aa) * db * std::cos(ab) - db * std::sin(ab) * da * std::cos(aa);
            }
            UNIT_TEST_CHECK(area < 0);

            std::vector<SphericalDegrees> inside{origin}, outside;
            for (int k = 0; k < n; ++k) {
                inside.push_back(Toward(origin, 12, 360.0 * k / n + 180.0 / n));
                outside.push_back(Toward(origin, 25, 360.0 * k / n + 180.0 / n));
            }
            CheckBoundary(BoundaryXMLText(origin, {PolygonPath(vertices)}), inside, outside);
        }
    }
}

const UnitTests::Register gRotations("TestRotationsAndCartesianSphericalConversions",
                                     TestRotationsAndCartesianSphericalConversions);
const UnitTests::Register gClockwise("TestGenerateClockwisePointsAroundSphericalOrigin",
                                     TestGenerateClockwisePointsAroundSphericalOrigin);
const UnitTests::Register gExplicit("TestExplicitBoundaryForDebugging", TestExplicitBoundaryForDebugging);
const UnitTests::Register gRegular("TestRegularBoundaryGeometries", TestRegularBoundaryGeometries);
const UnitTests::Register gIrregular("TestIrregularBoundaryGeometries", TestIrregularBoundaryGeometries);
const UnitTests::Register gTouching("TestTouchingBoundaryGeometries", TestTouchingBoundaryGeometries);

}  // namespace

}  // namespace BoundarySelfTests
