/*
 * Lays out a line of text by measuring its ink, deriving a box with a one millimetre margin, and
 * handing a filled render spec to a new churn. Both setters share one routine and differ in the
 * direction of y. The box and the churn are replaced together, since the spec's pixel size and
 * bounds come from the same measurement.
 */
#include "document/pageitems/TextPageItem.h"

#include "document/model/ModelObjectFactory.h"
#include "document/units/Units.h"

#include "graphics/cairo/TextMeasurer.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/settings/SpecialSettings.h"

#include <cstdio>
#include <string>

namespace {

const ModelObjectRegistration<TextPageItem> kTextPageItemRegistration(TextPageItem::kTypeName);

// One millimetre in points.
const double kTextMillimetre = Units::PointsPerUnit(Units::kMillimetre);


}  // namespace

void TextPageItem::SetContent(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking) {
    Lay(text, fontName, fontSize, tracking, true);
}

void TextPageItem::SetSampleContent(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking) {
    Lay(text, fontName, fontSize, tracking, false);
}

// All refusals, including the measurer's errors, come before MarkChanged, so the old box and churn
// survive them.
void TextPageItem::Lay(const UTF8String& text, const UTF8String& fontName, double fontSize, double tracking, bool yUp) {
    // Checked before measuring: the font engine fails on sizes far beyond any page (about 1e5
    // points), and a face it failed on stays failed for every later measurement.
    const double limit = SpecialSettings::DocumentMaxLinearPoints();
    // NaN fails both comparisons and is therefore refused as well.
    if (!(fontSize > 0 && fontSize <= limit))
        throw Formatting::Exception(UTF8String("The font size ^1 points is out of range"), Formatting::UnitValue(fontSize));
    FontSpec font;
    font.face = fontName;
    font.SetSize(static_cast<float>(fontSize));
    font.SetTracking(static_cast<float>(tracking));
    TextExtents extents;
    TextMeasurer::Measure(font, text, extents);
    const double xb = extents.fXBearing, asc = extents.fYBearing, w = extents.fWidth, h = extents.fHeight;
    // One millimetre is about 2.83 points: ink 100 wide with bearing 1 and height 10 gives a box
    // of 103.83 x 15.67 points and an image of 103 x 15 pixels.
    const double width = w + xb + kTextMillimetre;
    const double height = h + 2 * kTextMillimetre;
    // One pixel per point: the image is the box truncated to whole points.
    if (!(width >= 1 && height >= 1 && width <= limit && height <= limit))
        throw Formatting::Exception(UTF8String("The text box ^1 x ^2 points cannot be drawn"),
                                    Formatting::UnitValue(width), Formatting::UnitValue(height));

    TextRenderSpec spec;
    spec.pixelWidth = static_cast<std::int32_t>(width * 72 / 72);
    spec.pixelHeight = static_cast<std::int32_t>(height * 72 / 72);
    // The two baselines mirror each other and add up to the height. With h 10 and asc 8, y up puts
    // it at 4.83 from the bottom and y down at 10.83 from the top, together 15.67.
    if (yUp) {
        spec.bounds = Rect2(0, height, width, 0);
        spec.textOrigin = Vector2(0, h + kTextMillimetre - asc);
    } else {
        spec.bounds = Rect2(0, 0, width, height);
        spec.textOrigin = Vector2(0, asc + kTextMillimetre);
    }
    spec.text = text;
    spec.fontName = fontName;
    spec.fontSize = fontSize;
    spec.tracking = tracking;

    // SetBox does not record anything itself, so the change must be recorded before it.
    MarkChanged();
    SetBox(Origin(), width, height);
    SetChurn(std::make_shared<TextPageItemChurn>(std::move(spec)));
}

std::shared_ptr<TextPageItemChurn> TextPageItem::GetTextChurn() const {
    return std::dynamic_pointer_cast<TextPageItemChurn>(GetChurn());
}

bool TextPageItem::IsOwnChurn(const Churn& churn) const { return dynamic_cast<const TextPageItemChurn*>(&churn) != nullptr; }

std::shared_ptr<Churn> TextPageItem::ReadChurn(PersistIStream& stream) { return std::make_shared<TextPageItemChurn>(stream); }
