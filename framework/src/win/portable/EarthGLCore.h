#pragma once
// What the globe draws, without a window system: the orthographic globe's orientation and mesh,
// the mapping between the view and the sphere, the two styles, the shaded overlay picture, and
// the drawing itself, spoken through IRenderer (one call for each fixed-function OpenGL step the
// window replays on its context). Plain types only: the Winelib globe window includes this header.
//
// View space: x right, y up, z toward the viewer, on the unit sphere; the drawn sphere has radius
// kSphereRadius in the viewport's normalised coordinates (-1 .. 1 each way). Angles in radians.
// UI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace EarthGLCore {

class IInRegion;

inline constexpr double kSphereRadius = 0.8;
inline constexpr double kGraticuleRadius = 0.803;

// Red, green, blue, alpha in 0 .. 1.
struct Color {
    float red = 0, green = 0, blue = 0, alpha = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

// A picture in the renderer: made by IRenderer::CreateTexture, freed with its owner.
class Texture {
public:
    Texture() = default;
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
};

struct Style {
    Color background, graticule, axis, crosshair;
    Color insideBoth, firstOnly, outsideFirst;  // the overlay's three shades
    std::weak_ptr<Texture> texture;              // drawn when it still exists
};
std::shared_ptr<Style> MakePhysiographicStyle(const std::shared_ptr<Texture>& texture);
std::shared_ptr<Style> MakePoliticalStyle(const std::shared_ptr<Texture>& texture);

// An RGBA picture, rows top to bottom, width x 4 bytes a row.
struct LoadedTexture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};
// A JPEG in memory as an RGBA picture (alpha 255); null unless it decodes as RGB of a positive
// size with every row. Never throws.
std::shared_ptr<LoadedTexture> DecodeJPEG(const void* data, std::size_t size) noexcept;

