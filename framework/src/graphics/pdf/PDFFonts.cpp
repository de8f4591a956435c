#include "graphics/pdf/PDFFonts.h"

#include "graphics/fonts/Fonts.h"
#include "runtime/formatting/Formatting.h"

#include <podofo/podofo.h>

#include <cstring>
#include <mutex>
#include <tuple>

using namespace PoDoFo;

CachedPDFFont::~CachedPDFFont() {
    if (face) FT_Done_Face(face);
    face = nullptr;
    fontData.reset();
}

CachedPDFFont* GetCachedFont(CachedPDFFontMap& map, const UTF8String& faceName) {
    if (const auto found = map.find(faceName.s); found != map.end()) return found->second.get();

    auto font = std::make_shared<CachedPDFFont>();
    font->faceName = faceName;
    font->fontData = Fonts::LoadFontData(faceName, font->fontDataSize);
    if (!font->fontData || font->fontDataSize == 0) return nullptr;

    Fonts::Initialize();
    FT_Library library = Fonts::GetFreeTypeLibrary();
    const auto* data = reinterpret_cast<const FT_Byte*>(font->fontData.get());
    const auto size = static_cast<FT_Long>(font->fontDataSize);
    FT_Face probe = nullptr;
    if (FT_New_Memory_Face(library, data, size, -1, &probe) != 0) return nullptr;
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);

    for (FT_Long i = 0; i < faces && !font->face; ++i) {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, data, size, i, &face) != 0) continue;
        const char* name = FT_Get_Postscript_Name(face);
        if (name && UTF8String(name) == faceName) font->face = face;
        else FT_Done_Face(face);
    }
    if (!font->face) return nullptr;
    if (FT_Select_Charmap(font->face, FT_ENCODING_UNICODE) != 0) return nullptr;

    font->embeddable = Fonts::IsEmbeddable(font->face);
    font->italic = Fonts::IsItalic(faceName);
    font->bold = Fonts::IsBold(faceName);
    font->subset = font->embeddable;
    font->kind = Fonts::GetFontTechnology(font->face);
    font->fullName = Fonts::GetDisplayName(faceName);
    switch (font->kind) {
    case CachedPDFFont::kSFNT:
        // The subsetter takes TrueType outlines only; CFF-flavoured OpenType is referred to,
        // never embedded.
        font->cffOutlines = font->fontDataSize >= 4 && std::memcmp(font->fontData.get(), "OTTO", 4) == 0;
        if (font->cffOutlines) font->embeddable = font->subset = false;
        break;
    case CachedPDFFont::kType1:
    case CachedPDFFont::kCID:
        break;
    default:
        return nullptr;
    }
    CachedPDFFont* result = font.get();
    map.emplace(faceName.s, std::move(font));
    return result;
}

namespace {

struct UsableFontKey {
    const PdfDocument* document;
    std::uint32_t header;
    std::string name;
    const PdfEncoding* encoding;
    bool subset;
    // Every key made has embed equal to subset, so embed takes no part in the comparison.
    bool embed;

    friend bool operator<(const UsableFontKey& a, const UsableFontKey& b) {
        return std::tie(a.document, a.header, a.name, a.encoding, a.subset) <
               std::tie(b.document, b.header, b.name, b.encoding, b.subset);
    }
};

// Only the export thread uses the table, but a lock costs nothing next to making a font and keeps
// a second export from corrupting it.
struct UsableFontTable {
    std::mutex lock;
    std::map<UsableFontKey, PdfFont*> fonts;
};

UsableFontTable& Table() {
    static UsableFontTable* table = new UsableFontTable;  // lives until the program ends
    return *table;
}

}  // namespace

PdfFont* CreateUsableFont(PdfDocument* document, FT_Face face, const UTF8String& name, const UTF8String& path,
                          const PdfEncoding* encoding, bool subset, bool embed, bool bold, bool italic) {
    UsableFontTable& table = Table();
    const UsableFontKey key{document, name.header, name.s, encoding, subset, embed};
    std::lock_guard<std::mutex> guard(table.lock);
    if (const auto found = table.fonts.find(key); found != table.fonts.end()) return found->second;

    // This PDF library reports a font it cannot make (an unreadable file, outlines it cannot
    // subset) by an error rather than a null font; either way the fallbacks follow.
    PdfFont* font = nullptr;
    const char* file = path.empty() ? nullptr : path.c_str();
    try {
        if (subset) {
            font = document->CreateFontSubset(name.c_str(), bold, italic, false, encoding, file);
        } else if (embed) {
            font = document->CreateFont(name.c_str(), bold, italic, false, encoding,
                                        PdfFontCache::eFontCreationFlags_None, true, file);
        } else if (face && file) {
            // Referred to, not embedded: only the face's metrics go into the file. This PDF
            // library cannot make a font from an open FreeType face (it builds a name from a null
            // file name), so it reads the face's own file instead.
            font = document->CreateFont(name.c_str(), bold, italic, false, encoding,
                                        PdfFontCache::eFontCreationFlags_None, false, file);
        }
    } catch (const PdfError&) {
        font = nullptr;
    }
    if (!font) {
        font = document->CreateFont("Helvetica", bold, italic, false,
                                    PdfEncodingFactory::GlobalMacRomanEncodingInstance(),
                                    PdfFontCache::eFontCreationFlags_AutoSelectBase14, false, nullptr);
    }
    if (!font) {
        font = document->CreateFont("Arial", bold, italic, false,
                                    PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                    PdfFontCache::eFontCreationFlags_None, false, nullptr);
    }
    if (!font) throw Formatting::Exception("PDF export error: Cannot create usable font");
    table.fonts.emplace(key, font);
    return font;
}

void ReleaseUsableFonts(const PdfDocument* document) {
    UsableFontTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    std::erase_if(table.fonts, [&](const auto& entry) { return entry.first.document == document; });
}
