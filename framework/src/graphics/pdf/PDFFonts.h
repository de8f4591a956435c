#pragma once
// Fonts of PDF export. A text's face name (a PostScript name of the font table) becomes a PDF font
// in two cached stages: once per export, the face is read from its file and what PDF output may
// do with it is decided (CachedPDFFont, in the export's CachedPDFFontMap); once per document, name,
// encoding and mode, the PDF font itself is made (CreateUsableFont, in a process-wide table).
//
// What a text font becomes:
//   SFNT (TrueType outlines), embeddable:   subset, embedded, identity encoding
//   OpenType with CFF outlines ("OTTO"):    made from the FreeType face, not embedded, Mac Roman
//   any face whose licence forbids embedding (fsType): from the FreeType face, not embedded, Mac Roman
//   Type 1 or CID-keyed, embeddable:        subset, embedded, Mac Roman
// When the PDF library cannot make the font, the standard Helvetica stands in, then Arial (which
// the system's font substitution serves with a metric-compatible face).

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace PoDoFo {
class PdfDocument;
class PdfEncoding;
class PdfFont;
}  // namespace PoDoFo

struct CachedPDFFont {
    // Kinds of face, as the font table classifies them.
    enum Kind : std::int32_t { kUnusable = 0, kType1 = 1, kSFNT = 2, kCID = 3 };

    CachedPDFFont() = default;
    // Closes the face before freeing the data it reads from.
    ~CachedPDFFont();
    CachedPDFFont(const CachedPDFFont&) = delete;
    CachedPDFFont& operator=(const CachedPDFFont&) = delete;

    UTF8String faceName;  // the PostScript name it was made for
    std::unique_ptr<unsigned char[]> fontData;  // the whole font file
    std::uint64_t fontDataSize = 0;
    FT_Face face = nullptr;  // the face of that name, Unicode character map selected
    bool embeddable = false;
    bool subset = false;
    bool italic = false;
    bool bold = false;
    std::int32_t kind = kUnusable;
    bool cffOutlines = false;  // the file starts with "OTTO"
    UTF8String fullName;  // the font table's full name: the name the PDF font is made under
};

// The cached fonts of one export, by face name (byte-wise). Destroy it only after the document
// has been closed.
using CachedPDFFontMap = std::map<std::string, std::shared_ptr<CachedPDFFont>>;

// The cached font of a face name, made and entered on first use; null (and nothing entered) when
// the name's file holds no usable face of that PostScript name. Font table errors for an unknown
// name pass through.
CachedPDFFont* GetCachedFont(CachedPDFFontMap& map, const UTF8String& faceName);

// The PDF font of the document for the name, encoding and mode, made once per document: a subset
// from the file, an embedded font from the file, or (neither mode, with a face) a font referred to
// by the face's metrics, not embedded. When that fails or is not asked for, "Helvetica" (standard,
// Mac Roman) and then "Arial" (Win ANSI) stand in; the font is remembered under the requested key.
// Never null: throws Formatting::Exception "PDF export error: Cannot create usable font" when no
// font at all can be made. The font belongs to the document.
PoDoFo::PdfFont* CreateUsableFont(PoDoFo::PdfDocument* document, FT_Face face, const UTF8String& name,
                                  const UTF8String& path, const PoDoFo::PdfEncoding* encoding, bool subset,
                                  bool embed, bool bold, bool italic);

// Forgets every usable font made for the document. Call it before the document is destroyed: a
// later document may be given the same address, and must never be handed a font of this one.
void ReleaseUsableFonts(const PoDoFo::PdfDocument* document);

// Calls ReleaseUsableFonts for its document when it goes out of scope, however the export ends.
class UsableFontsOfDocument {
public:
    explicit UsableFontsOfDocument(const PoDoFo::PdfDocument* document) : fDocument(document) {}
    ~UsableFontsOfDocument() { ReleaseUsableFonts(fDocument); }
    UsableFontsOfDocument(const UsableFontsOfDocument&) = delete;
    UsableFontsOfDocument& operator=(const UsableFontsOfDocument&) = delete;

private:
    const PoDoFo::PdfDocument* fDocument;
};
