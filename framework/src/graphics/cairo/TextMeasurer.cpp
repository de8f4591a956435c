#include "graphics/cairo/TextMeasurer.h"

#include "graphics/cairo/CairoFonts.h"
#include "graphics/cairo/CairoStatus.h"
#include "runtime/encoding/Encodings.h"
#include "runtime/formatting/Formatting.h"

#include <memory>
#include <mutex>

namespace {

struct Shared {
    std::mutex lock;
    std::shared_ptr<cairo_surface_t> surface;
    std::shared_ptr<cairo_t> context;
    // What is selected on the context. Cleared with the context after an error, so that a new
    // context always gets its face and size.
    UTF8String face;
    bool hasFace = false;
    float size = 0;
};

// The font engine refuses sizes not far above this (about 2e4 points fails), and a refused size
// leaves the face's cached scaled font in error for every later caller. Larger sizes are measured
// here and scaled: measuring is unhinted, so extents grow in proportion to the size.
constexpr float kLargestMeasuredSize = 1024;

Shared& State() {
    static Shared* shared = new Shared;  // lives to the end of the process, whoever measures last
    return *shared;
}

// Checks the shared context; an error releases it and is thrown.
void Check(Shared& shared) {
    const cairo_status_t status = cairo_status(shared.context.get());
    if (status == CAIRO_STATUS_SUCCESS) return;
    shared.context.reset();
    shared.hasFace = false;
    shared.size = 0;
    CheckCairoStatus(status);
}

}  // namespace

void TextMeasurer::Measure(const FontSpec& font, const UTF8String& text, TextExtents& extents) {
    Shared& shared = State();
    std::lock_guard<std::mutex> lock(shared.lock);
    if (!shared.surface) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        if (surface == nullptr || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            throw Formatting::Exception("Cannot create TextMeasurer cairo image surface");
        }
        shared.surface.reset(surface, cairo_surface_destroy);
    }
    if (!shared.context) {
        cairo_t* context = cairo_create(shared.surface.get());
        if (context == nullptr || cairo_status(context) == CAIRO_STATUS_NO_MEMORY) {
            cairo_destroy(context);
            throw Formatting::Exception("Cannot create TextMeasurer cairo context");
        }
        shared.context.reset(context, cairo_destroy);
        SetTextOptions(context);
    }
    cairo_t* context = shared.context.get();
    if (!shared.hasFace || !(font.face == shared.face)) {
        shared.face = font.face;
        shared.hasFace = true;
        SelectFontFace(context, font.face);
        Check(shared);
    }
    const bool scaled = font.size > kLargestMeasuredSize;
    const float size = scaled ? kLargestMeasuredSize : font.size;
    if (size != shared.size) {
        shared.size = size;
        cairo_set_font_size(context, size);
        Check(shared);
    }
    cairo_text_extents_t cairoExtents;
    cairo_text_extents(context, text.c_str(), &cairoExtents);
    Check(shared);
    if (scaled) {
        const double factor = static_cast<double>(font.size) / kLargestMeasuredSize;
        for (double* v : {&cairoExtents.x_bearing, &cairoExtents.y_bearing, &cairoExtents.width, &cairoExtents.height,
                          &cairoExtents.x_advance, &cairoExtents.y_advance})
            *v *= factor;
    }

    std::size_t characters = 0;
    Encodings::MeasureUTF8toUTF32(text.s.data(), text.s.data() + text.s.size(), characters);
    const double tracking = static_cast<double>(characters) * font.tracking;
    extents.fXBearing = cairoExtents.x_bearing;
    extents.fYBearing = -cairoExtents.y_bearing;
    extents.fWidth = cairoExtents.width + tracking;
    extents.fHeight = cairoExtents.height;
    extents.fXAdvance = cairoExtents.x_advance + tracking;
    extents.fYAdvance = cairoExtents.y_advance;
}