using Matrix3 = std::array<std::array<double, 3>, 3>;
// Column-major 4 x 4, as glMultMatrixd takes it.
using Matrix4 = std::array<double, 16>;
// The default drawing matrix: z flipped, so that points facing the viewer win the depth test.
inline constexpr Matrix4 kFlipZ{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

// The fixed-function steps the drawing needs, in OpenGL's terms; the window replays them on its
// current context, tests record them.
class IRenderer {
public:
    enum class Primitive { kQuadStrip, kLineStrip };
    virtual ~IRenderer() = default;
    // glTexImage2D of an RGBA picture, linear filters, repeating.
    virtual std::shared_ptr<Texture> CreateTexture(int width, int height, const std::uint8_t* rgba) = 0;
    // glClearColor, then colour and depth cleared.
    virtual void Clear(const Color& color) = 0;
    virtual void PushMatrix(const Matrix4& columnMajor) = 0;  // glPushMatrix + glMultMatrixd
    virtual void PopMatrix() = 0;
    // Texturing on (with alpha test and blending when `blend`), the texture bound, colour white;
    // EndTexture undoes it.
    virtual void BeginTexture(const Texture& texture, bool blend) = 0;
    virtual void EndTexture(bool blend) = 0;
    virtual void SetColor(const Color& color) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void Begin(Primitive primitive) = 0;
    virtual void TexCoord(float s, float t) = 0;
    virtual void Vertex(float x, float y, float z) = 0;
    virtual void End() = 0;
};

// Rows (cc ca - sc sa sb, sc ca sb + cc sa, -sc cb), (-cb sa, cb ca, sb),
// (cc sa sb + sc ca, sc sa - cc ca sb, cc cb) of the angles a, b, c; the inverse is the transpose.
Matrix3 MakeRotation(double a, double b, double c);
Matrix3 MakeInverseRotation(double a, double b, double c);

struct ViewVector {
    double x = 0, y = 0, z = 0;
};

// One orthographic view: (latitude, longitude) faces the viewer at (0, 0, 1), north up when the
// rotation is 0 and turned counter-clockwise by it.
class Globe {
public:
    static constexpr int kRows = 19;     // latitudes 90, 80, .. -90
    static constexpr int kColumns = 37;  // longitudes -180, -170, .. 180
    static constexpr int kPoints = kRows * kColumns;

    Globe() { SetOrientation(0, 0, 0); }
    void SetOrientation(double latitude, double longitude, double rotation);
    double Latitude() const { return fLatitude; }
    double Longitude() const { return fLongitude; }
    double Rotation() const { return fRotation; }

    ViewVector ToView(double latitude, double longitude) const;
    // The point of the unit sphere seen at (x, y, z): latitude and longitude.
    void FromView(const ViewVector& view, double& latitude, double& longitude) const;
    // Mesh point of latitude row i and longitude column j, on the unit sphere.
    ViewVector MeshPoint(int i, int j) const {
        const int k = i + kRows * j;
        return {fX[k], fY[k], fZ[k]};
    }

    // The sphere with its picture, graticule, axis stubs and crosshair; `matrix` null for kFlipZ.
    void Draw(IRenderer& renderer, const Style& style, const Matrix4* matrix, bool clear) const;

private:
    double fLatitude = 0, fLongitude = 0, fRotation = 0;
    Matrix3 fMatrix{};
    std::array<double, kPoints> fX{}, fY{}, fZ{};
};

// The navigation pad: a 70 x 70-pixel square one pixel in from the top-left corner.
void DrawWidget(IRenderer& renderer, const Texture* texture, int width, int height);
// The whole picture as a flat equirectangular map filling the viewport.
void DrawFlatMap(IRenderer& renderer, const Style& style);

// The base picture shaded by the regions, pixel centres read as latitude and longitude (row 0 the
// north edge, column 0 at -180 degrees): outside `first` by the style's outsideFirst, inside both
// unchanged by insideBoth, inside `first` only by firstOnly; `second` is asked only inside
// `first`. Red, green and blue of `destination` are written, its alpha bytes never.
void ComposeOverlay(std::uint8_t* destination, const std::uint8_t* source, int width, int height, int rowBytes,
                    const Style& style, const IInRegion& first, const IInRegion& second);

// ---- the window's context ----

// What the window system tells of a pixel format.
struct PixelFormatInfo {
    bool openGL = false, generic = false, drawToWindow = false, rgba = false, doubleBuffered = false;
    int colorBits = 0, depthBits = 0, stencilBits = 0, accumulationBits = 0;
};
// The unaccelerated format to ask for when acceleration is off: among the generic OpenGL window
// formats of RGBA pixels with the screen's colour depth and 16 depth bits or more, the highest
// score (2048 when double-buffered, plus twice 768 less the depth bits, less the stencil and
// accumulation bits) above 0, the first on ties; its number counts from 1, 0 for none.
int BestUnacceleratedFormat(const std::vector<PixelFormatInfo>& formats, int screenBits);

// ---- the window's geometry, in client pixels (x right, y down) ----

// The pad button under a press, 0 for none, 1 .. 6 (latitude up, down, longitude down, up,
// rotation up, down).
int PadButtonAt(int x, int y);
// One pad step from an orientation: one angle changed by a degree, the latitude clamped to the
// poles, longitude and rotation wrapped into [-180, 180] degrees, all three rounded to whole
// degrees.
void PadStep(int button, double& latitude, double& longitude, double& rotation);

// Where a client pixel lies on the disc of a globe: (u, v) in units of the disc's radius, and
// the globe (0 the left or only one, 1 the right one of two).
struct DiscPoint {
    double u = 0, v = 0;
    int globe = 0;
    bool OnGlobe() const { return u * u + v * v < 1; }
};
DiscPoint DiscPointAt(int x, int y, int width, int height, bool twoGlobes);
// The point of the sphere under (u, v) on a globe of that orientation, unrounded; NaN off the
// disc.
void SphereAt(const DiscPoint& point, double latitude0, double longitude0, double rotation, double& latitude,
              double& longitude);
// As SphereAt, rounded to whole degrees (returned in radians): what a click picks.
void PickAt(const DiscPoint& point, double latitude0, double longitude0, double rotation, double& latitude,
            double& longitude);
// The flat map's point under a client pixel, clamped to the sphere and rounded to whole degrees.
void FlatMapPickAt(int x, int y, int width, int height, double& latitude, double& longitude);
// The rotation after a drag around the centre from (startU, startV) to (u, v), wrapped into
// [-pi, pi] and rounded to quarter degrees.
double DragRotation(double startRotation, double startU, double startV, double u, double v);

// The angle in radians rounded to whole degrees, and wrapped into [-180, 180] degrees by turns.
double RoundToDegree(double radians);
double WrapDegrees(double degrees);

}  // namespace EarthGLCore
