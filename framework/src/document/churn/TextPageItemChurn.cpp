/*
 * Renders a piece of text, with a frame and a baseline, into the single entry of its churn. Poll
 * does the whole job before it returns: it records the drawing, creates the image, anchors the
 * recording to the bounds and rasterizes it. The spec is stored after the base, so an item saved
 * without its picture can be rendered again from it.
 */
#include "document/churn/TextPageItemChurn.h"

#include "document/threadrendered/RecordedArt.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/settings/SpecialSettings.h"

#include <string>

namespace {

constexpr PersistObjectVersion kTextChurnVersion = 0x3000000;
constexpr PersistObjectVersion kTextSpecVersion = 0x3000001;

}  // namespace

TextPageItemChurn::TextPageItemChurn(TextRenderSpec spec) : Churn(nullptr), fSpec(std::move(spec)) {
    AddEntry(ChurnEntry(UTF8String(kEntryName)));
}

// The fields must be read in exactly the order in which Write puts them.
TextPageItemChurn::TextPageItemChurn(PersistIStream& stream) : Churn(stream) {
    ReadOwnVersion(stream, kTextChurnVersion);
    ReadOwnVersion(stream, kTextSpecVersion);
    ReadRect2(stream, fSpec.bounds);
    ReadVector2(stream, fSpec.textOrigin);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    stream.ReadUInt32(width);
    stream.ReadUInt32(height);
    const double limit = SpecialSettings::DocumentMaxLinearPoints();
    // Checked while still unsigned, before the casts to int32 below. Under the default limit of
    // 27648, a width of 30000 is refused, as is a zero side.
    if (width == 0 || height == 0 || width > limit || height > limit)
        throw Formatting::Exception(UTF8String("The text image size ^1 x ^2 is out of range"),
                                    UTF8String(std::to_string(width)), UTF8String(std::to_string(height)));
    fSpec.pixelWidth = static_cast<std::int32_t>(width);
    fSpec.pixelHeight = static_cast<std::int32_t>(height);
    stream.ReadUTF8String(fSpec.text);
    stream.ReadUTF8String(fSpec.fontName);
    stream.ReadDouble(fSpec.fontSize);
    stream.ReadDouble(fSpec.tracking);
    // Poll takes the front entry without looking, so a stream with no entries must still yield
    // one.
    if (Entries().empty()) AddEntry(ChurnEntry(UTF8String(kEntryName)));
}

void TextPageItemChurn::Poll() {
    ChurnEntry& entry = MutableEntries().front();
    // An entry that already holds an image is left alone, so repeated polls do not render again.
    if (IsStopped() || entry.HasImage()) return;
    const TextRenderSpec& spec = fSpec;
    // The calls are recorded in painting order: the text first, then the frame and the baseline
    // over it.
    std::shared_ptr<DisplayList> list = RecordedArt::Record([&spec](const std::shared_ptr<IGraphicsPort>& port) {
        port->set_source_rgba(0, 0, 0, 1);
        port->set_font_face(spec.fontName);
        port->set_font_size(static_cast<float>(spec.fontSize));
        port->set_tracking(static_cast<float>(spec.tracking));
        port->show_text(spec.textOrigin.x, spec.textOrigin.y, spec.text);
        port->set_line_width(1.0f);
        port->set_source_rgba(0, 0.33f, 0, 1);
        const Rect2& b = spec.bounds;
        port->move_to(b.x0, b.y0);
        port->line_to(b.x1, b.y0);
        port->line_to(b.x1, b.y1);
        port->line_to(b.x0, b.y1);
        // Returns to the first corner explicitly, because the fourth side would otherwise be
        // missing from the stroke.
        port->line_to(b.x0, b.y0);
        port->stroke();
        port->set_source_rgba(1, 0, 0, 1);
        // The baseline starts at x = 0, not at the left bound: bounds from 10 to 110 give a line
        // from 0 to 110.
        port->move_to(0, spec.textOrigin.y);
        port->line_to(b.x1, spec.textOrigin.y);
        port->stroke();
    });
    const std::shared_ptr<ITiledMipMappedImage> image = RecordedArt::CreateImage(spec.pixelWidth, spec.pixelHeight);
    // The entry shares this image, so what Rasterize draws into it below appears in the entry
    // without another assignment.
    entry.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
    const std::shared_ptr<AnchoredDisplayList> anchored = RecordedArt::Anchor(std::move(list), spec.bounds);
    entry.vector = std::make_shared<PageItemLayerVectorPart>(anchored);
    RecordedArt::Rasterize(anchored, image);
    // Must follow the rasterizing, since the smaller levels are made from the finished base level.
    image->UpdateReducedLevels();
}

void TextPageItemChurn::Write(PersistOStream& stream) {
    WriteBase(stream);
    stream.WriteVersion(kTextChurnVersion);
    stream.WriteVersion(kTextSpecVersion);
    WriteRect2(stream, fSpec.bounds);
    WriteVector2(stream, fSpec.textOrigin);
    // The constructor range-checks both sizes on reading, so a spec with a zero side would be
    // written but refused later.
    stream.WriteUInt32(static_cast<std::uint32_t>(fSpec.pixelWidth));
    stream.WriteUInt32(static_cast<std::uint32_t>(fSpec.pixelHeight));
    stream.WriteUTF8String(fSpec.text);
    stream.WriteUTF8String(fSpec.fontName);
    stream.WriteDouble(fSpec.fontSize);
    stream.WriteDouble(fSpec.tracking);
}
