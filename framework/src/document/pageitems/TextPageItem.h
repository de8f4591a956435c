#pragma once
// TextPageItem (type name "TextPageItem"): one line of text in a font, size and tracking, drawn
// at once by its churn (TextPageItemChurn.h) at one pixel per point, with its frame and baseline.
// New items sit at (0, 0), 100 x 7 points, without content.
//
// Measuring (both setters): with the text's ink extents (x bearing xb, ascent asc above the
// baseline, width w including every character's tracking, height h), the box is
// W = w + xb + 1 mm by H = h + 2 mm and the image trunc(W) x trunc(H) pixels: the ink sits 1 mm
// inside the top and bottom edges and the box ends 1 mm after the ink. SetContent lays the text
// out y up (bounds (0, H)-(W, 0), baseline at h + 1 mm - asc), SetSampleContent y down (bounds
// (0, 0)-(W, H), baseline at asc + 1 mm); both show the same upright picture.
// A font size not above 0 or above the largest document side (the special setting
// "document/max_linear_points") is refused with Formatting::Exception "The font size ^1 points is
// out of range"; a box that would be under one pixel or above that side either way (a very
// negative tracking, a NaN) with "The text box ^1 x ^2 points cannot be drawn"; the measurer's
// errors pass through. A refusal changes nothing.
//
// Stored form: BoxedRenderedItem's, with a TextPageItemChurn.

#include "document/churn/TextPageItemChurn.h"
#include "document/pageitems/ThreadRenderedImageItem.h"

class TextPageItem final : public BoxedRenderedItem {
public:
    static constexpr const char* kTypeName = "TextPageItem";

    TextPageItem() : BoxedRenderedItem(Vector2(0, 0), 100.0, 7.0) {}

    // Records the change, sets the size (the origin stays) and attaches a new churn.
    void SetContent(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking);
    void SetSampleContent(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking);
    // The current churn when it is a text churn, else empty.
    std::shared_ptr<TextPageItemChurn> GetTextChurn() const;

protected:
    bool IsOwnChurn(const Churn& churn) const override;
    std::shared_ptr<Churn> ReadChurn(PersistIStream& stream) override;

private:
    void Lay(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking, bool yUp);
};
