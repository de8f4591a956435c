/*
 * Carries out the raster model's work: user points pass through the matrix S to pixel indices,
 * colours are packed for the pixel format, and the resulting words go to or come from one shared
 * pixel map. Lines and rectangles become polygons and ellipses become paths, and these end in
 * StrokePolygon and StrokePath, which leave the pixel map alone. The graphics state is a base of
 * the model itself, so saving and restoring copy slices of the object to and from three separate
 * stacks. Column and row are checked against the map's size before a pixel is touched.
 */
#include "imaging/model/ImageModelRaster.h"

#include "boundaries/planepolygon/PlanePolygon.h"
#include "imaging/flatten/FlattenedCurve.h"
#include "imaging/model/PixelRules.h"
#include "imaging/tiling/ImageTiling.h"
#include "numerics/curves/EllipseCurve.h"
#include "numerics/curves/TransformedCurve.h"
#include "numerics/planepath/PlanePath.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <utility>

namespace {

// The sample count of a model of `space` (its colour channels, plus alpha).
std::uint8_t SampleCount(const IColorSpace& space, unsigned alpha) {
    return static_cast<std::uint8_t>(space.ChannelCount() + alpha);
}

}  // namespace

// --- Construction and accessors ---

template <unsigned Bits, unsigned Alpha>
ImageModelRaster<Bits, Alpha>::ImageModelRaster(std::uint32_t width, std::uint32_t height,
                                                std::shared_ptr<const IColorSpace> space, std::uint8_t bitsPerSample,
                                                Vector2 unitVector, DistanceUnits unitLength)
    : fUnitLength(std::move(unitLength)),
      fUnitVector(unitVector),
      fColorSpace(std::move(space)),
      fBitsPerSample(bitsPerSample) {
    // The member is tested, not the parameter, which the initialiser list has already moved from
    // and left empty.
    if (!fColorSpace) throw ImageModelError(ImageModelError::kIncoherentColorModel);
    // The view's samples per pixel are Bits div bits per sample.
    if (bitsPerSample == 0 || bitsPerSample > Bits) throw ImageModelError(ImageModelError::kIllegalBitCount);
    fKind = fColorSpace->GetKind();
    fSampleCount = SampleCount(*fColorSpace, Alpha);
    fPixelMap = std::make_shared<PixelMap<Bits>>(width, height);
    // The view's sample count is a truncating division, so leftover bits are ignored: 32 bits at 8
    // per sample give 4 samples, 32 at 16 give 2, and 64 at 13 give 4 with 12 bits over. The
    // divisor cannot be 0 after the check above.
    fTiledView = ImageTiling::MakeForImage<Bits>(Bits / bitsPerSample, fPixelMap);
}

template <unsigned Bits, unsigned Alpha>
ImageModelRaster<Bits, Alpha>::ImageModelRaster(std::shared_ptr<PixelMap<32>> map,
                                                std::shared_ptr<const IColorSpace> space, Vector2 unitVector,
                                                DistanceUnits unitLength)
    requires(Bits == 32 && Alpha == 1)
    : fUnitLength(std::move(unitLength)),
      fUnitVector(unitVector),
      fColorSpace(std::move(space)),
      fBitsPerSample(8) {
    // Assigned in the body: clang instantiates this constructor for every explicitly
    // instantiated layout, whatever its constraint says, and only this one can take the map.
    if constexpr (Bits == 32) fPixelMap = std::move(map);
    if (!fColorSpace) throw ImageModelError(ImageModelError::kIncoherentColorModel);
    fKind = fColorSpace->GetKind();
    fSampleCount = SampleCount(*fColorSpace, Alpha);
}

