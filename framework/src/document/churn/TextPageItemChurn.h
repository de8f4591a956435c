#pragma once
// The churn of a text label: its layout (TextRenderSpec) and one entry, "layer", drawn at once on
// the thread that polls it: the text in black, the box's frame in dark green (0, 0.33, 0) and the
// baseline across the box in red, recorded into a display list and rasterised at one pixel per
// point. It never runs a job and never takes the render mutex: Update answers false, abort and
// cancel do nothing, and every entry is complete (its picture is stored when images are embedded).
//
// Stored form: the base, version 0x3000000 (the churn's), version 0x3000001 (the layout's), bounds
// (Rect2), text origin (Vector2), pixel width and height (uint32), text and font name
// (UTF8String), font size and tracking (doubles). A pixel size of 0 or above the largest
// document side (the special setting "document/max_linear_points") is refused on reading with
// Formatting::Exception "The text image size ^1 x ^2 is out of range". A stored churn without
// entries gets its "layer" entry.

#include "document/churn/Churn.h"

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>

struct TextRenderSpec {
    // The box in drawing coordinates: the first corner maps to the image's first pixel.
    Rect2 bounds;
    // Start of the baseline in drawing coordinates.
    Vector2 textOrigin;
    std::int32_t pixelWidth = 0;
    std::int32_t pixelHeight = 0;
    UTF8String text;
    UTF8String fontName;
    double fontSize = 0;   // points
    double tracking = 0;   // extra advance per character, points
};

class TextPageItemChurn final : public Churn {
public:
    static constexpr const char* kEntryName = "layer";

    // A first churn (change count 0).
    explicit TextPageItemChurn(TextRenderSpec spec);
    explicit TextPageItemChurn(PersistIStream& stream);

    const TextRenderSpec& Spec() const noexcept { return fSpec; }

    // Draws when the churn is not stopped and the entry has no picture. Errors of recording,
    // image creation and rasterising pass to the caller (the entry may then be partly filled).
    void Poll() override;
    void AbortRendering() override {}
    bool Update() override { return false; }
    void CancelRendering() override {}
    void Write(PersistOStream& stream) override;
    bool IsEntryComplete(std::size_t) override { return true; }

private:
    TextRenderSpec fSpec;
};
