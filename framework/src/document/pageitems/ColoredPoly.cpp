#include "document/pageitems/ColoredPoly.h"

#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/LayerSink.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/formatting/Formatting.h"

namespace {

const ModelObjectRegistration<ColoredPoly> kRegistration(ColoredPoly::kTypeName);

}  // namespace

void ColoredPoly::SetColor(std::uint32_t color) {
    MarkChanged();
    fColor = color;
}

void ColoredPoly::AddPoint(Vector2 point) {
    MarkChanged();
    fPoints.push_back(point);
}

void ColoredPoly::Transform(const GraphicsMatrix& matrix) {
    MarkChanged();
    for (Vector2& point : fPoints) point = GraphicsMatrix::Transform(point, matrix);
}

void ColoredPoly::Translate(Vector2 offset) { Transform(GraphicsMatrix().Translate(offset)); }

void ColoredPoly::Write(PersistOStream& stream) {
    stream.WriteVersion(kPersistVersion);
    stream.WriteUInt32(fColor);
    stream.WriteVector(fPoints);
}

void ColoredPoly::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    std::uint32_t color = 0;
    std::vector<Vector2> points;
    stream.ReadUInt32(color);
    stream.ReadVector(points);
    // Assigned once whole, so a read that fails leaves the item as it was.
    fColor = color;
    fPoints = std::move(points);
}

Rect2 ColoredPoly::Bounds() {
    if (fPoints.empty()) return {0, 0, 0, 0};
    Rect2 bounds(fPoints.front(), fPoints.front());
    for (std::size_t i = 1; i < fPoints.size(); ++i) bounds.IncludePoint(fPoints[i]);
    return bounds;
}

bool ColoredPoly::HitTest(Vector2 point) { return RectContains(Bounds(), point); }

void ColoredPoly::RenderImage(LayerSink& sink) {
    const auto image = TiledMipMappedImages::Create(1, 4, 1, 1);
    if (!image) return;
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(fColor >> 16), static_cast<std::uint8_t>(fColor >> 8),
                                   static_cast<std::uint8_t>(fColor), 255};
    image->SetRect(0, 0, 1, 1, pixel, sizeof pixel);
    sink.AddLayer(Bounds(), image->GetBaseImage(), nullptr);
}

UTF8String ColoredPoly::Description(Vector2, const GraphicsMatrix&) { return Formatting::Printf("Color: 0x%08x", fColor); }

// Drawn through the graphics port once the ports are part of the build.
void ColoredPoly::DrawGDI(const DrawContext&) {}