template <unsigned Bits, unsigned Alpha>
std::shared_ptr<PixelMap<Bits>> ImageModelRaster<Bits, Alpha>::GetPixelMap() const {
    // The caller and the model hold the same map, so a pixel written through the result changes
    // this image at once.
    return fPixelMap;
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::GetUnits(Vector2& unitVector, DistanceUnits& length) const {
    unitVector = fUnitVector;
    length.ConvertFrom(fUnitLength);
}

template <unsigned Bits, unsigned Alpha>
Vector2 ImageModelRaster<Bits, Alpha>::GetDeviceUnitVector() const {
    return fUnitVector * Matrix();
}

template <unsigned Bits, unsigned Alpha>
std::shared_ptr<IGraphicsState> ImageModelRaster<Bits, Alpha>::GetGraphicsState() const {
    // The cast picks out the graphics-state base, so the copy leaves behind the pixel map and the
    // three stacks.
    return std::make_shared<CGraphicsState>(static_cast<const CGraphicsState&>(*this));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::SetGraphicsState(std::shared_ptr<IGraphicsState> state) {
    // Pen and matrix are both read before either is written, so `state` may be this very model: a
    // half-updated state is never read back.
    const GraphicsStateRaster pen(*state);
    const GraphicsMatrix matrix = state->GetDeviceMatrix();
    // Assigns the pen part of the temporary alone; S comes from the matrix read separately and is
    // set on the next line.
    static_cast<PenStateRaster&>(*this) = pen;
    Matrix() = matrix;
}

// --- Stacks ---

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::SaveState() {
    // GraphicsStateRaster holds the pen record and S together, so one entry brings both back. The
    // entry is a copy, which later changes to the model do not reach.
    fStateStack.push_back(static_cast<const GraphicsStateRaster&>(*this));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::RestoreState() {
    if (fStateStack.empty()) return;
    // Assign first, pop second: back() refers to the entry that pop_back destroys.
    static_cast<GraphicsStateRaster&>(*this) = fStateStack.back();
    fStateStack.pop_back();
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::SavePenState() {
    fPenStack.push_back(static_cast<const PenStateRaster&>(*this));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::RestorePenState() {
    if (fPenStack.empty()) return;
    // S keeps its present value, since the pen slice alone is overwritten.
    static_cast<PenStateRaster&>(*this) = fPenStack.back();
    fPenStack.pop_back();
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::SaveMatrix() {
    fMatrixStack.push_back(Matrix());
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::RestoreMatrix() {
    if (fMatrixStack.empty()) return;
    Matrix() = fMatrixStack.back();
    fMatrixStack.pop_back();
}

// --- Shapes ---

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::LineBy(double dx, double dy) {
    LineBy(Vector2(dx, dy));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::LineBy(Vector2 offset) {
    // The start is read afresh on each call and not advanced: from (1, 2), LineBy(3, 0) called
    // twice gives the line (1, 2) to (4, 2) both times.
    const Vector2 from = GetCurrentPoint();
    StrokeLine(from, from + offset);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::LineTo(double x, double y) {
    LineTo(Vector2(x, y));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::LineTo(Vector2 point) {
    StrokeLine(GetCurrentPoint(), point);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::StrokeLine(Vector2 from, Vector2 to) {
    // The vertices go in as user coordinates; S is not applied to them here.
    const std::shared_ptr<IPlanePolygon> line = IPlanePolygon::New(2);
    line->AddPoint(from);
    line->AddPoint(to);
    line->Finish();
    StrokePolygon(line);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::EllipseAtCurrentPoint(double rx, double ry, double angle) {
    Ellipse(GetCurrentPoint(), rx, ry, angle);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::Ellipse(Vector2 centre, double rx, double ry, double angle) {
    // The trace starts at the end of the first semi-axis, turned counter-clockwise by the angle.
    GraphicsMatrix turn;
    // Turning comes before moving, so the semi-axis swings about the origin and is then carried to
    // the centre. With centre (10, 5), rx 2 and a quarter turn, (2, 0) becomes (0, 2) and the
    // start is (10, 7).
    turn.Rotate(angle);
    turn.Translate(centre);
    const Vector2 start = Vector2(rx, 0) * turn;
    const std::shared_ptr<IPlanePath::IWritable> path = IPlanePath::NewWritable();
    // The curve is given no centre, so its place rests on `start`, which must agree with the same
    // rx and angle passed here. The sweep from 0 to a full turn closes the ellipse in one segment.
    path->AddCurve(EllipseCurve::Create(start, rx, ry, angle, 0, lum::kTwoPi));
    path->Finish();
    StrokePath(path);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::RectangleAtCurrentPoint(double width, double height, double angle) {
    Rectangle(GetCurrentPoint(), width, height, angle);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::Rectangle(Vector2 centre, double width, double height, double angle) {
    // Turned clockwise in a y-up frame, the opposite sense to Ellipse.
    double s, c;
    lum::SinCos(angle, s, c);
    // A corner (x, y) maps to (x c + y s, -x s + y c) plus the centre. For a 4 by 2 rectangle
    // about (10, 5) and a quarter turn (c 0, s 1), corner (2, 1) goes to (11, 3).
    const GraphicsMatrix place = GraphicsMatrix::FromElements(c, -s, s, c, centre.x, centre.y);
    const double w = width / 2;
    const double h = height / 2;
    const std::shared_ptr<IPlanePolygon> outline = IPlanePolygon::New(5);
    // The first corner is repeated at the end to close the outline, which accounts for the fifth
    // vertex.
    for (const Vector2 corner : {Vector2(-w, -h), Vector2(-w, h), Vector2(w, h), Vector2(w, -h), Vector2(-w, -h)})
        outline->AddPoint(corner * place);
    outline->Finish();
    StrokePolygon(outline);
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::StrokePath(std::shared_ptr<IPlanePath::IReadable> path) {
    // Nothing is painted: each segment is only carried into device pixels and flattened there,
    // which is where cancellation and the curves' errors arise.
    const std::shared_ptr<IPlanePath::Iterator> end = path->End();
    // A path without segments has equal begin and end, so the loop does nothing.
    for (const std::shared_ptr<IPlanePath::Iterator> segment = path->Begin(); !segment->Equals(*end);) {
        IPlanePath::CurvePtr curve = segment->Current();
        segment->Next();
        // Takes the address of the live matrix, so S must not change while `device` is in use;
        // both objects last for one segment only.
        const TransformedCurve device(std::move(curve), &Matrix());
        FlattenedCurve flattened;
        flattened.Flatten(device);
    }
}

// StrokeLine and Rectangle arrive here by a virtual call, so an override in a derived class would
// receive their polygons.
template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::StrokePolygon(std::shared_ptr<IPlanePolygon>) {}

// --- Pixels ---

template <unsigned Bits, unsigned Alpha>
bool ImageModelRaster<Bits, Alpha>::PixelUnder(Vector2 point, std::uint32_t& x, std::uint32_t& y) const noexcept {
    // The map written out on plain doubles: it runs once per pixel of whole images.
    const GraphicsMatrix& s = Matrix();
    // Rounding puts pixel centres on whole device coordinates. With a scale of 2 and a translation
    // of 1, x = 0.75 maps to 2.5 and gives column 2, while x = 1.25 maps to 3.5 and gives column
    // 4.
    const std::int64_t column = Math::RoundHalfEven(point.x * s[0].x + point.y * s[1].x + s[2].x);
    const std::int64_t row = Math::RoundHalfEven(point.x * s[0].y + point.y * s[1].y + s[2].y);
    // The comparison is made in signed 64 bits, where a negative index is below the width, hence
    // the separate tests against 0. On failure x and y are left unset, so callers must not read
    // them.
    if (column < 0 || row < 0 || column >= fPixelMap->Width() || row >= fPixelMap->Height()) return false;
    x = static_cast<std::uint32_t>(column);
    y = static_cast<std::uint32_t>(row);
    return true;
}

template <unsigned Bits, unsigned Alpha>
bool ImageModelRaster<Bits, Alpha>::GetPixel(IColor& color, Vector2 point) const {
    std::uint32_t x, y;
    if (!PixelUnder(point, x, y)) return false;
    ImageModelPixels::Rules<Bits, Alpha>::Fill(color.GetColorBase(), fPixelMap->GetPixel(x, y));
    return true;
}

template <unsigned Bits, unsigned Alpha>
std::shared_ptr<IColor> ImageModelRaster<Bits, Alpha>::GetPixelColor(Vector2 point) const {
    std::uint32_t x, y;
    if (!PixelUnder(point, x, y)) return nullptr;
    return ImageModelPixels::Rules<Bits, Alpha>::Make(*fColorSpace, fPixelMap->GetPixel(x, y));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::SetPixel(const IColor& color, std::int32_t x, std::int32_t y) {
    // The test must precede the casts, which would turn -1 into 4294967295.
    if (!Inside(x, y)) return;
    fPixelMap->SetPixel(ImageModelPixels::Rules<Bits, Alpha>::Pack(fKind, color), static_cast<std::uint32_t>(x),
                        static_cast<std::uint32_t>(y));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::StorePixel(const IColor& color, std::int32_t x, std::int32_t y) {
    if (!Inside(x, y)) return;
    fPixelMap->StorePixel(ImageModelPixels::Rules<Bits, Alpha>::Pack(fKind, color), static_cast<std::uint32_t>(x),
                          static_cast<std::uint32_t>(y));
}

template <unsigned Bits, unsigned Alpha>
void ImageModelRaster<Bits, Alpha>::BlendPixel(const IColor& color, std::int32_t x, std::int32_t y) {
    using Rules = ImageModelPixels::Rules<Bits, Alpha>;
    if (!Inside(x, y)) return;
    const auto column = static_cast<std::uint32_t>(x);
    const auto row = static_cast<std::uint32_t>(y);
    // Packed by the model's own kind, not the colour's, just as SetPixel does, so both branches
    // below start from the same word.
    const auto source = Rules::Pack(fKind, color);
    // The choice is made at compile time, so a format without composition needs no Blend. Blending
    // reads the pixel and then writes it in two steps, so two threads on one pixel could lose a
    // result. The sample count separates layouts of equal width: at 32 bits, 2 means grey and
    // alpha, 4 means RGB and alpha.
    if constexpr (Rules::kComposes)
        fPixelMap->SetPixel(Rules::Blend(fPixelMap->GetPixel(column, row), source, fSampleCount), column, row);
    else
        fPixelMap->SetPixel(source, column, row);
}

// The member templates are defined in this file alone, so a layout used elsewhere must be
// instantiated here. The list matches the extern declarations in the header; a new depth needs an
// entry in both and a place in the class's static_assert.
template class ImageModelRaster<8, 0>;
template class ImageModelRaster<8, 1>;
template class ImageModelRaster<16, 0>;
template class ImageModelRaster<16, 1>;
template class ImageModelRaster<24, 0>;
template class ImageModelRaster<24, 1>;
template class ImageModelRaster<32, 0>;
template class ImageModelRaster<32, 1>;
template class ImageModelRaster<40, 0>;
template class ImageModelRaster<40, 1>;
template class ImageModelRaster<48, 0>;
template class ImageModelRaster<48, 1>;
template class ImageModelRaster<64, 0>;
template class ImageModelRaster<64, 1>;
