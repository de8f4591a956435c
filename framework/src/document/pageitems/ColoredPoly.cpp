/*
 * Keeps a colour and a list of corners in document coordinates, and works out the extent, hit
 * test, export picture and drawing from those two on each call, with nothing cached. The editing
 * methods record the object before touching either field, so they need an open transaction. Undo
 * and redo come back through Read, which replaces both fields together.
 */
#include "document/pageitems/ColoredPoly.h"

#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/DrawContext.h"
#include "document/pageitems/LayerSink.h"

#include "graphics/port/IGraphicsPort.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/formatting/Formatting.h"

#include <cmath>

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

// One record covers all corners, and it comes before the loop because the snapshot must hold them
// unmoved. Translate arrives here too, so it records nothing itself.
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
    // Without corners, front() below would be undefined, hence the early answer.
    if (fPoints.empty()) return {0, 0, 0, 0};
    Rect2 bounds(fPoints.front(), fPoints.front());
    for (std::size_t i = 1; i < fPoints.size(); ++i) bounds.IncludePoint(fPoints[i]);
    return bounds;
}

bool ColoredPoly::HitTest(Vector2 point) { return RectContains(Bounds(), point); }

void ColoredPoly::RenderImage(LayerSink& sink) {
    const auto image = TiledMipMappedImages::Create(1, 4, 1, 1);
    if (!image) return;
    // Each cast keeps the low eight bits, so 0x00FF8000 gives the bytes 255, 128, 0 and then 255
    // for opaque; the colour's top byte is dropped.
    const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(fColor >> 16), static_cast<std::uint8_t>(fColor >> 8),
                                   static_cast<std::uint8_t>(fColor), 255};
    image->SetRect(0, 0, 1, 1, pixel, sizeof pixel);
    sink.AddLayer(Bounds(), image->GetBaseImage(), nullptr);
}

UTF8String ColoredPoly::Description(Vector2, const GraphicsMatrix&) { return Formatting::Printf("Color: 0x%08x", fColor); }

void ColoredPoly::Draw(const DrawContext& context) {
    if (!context.device || fPoints.empty()) return;
    IGraphicsPort& port = *context.device.port;
    std::vector<Vector2> corners;
    corners.reserve(fPoints.size());
    for (Vector2 point : fPoints) {
        const Vector2 view = GraphicsMatrix::Transform(point, context.documentToViewMatrix);
        // Halves round upwards: 2.5 becomes 3 and -2.5 becomes -2.
        corners.emplace_back(std::floor(view.x + 0.5), std::floor(view.y + 0.5));
    }
    // The device's state comes back as it was, as a device context gets its brush and pen back.
    port.save();
    port.set_source_rgba(static_cast<float>((fColor >> 16) & 0xFF) / 255, static_cast<float>((fColor >> 8) & 0xFF) / 255,
                         static_cast<float>(fColor & 0xFF) / 255, 1);
    port.set_line_width(1);
    // The path is laid out anew for each pass, fill first, so that the outline goes on top of the
    // filled area. The last line_to returns to the first corner, so the stroke covers that edge
    // too.
    for (const bool outline : {false, true}) {
        port.move_to(corners.front().x, corners.front().y);
        for (std::size_t i = 1; i < corners.size(); ++i) port.line_to(corners[i].x, corners[i].y);
        port.line_to(corners.front().x, corners.front().y);
        if (outline) port.stroke();
        else port.fill();
    }
    port.restore();
}
