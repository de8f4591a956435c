/*
 * Builds and draws a map's grid of distortion ellipses, and gives the plane curve of a single
 * ellipse. Drawing turns the graticule's spacings and origins into element text, one row per
 * parallel, and hands that text to the metric-line reader, which replays it through a drawer. The
 * ellipse radius is settled once, before the first row, and the number of ellipses is checked
 * before any text is built. The curve class works mostly in its constructor, which folds
 * projection and analyzer results into one matrix; evaluation needs just that matrix and the
 * radius.
 */
#include "map/computed/TissotNetwork.h"

#include "evaluation/full/IFullProjection.h"
#include "graphics/linestyles/LineStyles.h"
#include "map/computed/ComputedSupport.h"
#include "map/computed/MetricLineDrawing.h"
#include "mapdata/metric/MetricLines.h"
#include "numerics/graticule/Graticule.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>

namespace Render {

namespace {

constexpr unsigned kNetworkDecimals = 6;
// The network's ellipses are at most this large on the page.
constexpr double kNetworkRadiusMillimetres = 5;
// About 60 MB of network text; a 0.36-degree graticule is the densest that stays below it.
constexpr std::uint32_t kMostNetworkIndicatrices = 1000000;

// One row of the network: eastward from the origin to 180, then westward to -180.
void WriteNetworkRow(std::string& text, double radius, double latitude, double origin, double spacing) {
    // Each longitude is the origin plus a multiple of the spacing, not a running sum, so rounding
    // errors do not build up along the row.
    for (int i = 0;; ++i) {
        const double longitude = origin + i * spacing;
        // The negated test also ends the loop on a NaN longitude, which a plain greater-than test
        // would let run on forever.
        if (!(longitude <= 180)) break;
        WriteTissotEllipseElement(text, radius, latitude, longitude);
    }
    // Starts at 1 because the origin itself belongs to the loop above. Origin 0 and spacing 30
    // give 0 to 180 there and -30 to -180 here, 13 ellipses in all.
    for (int i = 1;; ++i) {
        const double longitude = origin - i * spacing;
        if (!(longitude >= -180)) break;
        WriteTissotEllipseElement(text, radius, latitude, longitude);
    }
}

}  // namespace

TissotEllipser::TissotEllipser(const IFullProjection& projection, const Moduli& moduli, const Spherical& point,
                               double radius)
    : fRadius(radius) {
    const Spherical p = AtHeightZero(point);
    const double e = moduli.GetK();
    const auto analyzer = ProjectionAnalyzer::Create(projection, e * e);
    const Vector2 meridian = analyzer->PhiPartials(p);
    const double meridianDirection = std::atan2(meridian.y, meridian.x);
    const double alpha = analyzer->TissotAzimuth(p);
    const double a = analyzer->TissotA(p), b = analyzer->TissotB(p);
    // The order matters: scale while the axes still lie along x and y, then turn, then move.
    // Turning after the move would swing the centre about the plane's origin.
    fMatrix.SetScaleXY(a, b);
    // The direction, in the ellipse's own frame, that the globe's meridian takes.
    const double rho = std::atan2(b * std::sin(alpha), a * std::cos(alpha));
    // With a = 2, b = 1 and alpha at 45 degrees, rho is about 26.6 degrees. If the projected
    // meridian points at 90 degrees, the ellipse is turned by about 63.4.
    fMatrix.Rotate(meridianDirection - rho);
    fMatrix.Translate(projection.Forward(p));
}

Vector2 TissotEllipser::Evaluate(UnitInterval t) const {
    const double theta = lum::kTwoPi * t;
    return Vector2(fRadius * std::cos(theta), fRadius * std::sin(theta)) * fMatrix;
}

// A resolution of 2 with 10 matrix pixels per degree makes 5 mm span about 2.83 degrees.
double PageMillimetresToDegrees(const Descriptor& map, double millimetres) {
    return map.fResolution * millimetres / (map.fMatrixPixelsPerDegree * kMillimetresPerPoint);
}

void WriteTissotEllipseElement(std::string& text, double radius, double latitude, double longitude) {
    text += "   <tissot_ellipse coord='";
    text += Formatting::Double(latitude, kNetworkDecimals).s;
    text += ",";
    text += Formatting::Double(longitude, kNetworkDecimals).s;
    text += "' radius='";
    text += Formatting::Double(radius, kNetworkDecimals).s;
    text += "' />\n";
}

std::string TissotNetworkText(const Descriptor& map) {
    const Graticule::Class& graticule = *map.fGraticule;
    const double meridianSpacing = graticule.GetMeridianSpacing();
    const double parallelSpacing = graticule.GetParallelSpacing();
    const double latitudeOrigin = graticule.GetParallelOrigin();
    const double longitudeOrigin = graticule.GetMeridianOrigin() + graticule.GetPrimeMeridian();

    const double quarter = 0.25 * std::min(meridianSpacing, parallelSpacing);
    const double page = PageMillimetresToDegrees(map, kNetworkRadiusMillimetres);
    // An infinite page angle loses to the quarter spacing in the minimum. NaN is handled apart, so
    // the result does not hinge on the order of the arguments to std::min.
    const double radius = std::isnan(page) ? quarter : std::min(quarter, page);

    // The graticule allows spacings of a few thousandths of a degree; a network that dense would be
    // billions of indicatrices (and its text hundreds of gigabytes) and could never be seen.
    const auto countFrom = [](double origin, double low, double high, double spacing) {
        // Positions from the origin upward, the origin included, plus those below it. Origin 0 and
        // spacing 10 give 9 + 1 + 9 = 19 latitudes and 37 longitudes, hence 703 ellipses.
        return std::floor((high - origin) / spacing) + 1 + std::floor((origin - low) / spacing);
    };
    const double count = countFrom(latitudeOrigin, -90, 90, parallelSpacing) *
                         countFrom(std::remainder(longitudeOrigin, 360.0), -180, 180, meridianSpacing);
    // Negated so that a NaN count is refused too. A spacing of zero makes the count infinite or
    // NaN and ends here, before the loops below, which would never finish with it.
    if (!(count <= kMostNetworkIndicatrices))
        throw Formatting::Exception(UTF8String("Tissot network: the graticule's spacing would place ^1 indicatrices; at most ^2 are drawn."),
                                    Formatting::Double(count, 0), Formatting::Unsigned(kMostNetworkIndicatrices));

    std::string text = "<metric_lines>\n";
    if (latitudeOrigin <= 90) {
        for (int j = 0;; ++j) {
            const double latitude = latitudeOrigin + j * parallelSpacing;
            if (!(latitude <= 90)) break;
            WriteNetworkRow(text, radius, latitude, longitudeOrigin, meridianSpacing);
        }
    }
    for (int j = 1;; ++j) {
        const double latitude = latitudeOrigin - j * parallelSpacing;
        if (!(latitude >= -90)) break;
        WriteNetworkRow(text, radius, latitude, longitudeOrigin, meridianSpacing);
    }
    text += "</metric_lines>";
    return text;
}

void DrawTissotNetwork(const Descriptor& map, IGraphicsPort& port) {
    if (map.fShowTissotNetwork == 0) return;
    // Without a group the drawer's own style test still suppresses every ellipse.
    const auto group =
        map.fLineStyles->Resolve(GeometryStylePath(kTissotEllipseGeometry)).ApplyScoped(port);
    // Both drawers are declared after the group and so are destroyed before it; the group also
    // unwinds if building the text throws.
    MetricLinePathDrawer pathDrawer(port, map);
    MetricLineDrawer drawer(pathDrawer, *map.fLineStyles, port);
    MetricLines::Read(drawer, TissotNetworkText(map));
}

}  // namespace Render
