#include "graphics/cairo/CairoFonts.h"

#include "graphics/fonts/Fonts.h"

#include <map>
#include <mutex>
#include <utility>

#include <cairo-ft.h>

namespace {

// One cairo face per font file and face index, made on first use and kept for the life of the
// process (a map draws with a handful of fonts). The faces come from a FreeType library of their
// own: FreeType wants faces of one library opened one at a time, and this cache's lock is what
// serialises them; cairo serialises its own use of each face.
class FaceCache {
public:
    cairo_font_face_t* Get(const Fonts::FontNameTable& font) {
        std::lock_guard<std::mutex> lock(fLock);
        const auto key = std::make_pair(font.filePath, font.faceIndex);
        if (const auto found = fFaces.find(key); found != fFaces.end()) return found->second;
        if (fLibrary == nullptr && FT_Init_FreeType(&fLibrary) != 0) fLibrary = nullptr;
        if (fLibrary == nullptr) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(fLibrary, font.filePath.c_str(), font.faceIndex, &face) != 0) return nullptr;
        // Outlines only: embedded bitmaps would draw a face differently at the sizes they cover.
        cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_BITMAP);
        if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(cairoFace);
            FT_Done_Face(face);
            return nullptr;
        }
        fFaces.emplace(key, cairoFace);
        return cairoFace;
    }

private:
    std::mutex fLock;
    FT_Library fLibrary = nullptr;
    std::map<std::pair<UTF8String, std::int32_t>, cairo_font_face_t*> fFaces;
};

FaceCache& Faces() {
    static FaceCache* cache = new FaceCache;  // never destroyed: faces may be in use at exit
    return *cache;
}

}  // namespace

void SelectFontFace(cairo_t* context, const UTF8String& postScriptName) {
    if (const auto font = Fonts::GetRecord(postScriptName)) {
        if (cairo_font_face_t* face = Faces().Get(*font)) {
            cairo_set_font_face(context, face);
            return;
        }
    }
    cairo_select_font_face(context, postScriptName.c_str(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
}

void SetTextOptions(cairo_t* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(context, options);
    cairo_font_options_destroy(options);
}
