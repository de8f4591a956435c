#pragma once
// The font table: the process-wide catalogue of the installed fonts the program can draw and
// embed, keyed by PostScript name (the name text items, labels and set_font_face carry). Built
// once, by the first query, from the system's font catalogue (fontconfig here) and checked face
// by face with FreeType: only fonts that both accept stay. Besides the look-ups, the module owns
// the process-wide FreeType library and classifies FreeType faces for PDF embedding.
//
// Which catalogue entries become records (the others are skipped, never an error): a PostScript
// name and a full name, neither longer than 1000 UTF-16 units; a style other than oblique; a
// face of type CFF, TrueType, TrueType collection or bitmap, held in exactly one file whose path
// is shorter than 4092 UTF-16 units. A later entry with the same PostScript name replaces the
// earlier. Then every font file is opened with FreeType and each face kept only when it has a
// family name not starting with ".", is scalable and not multiple-master, is CID-keyed, SFNT or
// has glyph names, and has a PostScript name without spaces that names a record; the first such
// face of each display name enters the display-name map, and records whose display name never
// entered it are dropped.
//
// The default font is the display name of the first face entered, replaced by a regular
// "Helvetica" family face, or by a regular "Calibri" face while the default is not "Helvetica".
// The files are visited in the catalogue's order, and the fontconfig catalogue lists fonts by
// their closeness to a regular Helvetica, so without those two the default is the system's own
// stand-in for it.
//
// Threads: any thread may call anything. One thread builds while the others wait; queries read
// under the shared lock and return copies.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Fonts {

// The record of one usable font; never changed after the build.
struct FontNameTable {
    UTF8String displayName;  // the full name, as font menus show it
    UTF8String faceName;     // such as "Bold Italic"; may be empty
    UTF8String familyName;
    UTF8String filePath;     // the one file that holds the face
    std::int32_t faceIndex = 0;  // the face's index in that file (non-zero in collections)
    bool bold = false;       // weight 600 or more
    bool italic = false;
    std::uint8_t faceKind = 0;  // 1 CFF, 2 TrueType or a collection's face, 5 bitmap
};

// Error texts by code; a name fills "Font ^1: ^2".
class Error : public std::exception {
public:
    static constexpr std::int32_t kPostScriptNameTooLong = 0;
    static constexpr std::int32_t kCannotMakeFont = 1;
    static constexpr std::int32_t kLengthMismatch = 2;
    static constexpr std::int32_t kNoTempFont = 3;
    static constexpr std::int32_t kNoSuchFont = 4;
    static constexpr std::int32_t kNoFontContext = 5;
    static constexpr std::int32_t kCannotIterate = 6;
    static constexpr std::int32_t kUnknownIterationError = 7;
    static constexpr std::int32_t kNoFontName = 8;

    explicit Error(std::int32_t code);
    Error(std::int32_t code, const UTF8String& fontName);
    std::int32_t Code() const noexcept { return fCode; }
    const char* what() const noexcept override { return fMessage.c_str(); }

    // The text of a code; "Unknown error" for codes outside 0..8.
    static const char* CodeText(std::int32_t code) noexcept;

private:
    std::int32_t fCode;
    std::string fMessage;
};

// Builds the table when it has not been built yet; Error kNoFontContext when the build throws
// (the next query tries again).
void Initialize();

// The file of a font; Error kNoSuchFont (with the name) when the name is unknown (case
// matters) or its record has no file.
UTF8String LookupFont(const UTF8String& postScriptName);
// The whole font file in a new array, its length in `size`; a file of more than 50,000,000
// bytes gives no array and size 0. Error kCannotMakeFont (with the name) for an unknown name;
// errors of the file layer pass through.
std::unique_ptr<unsigned char[]> LoadFontData(const UTF8String& postScriptName, std::uint64_t& size);
// The largest font file LoadFontData reads.
constexpr std::uint64_t kMaxFontFileBytes = 50000000;

// Answers for names not in the table: the empty name, or false.
UTF8String GetDisplayName(const UTF8String& postScriptName);
UTF8String GetPostScriptName(const UTF8String& displayName);
bool IsBold(const UTF8String& postScriptName);
bool IsItalic(const UTF8String& postScriptName);
// A copy of the record, or none.
std::shared_ptr<const FontNameTable> GetRecord(const UTF8String& postScriptName);
// The default font's display name; empty when no font qualified.
UTF8String GetDefaultFontName();
// The PostScript name of the table's font that stands in for `name`: `name` itself when the table
// has it; else the system's closest match to `name` taken as a family (a regular, upright face,
// by fontconfig's rules, as the cairo port's own selection matches a name it does not know) when
// the table has that; else the default font's; empty when there is none.
UTF8String SubstituteFont(const UTF8String& name);
// Every (display name, PostScript name) of the display-name map, sorted by display name.
void ListFonts(std::vector<std::pair<UTF8String, UTF8String>>& fonts);
// The process-wide FreeType library (after Initialize). FreeType wants the opening and closing
// of faces on one library serialised: its callers take turns (the PDF export runs on one thread).
FT_Library GetFreeTypeLibrary();

// Classification of an open face; these do not touch the table.
// 0 not scalable or multiple-master; else 3 CID-keyed, 2 SFNT, 1 glyph names, 0 otherwise.
std::int32_t GetFontTechnology(FT_Face face);
// True when the low 16 bits of fsType are 0 (installable) or include editable embedding (8).
bool IsEmbeddable(FT_Face face);
// For an internally CID-keyed face with registry "Adobe": Japan1 2, Korea1 3, CNS1 4, GB1 5;
// 0 otherwise.
std::int32_t GetCIDOrdering(FT_Face face);
// Bits 0 and 1 always; bit 2 Adobe-Japan1, 3 Adobe-Korea1, 4 Adobe-CNS1, 5 Adobe-GB1: a CID-keyed
// face its ordering's bit, any other face a bit per probe character it has a glyph for
// (U+8FBC Japan1, U+CE31 Korea1, U+4F28 CNS1, U+51AF GB1).
std::uint8_t GetCharacterCollections(FT_Face face);

// --- The catalogue the table is built from. ---

// One installed font as the system catalogue describes it. Names are English (or the first
// language given); empty means the catalogue had none.
struct CatalogueEntry {
    enum Style : std::uint8_t { kNormal = 0, kOblique = 1, kItalic = 2 };
    enum FaceType : std::uint8_t { kCFF = 0, kTrueType = 1, kCollection = 2, kBitmap = 3, kOther = 4 };

    UTF8String postScriptName;
    UTF8String fullName;
    UTF8String faceName;
    UTF8String familyName;
    UTF8String filePath;
    std::int32_t faceIndex = 0;
    std::int32_t weight = 400;  // 1..1000, 400 regular, 700 bold
    Style style = kNormal;
    FaceType type = kOther;
    std::int32_t fileCount = 1;
};

using Catalogue = std::function<std::vector<CatalogueEntry>()>;

// The installed fonts as fontconfig lists them, nearest to a regular Helvetica first.
std::vector<CatalogueEntry> SystemCatalogue();

// Makes the next query rebuild the table from `catalogue` (none: the system's). For tests, which
// must not run queries on other threads meanwhile.
void RebuildFrom(Catalogue catalogue);

}  // namespace Fonts
