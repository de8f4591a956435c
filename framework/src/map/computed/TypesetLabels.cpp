/*
 * Draws the place names and symbols of a map's active typesetting databases. Each usable database
 * is read toponym by toponym: the location is projected, carried into layer coordinates, and given
 * its symbol first and then its name. The symbol's extents are passed on to the name, which is set
 * off sideways by them. Measuring and drawing take face and size from the same stylesheet, so the
 * extents match what the port shows. A toponym whose stylesheet is not in the database falls back
 * to one shared default style.
 */
#include "map/computed/TypesetLabels.h"

#include "evaluation/full/IFullProjection.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/port/IGraphicsPort.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorConverter.h"
#include "map/computed/ComputedSupport.h"
#include "map/layers/LayerCoordinates.h"
#include "runtime/files/Folders.h"

#include <cmath>
#include <vector>

namespace Render {

namespace {

// A percentage to a 16-bit ink channel.
constexpr double kPercentToChannel = 655.35;
constexpr float kChannelToUnit = 1.0F / 65535.0F;

// The product is truncated, not rounded: 50 percent is 32767.5 and becomes 32767.
std::uint16_t Channel(std::uint8_t percent) { return static_cast<std::uint16_t>(percent * kPercentToChannel); }

// The fallback is a static object, so a reference to it stays valid after the database is gone; no
// such promise holds for a stylesheet taken from the database.
const Typeset::Style& StyleOf(const Typeset::Database& database, std::uint32_t id) {
    return database.HasStylesheet(id) ? database.Stylesheet(id) : DefaultLabelStyle();
}

}  // namespace

LabelColour LabelColourOf(const Typeset::Style& style) {
    // The stylesheet's second and third numbers stand for yellow and magenta, in that order.
    const ColorCMYK cmyk(Channel(style.cyan), Channel(style.yellow), Channel(style.magenta), Channel(style.black), 65535);
    const ColorRGB rgb = ColorConverter::CMYKToRGB(cmyk);
    return {rgb.Red() * kChannelToUnit, rgb.Green() * kChannelToUnit, rgb.Blue() * kChannelToUnit};
}

const Typeset::Style& DefaultLabelStyle() {
    // Built once, on the first call, and initialised safely even when threads race to it. Fields
    // not set here keep the defaults of Typeset::Style.
    static const Typeset::Style style = [] {
        Typeset::Style s;
        s.stylesheetID = Typeset::kNoStylesheet;
        s.fontName = UTF8String("Helvetica");
        s.size = 10;
        s.black = 100;
        return s;
    }();
    return style;
}

// Face, size and tracking are all set on each call, so one FontSpec can serve labels of different
// styles without a setting left over from the last one. The font keeps these settings afterwards.
void MeasureLabel(FontSpec& font, const Typeset::Style& style, const UTF8String& text, TextExtents& extents) {
    font.face = style.fontName;
    font.SetSize(static_cast<float>(style.size));
    font.SetTracking(static_cast<float>(style.letterSpacing));
    TextMeasurer::Measure(font, text, extents);
}

void DrawLabel(IGraphicsPort& port, FontSpec& font, const Typeset::Style& style, Vector2& anchor, int placement,
               bool centred, const TextExtents& symbol, const UTF8String& text) {
    port.set_font_size(static_cast<float>(style.size));
    port.set_font_face(style.fontName);
    const LabelColour colour = LabelColourOf(style);
    port.set_source_rgba(colour.red, colour.green, colour.blue, 1);

    TextExtents e = symbol;
    // A centred symbol comes with its own extents already measured by the caller; for a name, the
    // extents passed in are the symbol's, so the name has to be measured here.
    if (!centred) MeasureLabel(font, style, text, e);
    // With a bearing of 7 and the anchor at y = 100 the baseline is 96.5, so the text reaches from
    // 96.5 to 103.5, evenly about the point.
    double baseline = anchor.y - e.fYBearing * 0.5;
    if (centred) {
        anchor.x -= e.fWidth * 0.5;
    } else {
        // Columns of the keypad: left of the symbol, centred, right of it.
        switch (placement) {
            // For an anchor at 100, a symbol 6 wide and a name 40 wide, the name starts at 100 - 3
            // - 40 = 57 and ends at 97, the symbol's left edge. In the right-hand column it would
            // start at 103.
            case 1: case 4: case 7: anchor.x -= symbol.fWidth * 0.5 + e.fWidth; break;
            case 2: case 5: case 8: anchor.x -= e.fWidth * 0.5; break;
            case 3: case 6: case 9: anchor.x += symbol.fWidth * 0.5; break;
            default: break;
        }
        if (placement >= 1 && placement <= 3) baseline += e.fHeight;
        else if (placement >= 7 && placement <= 9) baseline -= e.fHeight;
    }

    // The port is given only size and face, not the tracking. Without tracking the whole text can
    // go out in one call; otherwise the loop below has to space the characters itself.
    if (style.letterSpacing == 0) {
        port.show_text(anchor.x, baseline, text);
        return;
    }
    std::vector<UTF8String> characters;
    UTF8String::Characters(text, characters);
    // A separate pen position, so that anchor.x still holds the start of the text on return. From
    // 57, advances of 8 and 7 put the next characters at 65 and 72.
    double x = anchor.x;
    for (const UTF8String& character : characters) {
        port.show_text(x, baseline, character);
        TextExtents one;
        MeasureLabel(font, style, character, one);
        // The measured advance holds the tracking already.
        x += one.fXAdvance;
    }
}

void DrawTypesetLabels(const MapPageItemChurnDescriptor::Class& map, IGraphicsPort& port) {
    IFullProjection& projection = *map.fFullProjection;
    const RangeTestScope rangeTest(projection, true);
    const GraphicsMatrix toLayer = map.fMatrix * DisplayMatrix(*map.fRangeMap, map.fResolution);
    const std::vector<DatabaseAttr::Class> databases = map.fDatabases;
    for (std::size_t i = 0; i < databases.size(); ++i) {
        const DatabaseAttr::Class& record = databases[i];
        if (!record.fActive || record.fKind != DatabaseAttr::kTextDatabase) continue;
        UTF8String path;
        if (!record.fLink.Resolve(&path, [](const UTF8String& candidate) { return File::Exist(candidate); })) continue;
        // Tested before the database is constructed, so that a file of another format is passed
        // over and not parsed.
        if (!Typeset::IsTypesetDatabase(path)) continue;
        const Typeset::Database database(path);
        const std::shared_ptr<Typeset::NextTypeset> toponyms = database.Toponyms();
        Typeset::Toponym toponym;
        // The first toponym is fetched ahead of the group, so a database without any opens no
        // group at all.
        if (!toponyms->Next(toponym)) continue;

        const ScopedTransparencyGroup group(port, 1.0F);
        const LineStyle dot = map.fLineStyles->Resolve(Path::Intern(UTF8String("Coverage/City")));
        FontSpec symbolFont, nameFont;
        do {
            const Vector2 at = projection.Forward(AtHeightZero(toponym.location)) * toLayer;
            // Positions that cannot be projected, or that the range test refuses, arrive as NaN.
            // In a do-while loop, continue jumps to the condition, so the next toponym is still
            // fetched.
            if (std::isnan(at.x) || std::isnan(at.y)) continue;
            TextExtents symbol;
            if (toponym.marker.s == "\\") {
                const double radius = dot.GetWidth() * 0.5;
                // When the style does not apply, the dot is left out, but the extents below are
                // set all the same and the name keeps its place.
                if (dot.Apply(port)) {
                    port.circle(at.x, at.y, radius);
                    port.fill();
                }
                symbol.fWidth = symbol.fHeight = symbol.fXAdvance = radius;
            } else if (!toponym.marker.empty()) {
                const Typeset::Style& style = StyleOf(database, toponym.markerStylesheetID);
                MeasureLabel(symbolFont, style, toponym.marker, symbol);
                // DrawLabel moves the anchor it is given, so symbol and name each get a fresh copy
                // of the projected point.
                Vector2 anchor = at;
                DrawLabel(port, symbolFont, style, anchor, 0, true, symbol, toponym.marker);
            }
            // Comes after the symbol is drawn, so a toponym without a name still shows its marker.
            if (toponym.name.empty()) continue;
            Vector2 anchor = at;
            DrawLabel(port, nameFont, StyleOf(database, toponym.nameStylesheetID), anchor, toponym.placement, false,
                      symbol, toponym.name);
        } while (toponyms->Next(toponym));
    }
}

}  // namespace Render
