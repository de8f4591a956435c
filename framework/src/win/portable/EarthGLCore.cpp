/*
 * Draws a textured globe or flat map through an abstract renderer, shades regions into a map
 * picture, and turns mouse positions into latitude and longitude. Globe::SetOrientation computes
 * the rotation matrix and the turned mesh together; Draw and the conversions work from what it
 * stored, so it has to run before them. A click on a globe goes through DiscPointAt to a point on
 * a unit disc, and SphereAt lifts that onto the near hemisphere and rotates it back to the map.
 * Angles are in radians except where a function's name says degrees.
 */
#include "win/portable/EarthGLCore.h"

#include "win/portable/RegionPredicates.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/pixelformat/PixelConversions.h"
#include "numerics/geometry/Spherical.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <algorithm>
#include <cmath>

namespace EarthGLCore {

namespace {

double Sin(double a) {
    double s, c;
    lum::SinCos(a, s, c);
    return s;
}
double Cos(double a) {
    double s, c;
    lum::SinCos(a, s, c);
    return c;
}

// The map's point (latitude, longitude) as the vector the rotation acts on.
std::array<double, 3> EarthVector(double latitude, double longitude) {
    // A unit vector: latitude 0, longitude 0 gives (0, -1, 0), longitude 90 degrees east gives (1,
    // 0, 0) and the north pole (0, 0, 1). FromView relies on these axes to recover the angles.
    double sf, cf, sl, cl;
    lum::SinCos(latitude, sf, cf);
    lum::SinCos(longitude, sl, cl);
    return {sl * cf, -cl * cf, sf};
}

double Dot(const std::array<double, 3>& row, const std::array<double, 3>& v) {
    return row[0] * v[0] + row[1] * v[1] + row[2] * v[2];
}

std::shared_ptr<Style> MakeStyle(const Color& background, const Color& graticule, float firstOnlyAlpha,
                                 const std::shared_ptr<Texture>& texture) {
    auto style = std::make_shared<Style>();
    style->background = background;
    style->graticule = graticule;
    style->axis = {0, 0.69f, 0, 1};
    style->crosshair = {0, 0, 0, 1};
    // Zero alpha leaves the picture unchanged where both regions hold a point; the other two
    // shades darken it with black.
    style->insideBoth = {0, 0, 0, 0};
    style->firstOnly = {0, 0, 0, firstOnlyAlpha};
    style->outsideFirst = {0, 0, 0, 0.7f};
    // The style does not keep the texture alive: the drawing functions lock it and leave the
    // picture out once its owner has let go.
    style->texture = texture;
    return style;
}

void Line(IRenderer& renderer, float x0, float y0, float z0, float x1, float y1, float z1) {
    renderer.Begin(IRenderer::Primitive::kLineStrip);
    renderer.Vertex(x0, y0, z0);
    renderer.Vertex(x1, y1, z1);
    renderer.End();
}

}  // namespace

std::shared_ptr<Style> MakePhysiographicStyle(const std::shared_ptr<Texture>& texture) {
    return MakeStyle({0, 0, 0, 1}, {0.46f, 0.69f, 0.84f, 1}, 0.45f, texture);
}

std::shared_ptr<Style> MakePoliticalStyle(const std::shared_ptr<Texture>& texture) {
    return MakeStyle({0.7f, 0.7f, 0.7f, 1}, {0.45f, 0.45f, 0.45f, 1}, 0.5f, texture);
}

std::shared_ptr<LoadedTexture> DecodeJPEG(const void* data, std::size_t size) noexcept {
    if (!data || size == 0) return nullptr;
    // The function is noexcept, so a failed allocation or a throwing reader has to end here as a
    // null result.
    try {
        LumRasterFormatIOMemAdapter stream(data, size);
        // Declared after the stream, so the reader is disposed of before the stream it reads from.
        std::unique_ptr<LumRasterFormat::IJPEGReader, void (*)(LumRasterFormat::IImageReaderWriterBase*)> reader(
            LumRasterFormat::JPEGReaderFactory(&stream), &LumRasterFormat::DisposeReaderWriter);
        if (!reader || reader->GetColorSpace() != LumRasterFormat::ColorSpace(1) || reader->BitsPerChannel() != 8 ||
            reader->Channels() != 3)
            return nullptr;
        const std::uint32_t width = reader->Width(), height = reader->Height();
        // The limit keeps the RGBA buffer at or below 16384 * 16384 * 4 bytes, which is 2^30, and
        // lets both sizes fit an int.
        if (width == 0 || height == 0 || width > 16384 || height > 16384) return nullptr;
        auto picture = std::make_shared<LoadedTexture>();
        picture->width = int(width);
        picture->height = int(height);
        picture->pixels.resize(std::size_t(width) * height * 4);
        std::vector<std::uint8_t> row(reader->RowBytes());
        for (std::uint32_t y = 0; y < height; ++y) {
            // One unreadable row discards the whole picture, so callers do not receive a partly
            // filled one.
            if (!reader->ReadRow(row.data())) return nullptr;
            PixelFormat::RGBToRGBA8(picture->pixels.data() + std::size_t(y) * width * 4, row.data(), width, 255);
        }
        return picture;
    } catch (...) {
        return nullptr;
    }
}

Matrix3 MakeRotation(double a, double b, double c) {
    double sa, ca, sb, cb, sc, cc;
    lum::SinCos(a, sa, ca);
    lum::SinCos(b, sb, cb);
    lum::SinCos(c, sc, cc);
    // The product of three turns: first a about the third axis, then b about the first, then c
    // about the second. With all angles zero it is the identity.
    return {{{cc * ca - sc * sa * sb, sc * ca * sb + cc * sa, -sc * cb},
             {-cb * sa, cb * ca, sb},
             {cc * sa * sb + sc * ca, sc * sa - cc * ca * sb, cc * cb}}};
}

Matrix3 MakeInverseRotation(double a, double b, double c) {
    // A rotation matrix has orthonormal rows, so its transpose is its inverse.
    const Matrix3 m = MakeRotation(a, b, c);
    Matrix3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

void Globe::SetOrientation(double latitude, double longitude, double rotation) {
    fLatitude = latitude;
    fLongitude = longitude;
    fRotation = rotation;
    // Longitude and negated latitude carry the chosen map point to (0, -1, 0), which ToView turns
    // into (0, 0, 1), the middle of the disc. The last turn is about that same axis, so rotation
    // spins the globe without moving the centre.
    fMatrix = MakeRotation(longitude, -latitude, rotation);
    for (int j = 0; j < kColumns; ++j)
        for (int i = 0; i < kRows; ++i) {
            // Rows run south from the north pole and columns east from 180 degrees west, in steps
            // of 10 degrees: i = 3, j = 20 is 60 north, 20 east.
            const ViewVector v = ToView((90.0 - 10.0 * i) * lum::kRadiansPerDegree, (10.0 * j - 180.0) * lum::kRadiansPerDegree);
            // Stored column by column, so a reader has to use the same index formula.
            const int k = i + kRows * j;
            fX[k] = v.x;
            fY[k] = v.y;
            fZ[k] = v.z;
        }
}

ViewVector Globe::ToView(double latitude, double longitude) const {
    const auto v = EarthVector(latitude, longitude);
    // Exchanges the axes after the rotation: view x points right, y up and z towards the viewer.
    // FromView has to undo exactly this order and sign.
    return {Dot(fMatrix[0], v), Dot(fMatrix[2], v), -Dot(fMatrix[1], v)};
}

void Globe::FromView(const ViewVector& view, double& latitude, double& longitude) const {
    const std::array<double, 3> u{view.x, -view.z, view.y};
    // w = M^T u, column by column.
    std::array<double, 3> w{};
    for (int i = 0; i < 3; ++i) w[i] = fMatrix[0][i] * u[0] + fMatrix[1][i] * u[1] + fMatrix[2][i] * u[2];
    // w[0] is sin(longitude) * cos(latitude) and -w[1] is cos(longitude) * cos(latitude), so the
    // common factor drops out of the quotient.
    longitude = lum::Atan2(w[0], -w[1]).ToScalar();
    // Rounding can push the component slightly past 1, where the arcsine is undefined.
    latitude = lum::Asin(std::clamp(w[2], -1.0, 1.0)).ToScalar();
}

void Globe::Draw(IRenderer& renderer, const Style& style, const Matrix4* matrix, bool clear) const {
    if (clear) renderer.Clear(style.background);
    renderer.PushMatrix(matrix ? *matrix : kFlipZ);
    if (const auto texture = style.texture.lock()) {
        renderer.BeginTexture(*texture, false);
        for (int i = 0; i < kRows - 1; ++i) {
            // One strip covers the band between two neighbouring parallels, with an upper and a
            // lower vertex at each column.
            renderer.Begin(IRenderer::Primitive::kQuadStrip);
            for (int j = 0; j < kColumns; ++j)
                for (int row : {i, i + 1}) {
                    const ViewVector p = MeshPoint(row, j);
                    // The texture spans the whole map: j = 18, row = 9 gives (0.5, 0.5), the point
                    // at latitude 0, longitude 0. Columns 0 and 36 share a meridian but need
                    // different texture coordinates, so the seam has its own vertices.
                    renderer.TexCoord(float(j / 36.0), float(row / 18.0));
                    renderer.Vertex(float(p.x * kSphereRadius), float(p.y * kSphereRadius), float(p.z * kSphereRadius));
                }
            renderer.End();
        }
        renderer.EndTexture(false);
    }
    if (style.graticule.alpha != 0) {
        renderer.SetColor(style.graticule);
        renderer.SetLineWidth(1);
        const auto vertex = [&](int i, int j) {
            const ViewVector p = MeshPoint(i, j);
            renderer.Vertex(float(p.x * kGraticuleRadius), float(p.y * kGraticuleRadius), float(p.z * kGraticuleRadius));
        };
        // The last column is left out because it repeats the first meridian, 180 degrees.
        for (int j = 0; j < kColumns - 1; ++j) {
            // Every third meridian (each 30 degrees) runs to the poles, the others stop at 80.
            const bool full = j % 3 == 0;
            renderer.Begin(IRenderer::Primitive::kLineStrip);
            for (int i = full ? 0 : 1; i <= (full ? kRows - 1 : kRows - 2); ++i) vertex(i, j);
            renderer.End();
        }
        // The pole rows are skipped, since a parallel there shrinks to a point. The inner loop
        // does use the last column, which closes the ring.
        for (int i = 1; i < kRows - 1; ++i) {
            renderer.Begin(IRenderer::Primitive::kLineStrip);
            for (int j = 0; j < kColumns; ++j) vertex(i, j);
            renderer.End();
        }
    }
    if (style.axis.alpha != 0) {
        renderer.SetColor(style.axis);
        renderer.SetLineWidth(2);
        // The axis is drawn flat in the plane z = 0 and follows only the rotation: at 0 it stands
        // upright, and a tilt in latitude does not shorten it.
        const float x = float(-0.95 * Sin(fRotation)), y = float(0.95 * Cos(fRotation));
        Line(renderer, -x, -y, 0, x, y, 0);
    }
    if (style.crosshair.alpha != 0) {
        renderer.SetColor(style.crosshair);
        renderer.SetLineWidth(1);
        // The cross lies on the view axis, where SetOrientation places the chosen latitude and
        // longitude.
        Line(renderer, -0.03f, 0, 0.95f, 0.03f, 0, 0.95f);
        Line(renderer, 0, -0.03f, 0.95f, 0, 0.03f, 0.95f);
    }
    renderer.PopMatrix();
}

void DrawWidget(IRenderer& renderer, const Texture* texture, int width, int height) {
    renderer.PushMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    if (texture && width > 0 && height > 0) {
        renderer.BeginTexture(*texture, true);
        // Across a range of -1 to 1, 2 / width is one pixel, so the picture starts one pixel in
        // from the top left and 140 / width makes it 70 pixels wide whatever the window's size.
        const float x0 = float(2.0 / width - 1), y0 = float(1 - 2.0 / height);
        const float x1 = float(x0 + 140.0 / width), y1 = float(y0 - 140.0 / height);
        renderer.Begin(IRenderer::Primitive::kQuadStrip);
        renderer.TexCoord(0, 0);
        renderer.Vertex(x0, y0, 0);
        renderer.TexCoord(0, 1);
        renderer.Vertex(x0, y1, 0);
        renderer.TexCoord(1, 0);
        renderer.Vertex(x1, y0, 0);
        renderer.TexCoord(1, 1);
        renderer.Vertex(x1, y1, 0);
        renderer.End();
        renderer.EndTexture(true);
    }
    renderer.PopMatrix();
}

void DrawFlatMap(IRenderer& renderer, const Style& style) {
    renderer.Clear(style.background);
    renderer.PushMatrix(kFlipZ);
    if (const auto texture = style.texture.lock()) {
        renderer.BeginTexture(*texture, false);
        // A quad strip takes its vertices in pairs, here top left, top right, bottom left, bottom
        // right; going round the outline instead would cross the quad.
        renderer.Begin(IRenderer::Primitive::kQuadStrip);
        renderer.TexCoord(0, 0);
        renderer.Vertex(-1, 1, 0);
        renderer.TexCoord(1, 0);
        renderer.Vertex(1, 1, 0);
        renderer.TexCoord(0, 1);
        renderer.Vertex(-1, -1, 0);
        renderer.TexCoord(1, 1);
        renderer.Vertex(1, -1, 0);
        renderer.End();
        renderer.EndTexture(false);
    }
    renderer.PopMatrix();
}

void ComposeOverlay(std::uint8_t* destination, const std::uint8_t* source, int width, int height, int rowBytes,
                    const Style& style, const IInRegion& first, const IInRegion& second) {
    struct Shade {
        std::uint32_t a;
        std::uint32_t c[3];
    };
    const auto shade = [](const Color& color) {
        Shade s{};
        // Alpha becomes 0 to 256 and the colour is multiplied by it in advance, so the pixel loop
        // needs only integers. At alpha 1 a channel of 255 gives 256 * 255, which shifts back to
        // exactly 255.
        s.a = std::uint32_t(Math::RoundHalfEven(double(color.alpha) * 256));
        const float channels[3] = {color.red, color.green, color.blue};
        for (int k = 0; k < 3; ++k) s.c[k] = s.a * std::uint32_t(Math::RoundHalfEven(double(channels[k]) * 255));
        return s;
    };
    const Shade outside = shade(style.outsideFirst), both = shade(style.insideBoth), firstOnly = shade(style.firstOnly);
    for (int i = 0; i < height; ++i) {
        // Samples are taken at pixel centres with north at the top: in a picture 180 rows high,
        // row 0 is at 89.5 degrees.
        const double latitude = lum::kHalfPi - (i + 0.5) * lum::kPi / height;
        const std::uint8_t* in = source + std::size_t(i) * rowBytes;
        std::uint8_t* out = destination + std::size_t(i) * rowBytes;
        for (int j = 0; j < width; ++j, in += 4, out += 4) {
            const Spherical point(latitude, -lum::kPi + (j + 0.5) * lum::kTwoPi / width, 0);
            // A point outside the first region gets the outside shade whatever the second holds,
            // and the second is not asked about it.
            const Shade& s = !first.Contains(point) ? outside : second.Contains(point) ? both : firstOnly;
            // Black at alpha 0.7 has a = 179, so a channel of 200 becomes 200 * 77 >> 8 = 60. The
            // fourth byte of each destination pixel is not written.
            for (int k = 0; k < 3; ++k) out[k] = std::uint8_t((in[k] * (256 - s.a) + s.c[k]) >> 8);
        }
    }
}

int BestUnacceleratedFormat(const std::vector<PixelFormatInfo>& formats, int screenBits) {
    int chosen = 0, best = 0;
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const PixelFormatInfo& f = formats[k];
        if (!f.openGL || !f.generic || !f.drawToWindow || !f.rgba || f.colorBits != screenBits || f.depthBits < 16)
            continue;
        // Double buffering outweighs the usual differences, then a shallower depth buffer of at
        // least 16 bits and fewer stencil and accumulation bits win. Double-buffered with depth 24
        // and stencil 8 scores 2048 + 1488 - 8 = 3528; depth 16 without stencil scores 3552.
        const int score = (f.doubleBuffered ? 2048 : 0) + 2 * (768 - f.depthBits) - f.stencilBits - f.accumulationBits;
        // The strict comparison keeps the earlier format on a tie. The result counts from 1,
        // leaving 0 to mean that no format qualified.
        if (score > best) {
            best = score;
            chosen = int(k) + 1;
        }
    }
    return chosen;
}

int PadButtonAt(int x, int y) {
    struct Button {
        int x0, x1, y0, y1;
    };
    static constexpr Button kButtons[6] = {{26, 41, 12, 30}, {26, 41, 43, 61}, {8, 29, 29, 43},
                                           {39, 58, 29, 43}, {6, 27, 6, 24},   {39, 61, 6, 24}};
    // Edges are inclusive and some rectangles overlap, so the order decides: (28, 29) lies in the
    // first and third and returns 1.
    for (int b = 0; b < 6; ++b)
        if (x >= kButtons[b].x0 && x <= kButtons[b].x1 && y >= kButtons[b].y0 && y <= kButtons[b].y1) return b + 1;
    return 0;
}

double RoundToDegree(double radians) {
    return double(Math::RoundHalfEven(radians * lum::kDegreesPerRadian)) * lum::kRadiansPerDegree;
}

// Both ends stay as they are: 190 becomes -170, while 180 and -180 are left alone.
double WrapDegrees(double degrees) {
    while (degrees > 180) degrees -= 360;
    while (degrees < -180) degrees += 360;
    return degrees;
}

namespace {
double WrapRadians(double angle) {
    while (angle > lum::kPi) angle -= lum::kTwoPi;
    while (angle < -lum::kPi) angle += lum::kTwoPi;
    return angle;
}
}  // namespace

void PadStep(int button, double& latitude, double& longitude, double& rotation) {
    const double step = lum::kRadiansPerDegree;
    switch (button) {
    case 1: latitude += step; break;
    case 2: latitude -= step; break;
    case 3: longitude -= step; break;
    case 4: longitude += step; break;
    case 5: rotation += step; break;
    case 6: rotation -= step; break;
    // An unknown button returns before the rounding below, so the angles keep their exact values.
    default: return;
    }
    // Latitude stops at the poles, while longitude and rotation wrap, so a step east from 180
    // gives -179. All three are rounded, including those the button did not change.
    latitude = RoundToDegree(std::clamp(latitude, -lum::kHalfPi, lum::kHalfPi));
    longitude = RoundToDegree(WrapRadians(longitude));
    rotation = RoundToDegree(WrapRadians(rotation));
}

DiscPoint DiscPointAt(int x, int y, int width, int height, bool twoGlobes) {
    DiscPoint p;
    const double cell = twoGlobes ? width / 2.0 : width;
    // The disc has radius 1 at the sphere's outline. With two globes in a width of 400, x = 300
    // falls in the second cell, px becomes 100 and u is 0, that globe's centre.
    const double b = cell / 2;
    double px = x;
    if (twoGlobes && x >= width / 2.0) {
        p.globe = 1;
        px -= width / 2.0;
    }
    p.u = (px - b) / (kSphereRadius * b);
    // Window rows count downwards and v upwards, hence the flip.
    p.v = (height - 1 - y - height / 2.0) / (kSphereRadius * height / 2.0);
    return p;
}

void SphereAt(const DiscPoint& point, double latitude0, double longitude0, double rotation, double& latitude,
              double& longitude) {
    const double zz = 1 - point.u * point.u - point.v * point.v;
    // Points on or beyond the outline have no place on the sphere; both results become NaN.
    if (!(zz > 0)) {
        latitude = longitude = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    Globe globe;
    globe.SetOrientation(latitude0, longitude0, rotation);
    // The positive root selects the hemisphere facing the viewer.
    globe.FromView({point.u, point.v, std::sqrt(zz)}, latitude, longitude);
}

void PickAt(const DiscPoint& point, double latitude0, double longitude0, double rotation, double& latitude,
            double& longitude) {
    SphereAt(point, latitude0, longitude0, rotation, latitude, longitude);
    latitude = RoundToDegree(latitude);
    longitude = RoundToDegree(longitude);
}

void FlatMapPickAt(int x, int y, int width, int height, double& latitude, double& longitude) {
    // Flipped as in DiscPointAt: at a height of 180, row 179 gives -90 degrees and row 89 gives 0.
    latitude = RoundToDegree(std::clamp((height - 1 - y) * lum::kPi / height - lum::kHalfPi, -lum::kHalfPi, lum::kHalfPi));
    longitude = RoundToDegree(std::clamp(x * lum::kTwoPi / width - lum::kPi, -lum::kPi, lum::kPi));
}

double DragRotation(double startRotation, double startU, double startV, double u, double v) {
    const double turned =
        WrapRadians(startRotation - (lum::Atan2(startV, startU).ToScalar() - lum::Atan2(v, u).ToScalar()));
    // Snaps to quarter degrees: 10.1 becomes 40.4, then 40, then 10.
    return double(Math::RoundHalfEven(4 * turned * lum::kDegreesPerRadian)) / 4 * lum::kRadiansPerDegree;
}

}  // namespace EarthGLCore
