#pragma once
// ColoredPoly (type name "CPoly"): a filled polygon of one colour, its corners in document
// coordinates. Bounds, draw rectangle and hit test use the corners' bounding rectangle, not the
// polygon. It exports as a rectangle of its colour.
//
// Stored form: version 0x3000000, the colour (uint32 0x00RRGGBB), the corners as a stored vector
// of Vector2 (tag 1, version 0x3000000, element tag 19, uint64 count, elements-tagged 1, points).
// Either version word other than 0x3000000 raises the unexpected-version error.

#include "document/pageitems/LumPageItem.h"

#include <cstdint>
#include <vector>

class ColoredPoly : public LumPageItem {
public:
    static constexpr const char* kTypeName = "CPoly";

    // Each records the change first.
    void SetColor(std::uint32_t color);
    void AddPoint(Vector2 point);
    // Maps every corner through `matrix` (row-vector convention).
    void Transform(const GraphicsMatrix& matrix);

    std::uint32_t GetColor() const noexcept { return fColor; }
    const std::vector<Vector2>& GetPoints() const noexcept { return fPoints; }

    void Write(PersistOStream& stream) override;
    void Read(PersistIStream& stream) override;

    // (0, 0)-(0, 0) without corners; else the corners' bounding rectangle, first corner first.
    Rect2 Bounds() override;
    Rect2 DrawRect() override { return Bounds(); }
    bool HitTest(Vector2 point) override;
    void Translate(Vector2 offset) override;
    // Fills the polygon and outlines it 1 view unit wide, both in the colour, through the
    // device's port; each corner mapped to view coordinates and rounded to a whole number.
    void Draw(const DrawContext& context) override;
    // A 1 x 1 picture of the colour, opaque, over the item's bounds; no recorded drawing.
    void RenderImage(LayerSink& sink) override;
    // "Color: 0x" and the colour in eight lowercase hexadecimal digits.
    UTF8String Description(Vector2 point, const GraphicsMatrix& viewMatrix) override;
    bool GetResolution(double&) override { return false; }

private:
    std::vector<Vector2> fPoints;
    std::uint32_t fColor = 0;
};
