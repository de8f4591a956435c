/*
 * Keeps a process-wide table of installed fonts, looked up by PostScript name or by display name,
 * and answers questions about open FreeType faces. The table is built on first use: catalogue
 * entries become records, their files are opened with FreeType, and records whose display name no
 * accepted face confirmed are dropped. Lookups go through Read, which calls Initialize and then
 * reads under a shared spin lock, while a mutex admits one builder at a time. A failed build
 * leaves the table still due, so the next lookup tries again. The functions that take an FT_Face
 * use neither the table nor the locks.
 */
#include "graphics/fonts/Fonts.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/files/FileAccess.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/SpinLock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fontconfig/fontconfig.h>
#include FT_TYPE1_TABLES_H
#include FT_CID_H

namespace Fonts {

namespace {

using Record = std::shared_ptr<const FontNameTable>;

// What a build publishes.
struct Table {
    // Records are shared and const, so one handed out by GetRecord stays valid after a rebuild
    // replaces the table.
    std::unordered_map<UTF8String, Record> records;         // by PostScript name
    std::unordered_map<UTF8String, UTF8String> postScript;  // display name -> PostScript name
    // A display name, not a PostScript name; SubstituteFont translates it through postScript.
    // Empty when the scan confirmed no face.
    UTF8String defaultFont;
};

// The longest name the catalogue may give, and the longest file paths the build and the scan take.
constexpr std::size_t kMaxNameUnits = 1000;
// Counted in UTF-16 units, while the scan limit below counts bytes; both are exclusive. A path of
// 4091 units can take up to 12273 bytes in UTF-8, so one that passes here may still be skipped by
// ScanFile.
constexpr std::size_t kMaxPathUnits = 4092;
constexpr std::size_t kMaxScanPathBytes = 9182;

struct Globals {
    // Cleared only after a table has been published, so it stays true when a build fails.
    std::atomic<bool> mustBuild{true};
    std::mutex buildLock;  // one builder; the others wait here, not in a spin
    Catalogue catalogue;   // empty: the system's; guarded by buildLock
    Table table;           // guarded by the shared spin lock
    // Replaced only by a build, under buildLock.
    FT_Library library = nullptr;
};

// A function-local static is constructed on the first call, so the state is ready even for a
// caller running during static initialisation.
Globals& G() {
    static Globals globals;
    return globals;
}

// Text that does not convert is measured by its byte count instead, so malformed names still meet
// the length limits.
std::size_t UTF16Units(const UTF8String& text) {
    std::size_t count = 0;
    if (Encodings::MeasureUTF8toUTF16(text.s.data(), text.s.data() + text.s.size(), count) != ConversionOk)
        return text.s.size();
    return count;
}

bool Usable(const UTF8String& name) { return !name.empty() && UTF16Units(name) <= kMaxNameUnits; }

// The record a catalogue entry makes, or none when the entry is skipped.
Record MakeRecord(const CatalogueEntry& entry) {
    // An entry needs both names: the PostScript name becomes the key of its record, and the
    // display name links that record to the scan.
    if (!Usable(entry.postScriptName) || !Usable(entry.fullName)) return nullptr;
    if (entry.style == CatalogueEntry::kOblique) return nullptr;
    if (entry.type == CatalogueEntry::kOther || entry.fileCount != 1) return nullptr;
    if (entry.filePath.empty() || UTF16Units(entry.filePath) >= kMaxPathUnits) return nullptr;
    auto record = std::make_shared<FontNameTable>();
    record->displayName = entry.fullName;
    // An overlong face or family name is blanked and does not cost the entry its record. A blank
    // family name cannot match the family rules in UpdateDefault.
    record->faceName = UTF16Units(entry.faceName) <= kMaxNameUnits ? entry.faceName : UTF8String();
    record->familyName = UTF16Units(entry.familyName) <= kMaxNameUnits ? entry.familyName : UTF8String();
    record->filePath = entry.filePath;
    record->faceIndex = entry.faceIndex;
    // Weights are on the OpenType scale, so semibold (600) already counts as bold while medium
    // (500) does not.
    record->bold = entry.weight >= 600;
    record->italic = entry.style == CatalogueEntry::kItalic;
    // Plain TrueType files and collections both get 2; kOther was turned away above.
    record->faceKind = entry.type == CatalogueEntry::kCFF ? 1 : entry.type == CatalogueEntry::kBitmap ? 5 : 2;
    return record;
}

// Applies the default rules to a record whose display name is new.
void UpdateDefault(UTF8String& defaultFont, const FontNameTable& record) {
    // The first record gives a provisional default, which a regular Helvetica or Calibri may
    // replace. The Calibri rule looks at the current default's display name, not its family.
    // Scanned in the order Arial, Calibri, Helvetica, the default moves through all three; once it
    // is "Helvetica", a later Calibri leaves it alone.
    const bool regular = !record.bold && !record.italic;
    if (defaultFont.empty()) defaultFont = record.displayName;
    if (record.familyName.s == "Helvetica" && regular) defaultFont = record.displayName;
    if (record.familyName.s == "Calibri" && regular && defaultFont.s != "Helvetica") defaultFont = record.displayName;
}

// Whether the scan accepts an open face; its PostScript name in `name` when it does.
bool AcceptFace(FT_Face face, UTF8String& name) {
    // Faces without a family name, or with one starting with a dot, are left out of the table.
    if (face->family_name == nullptr || face->family_name[0] == '.') return false;
    if (!FT_IS_SCALABLE(face) || FT_HAS_MULTIPLE_MASTERS(face)) return false;
    // These are the same tests as in GetFontTechnology, so a face accepted here has a nonzero
    // technology there.
    if (!FT_IS_CID_KEYED(face) && !FT_IS_SFNT(face) && !FT_HAS_GLYPH_NAMES(face)) return false;
    const char* postScript = FT_Get_Postscript_Name(face);
    if (postScript == nullptr || std::strchr(postScript, ' ') != nullptr) return false;
    name = UTF8String(postScript);
    return true;
}

bool FileHasBytes(const UTF8String& path) {
    try {
        return File::Open(path, File::kRead)->GetSize() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// Opens every face of one file and enters the faces that name records.
void ScanFile(FT_Library library, const UTF8String& path, Table& table) {
    if (path.size() >= kMaxScanPathBytes) return;
    FT_Face probe = nullptr;
    // Face index -1 asks FreeType only for the number of faces in the file; the probe must still
    // be released.
    if (FT_New_Face(library, path.c_str(), -1, &probe) != 0) return;
    const FT_Long faces = probe->num_faces;
    FT_Done_Face(probe);
    for (FT_Long index = 0; index < faces; ++index) {
        if (!FileHasBytes(path)) continue;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0) continue;
        UTF8String postScript;
        const bool accepted = AcceptFace(face, postScript);
        // Closed before any of the tests below can skip to the next face, so no path through the
        // loop leaks it.
        FT_Done_Face(face);
        if (!accepted) continue;
        // The face's own PostScript name must equal one from the catalogue; a face the catalogue
        // does not name is ignored.
        const auto record = table.records.find(postScript);
        if (record == table.records.end()) continue;
        const UTF8String& display = record->second->displayName;
        // The first face to claim a display name keeps it. Skipping later ones before
        // UpdateDefault also keeps duplicates from influencing the default.
        if (table.postScript.count(display) != 0) continue;
        UpdateDefault(table.defaultFont, *record->second);
        table.postScript.emplace(display, postScript);
    }
}

Table Build(FT_Library library, const Catalogue& catalogue) {
    Table table;
    // The catalogue runs while Initialize holds buildLock, so a supplied one must not call
    // anything here that reads the table: that would lock the same mutex again on this thread.
    const std::vector<CatalogueEntry> entries = catalogue ? catalogue() : SystemCatalogue();
    std::vector<UTF8String> paths;  // each once, in catalogue order
    std::unordered_set<UTF8String> seen;
    for (const CatalogueEntry& entry : entries) {
        Record record = MakeRecord(entry);
        if (!record) continue;
        // Catalogue order is kept because UpdateDefault starts from the first face accepted. A
        // file with several faces is listed once and ScanFile goes through all its faces.
        if (seen.insert(record->filePath).second) paths.push_back(record->filePath);
        // A later entry with the same PostScript name replaces the earlier record.
        table.records[entry.postScriptName] = std::move(record);
    }
    for (const UTF8String& path : paths) ScanFile(library, path, table);
    // The test goes by display name, so a record that shares its display name with a confirmed
    // face stays too. GetRecord then finds it, while GetPostScriptName gives the face that claimed
    // the name first.
    std::erase_if(table.records, [&](const auto& entry) { return table.postScript.count(entry.second->displayName) == 0; });
    return table;
}

// Reads under the shared lock after making sure the table exists.
template <class F>
auto Read(F&& read) {
    // Must come before the shared lock is taken, since a build takes the same lock exclusively to
    // publish. It throws when the build fails, so each lookup can throw kNoFontContext.
    Initialize();
    SharedSpinLock lock;
    lock.LockShared();
    // The auto return type yields a value, never a reference into the table, which another thread
    // may swap once the lock is gone.
    return read(G().table);
}

Record Find(const Table& table, const UTF8String& postScriptName) {
    const auto found = table.records.find(postScriptName);
    return found == table.records.end() ? nullptr : found->second;
}

// The English entry of a fontconfig list of names (or the first), with its language list.
UTF8String EnglishName(FcPattern* font, const char* object, const char* languageObject) {
    FcChar8* first = nullptr;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, object, i, &value) == FcResultMatch; ++i) {
        if (i == 0) first = value;
        FcChar8* language = nullptr;
        // A name without a language tag cannot match as English, but as the first entry it can
        // still be the fallback.
        if (FcPatternGetString(font, languageObject, i, &language) != FcResultMatch) continue;
        const std::string_view lang(reinterpret_cast<const char*>(language));
        // Only these exact tags match; a name tagged "en-gb" is passed over.
        if (lang == "en" || lang == "en-us" || lang == "en-US") return UTF8String(reinterpret_cast<const char*>(value));
    }
    return first ? UTF8String(reinterpret_cast<const char*>(first)) : UTF8String();
}

// Takes the first value of the property, and gives an empty string when the pattern has none or it
// is not a string.
UTF8String StringOf(FcPattern* font, const char* object) {
    FcChar8* value = nullptr;
    return FcPatternGetString(font, object, 0, &value) == FcResultMatch ? UTF8String(reinterpret_cast<const char*>(value))
                                                                       : UTF8String();
}

CatalogueEntry::FaceType FaceTypeOf(FcPattern* font, const UTF8String& path, int index) {
    const UTF8String format = StringOf(font, FC_FONTFORMAT);
    if (format.s == "CFF") return CatalogueEntry::kCFF;
    if (format.s == "TrueType") {
        // A nonzero index proves that the file holds several faces; for face 0 only the file
        // extension can tell.
        const bool collection = index != 0 || path.s.ends_with(".ttc") || path.s.ends_with(".TTC") ||
                                path.s.ends_with(".otc") || path.s.ends_with(".OTC");
        return collection ? CatalogueEntry::kCollection : CatalogueEntry::kTrueType;
    }
    if (format.s == "PCF" || format.s == "BDF") return CatalogueEntry::kBitmap;
    // Other formats, such as Type 1, end here, and MakeRecord then skips them.
    return CatalogueEntry::kOther;
}

}  // namespace

Error::Error(std::int32_t code) : fCode(code), fMessage(CodeText(code)) {}

// Code 4 with the font name Foo gives "Font Foo: The font of that name does not exist".
Error::Error(std::int32_t code, const UTF8String& fontName)
    : fCode(code), fMessage(Formatting::Substitute(UTF8String("Font ^1: ^2"), fontName, UTF8String(CodeText(code))).s) {}

// The code is the index into the texts, so their order must follow the numbering of the codes.
// Negative codes and those from 9 up get the general text.
const char* Error::CodeText(std::int32_t code) noexcept {
    static const char* const kTexts[] = {
        "The PostScript name is too long",
        "Unable to make the font or a substitute",
        "Reported length differs from read length",
        "The temp font to be deleted doesn't exist",
        "The font of that name does not exist",
        "Could not make font context",
        "Could not iterate fonts",
        "Unknown error while iterating over fonts",
        "Cannot get name of font",
    };
    return code >= 0 && code < 9 ? kTexts[code] : "Unknown error";
}

void Initialize() {
    Globals& g = G();
    // The acquire load pairs with the release store below: a thread that sees false also sees the
    // finished table and library, without touching the mutex.
    if (!g.mustBuild.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> builder(g.buildLock);
    // Checked again because another thread may have finished the build while this one waited for
    // the mutex.
    if (!g.mustBuild.load(std::memory_order_acquire)) return;
    try {
        // No reader holds a face of the old library while a build is due: it is only rebuilt after
        // a failed build or for a test.
        if (g.library != nullptr) FT_Done_FreeType(g.library);
        g.library = nullptr;
        if (FT_Init_FreeType(&g.library) != 0) {
            // Reset so that the next attempt does not pass a failed handle to FT_Done_FreeType.
            g.library = nullptr;
            throw Error(Error::kNoFontContext);
        }
        Table table = Build(g.library, g.catalogue);
        {
            SharedSpinLock lock;
            lock.LockExclusive();
            // The slow scan is already done, so readers are held up only for the swap. The old
            // contents move into the local table, which outlives this block and is destroyed after
            // it.
            std::swap(g.table, table);
        }
        g.mustBuild.store(false, std::memory_order_release);
    } catch (...) {
        // Whatever went wrong, callers see this one code. A library opened before the failure
        // stays in g.library and is released by the next attempt.
        throw Error(Error::kNoFontContext);
    }
}

UTF8String LookupFont(const UTF8String& postScriptName) {
    const Record record = GetRecord(postScriptName);
    if (!record || record->filePath.empty()) throw Error(Error::kNoSuchFont, postScriptName);
    return record->filePath;
}

std::unique_ptr<unsigned char[]> LoadFontData(const UTF8String& postScriptName, std::uint64_t& size) {
    // Cleared first and set again only after the read, so it is 0 whenever this throws or returns
    // null.
    size = 0;
    const Record record = GetRecord(postScriptName);
    if (!record) throw Error(Error::kCannotMakeFont, postScriptName);
    const std::shared_ptr<File::IFileAccess> file = File::Open(record->filePath, File::kRead);
    const std::uint64_t length = file->GetSize();
    // A file over the limit is reported by a null result, not by an exception, so callers have to
    // test for both.
    if (length > kMaxFontFileBytes) return nullptr;
    auto data = std::make_unique<unsigned char[]>(static_cast<std::size_t>(length));
    file->Read(data.get(), length);
    size = length;
    return data;
}

UTF8String GetDisplayName(const UTF8String& postScriptName) {
    const Record record = GetRecord(postScriptName);
    return record ? record->displayName : UTF8String();
}

UTF8String GetPostScriptName(const UTF8String& displayName) {
    return Read([&](const Table& table) {
        const auto found = table.postScript.find(displayName);
        return found == table.postScript.end() ? UTF8String() : found->second;
    });
}

bool IsBold(const UTF8String& postScriptName) {
    const Record record = GetRecord(postScriptName);
    return record && record->bold;
}

bool IsItalic(const UTF8String& postScriptName) {
    const Record record = GetRecord(postScriptName);
    return record && record->italic;
}

// Gives null for an unknown name. The bold, italic and display name lookups turn that into false
// or an empty string, while LookupFont and LoadFontData throw.
std::shared_ptr<const FontNameTable> GetRecord(const UTF8String& postScriptName) {
    return Read([&](const Table& table) { return Find(table, postScriptName); });
}

UTF8String GetDefaultFontName() {
    return Read([](const Table& table) { return table.defaultFont; });
}

UTF8String SubstituteFont(const UTF8String& name) {
    // A font in the table stands for itself, without consulting fontconfig.
    if (GetRecord(name)) return name;
    UTF8String matched;
    if (FcInit() != FcFalse) {
        FcPattern* pattern = FcPatternCreate();
        // The name is matched as a family name, with regular weight and roman slant, whatever
        // style it may spell out.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultMatch;
        if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
            matched = StringOf(font, FC_POSTSCRIPT_NAME);
            FcPatternDestroy(font);
        }
        FcPatternDestroy(pattern);
    }
    // Fontconfig can pick a font that the build left out, so its answer counts only if the table
    // has it. Otherwise the default font is used, and with an empty table the result is an empty
    // name.
    if (!matched.empty() && GetRecord(matched)) return matched;
    return GetPostScriptName(GetDefaultFontName());
}

void ListFonts(std::vector<std::pair<UTF8String, UTF8String>>& fonts) {
    Read([&](const Table& table) {
        // The caller's list is cleared only once the table is available, so a failed build leaves
        // it unchanged.
        fonts.clear();
        fonts.reserve(table.postScript.size());
        for (const auto& entry : table.postScript) fonts.emplace_back(entry.first, entry.second);
        return 0;
    });
    // Hash map order is arbitrary, so the pairs are sorted by display name. This happens after
    // Read has returned, to keep the time under the spin lock short.
    std::sort(fonts.begin(), fonts.end());
}

// The handle belongs to this module and must not be freed by callers. A later build releases it
// together with the faces opened from it, so they must be closed before one runs.
FT_Library GetFreeTypeLibrary() {
    Initialize();
    return G().library;
}

std::int32_t GetFontTechnology(FT_Face face) {
    if (!FT_IS_SCALABLE(face) || FT_HAS_MULTIPLE_MASTERS(face)) return 0;
    // The order matters. An OpenType font with CID-keyed outlines is also an SFNT and must give 3,
    // not 2; an SFNT may also have glyph names and must give 2, not 1.
    if (FT_IS_CID_KEYED(face)) return 3;
    if (FT_IS_SFNT(face)) return 2;
    if (FT_HAS_GLYPH_NAMES(face)) return 1;
    return 0;
}

bool IsEmbeddable(FT_Face face) {
    const FT_UShort flags = FT_Get_FSType_Flags(face);
    // Installable embedding is the value 0, so it needs an equality test and not a bit test. Flags
    // 0x0108 pass through the editable bit, while 0x0100 alone or 0x0004 (preview and print) fail.
    return flags == FT_FSTYPE_INSTALLABLE_EMBEDDING || (flags & FT_FSTYPE_EDITABLE_EMBEDDING) != 0;
}

std::int32_t GetCIDOrdering(FT_Face face) {
    FT_Bool internal = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(face, &internal) != 0 || !internal) return 0;
    const char* registry = nullptr;
    const char* ordering = nullptr;
    FT_Int supplement = 0;
    if (FT_Get_CID_Registry_Ordering_Supplement(face, &registry, &ordering, &supplement) != 0) return 0;
    if (registry == nullptr || ordering == nullptr || std::strcmp(registry, "Adobe") != 0) return 0;
    const std::string_view name(ordering);
    // These numbers are also the bit positions used by GetCharacterCollections. Any other
    // ordering, such as Identity, gives 0.
    return name == "Japan1" ? 2 : name == "Korea1" ? 3 : name == "CNS1" ? 4 : name == "GB1" ? 5 : 0;
}

std::uint8_t GetCharacterCollections(FT_Face face) {
    // Bits 0 and 1 are set for every face; bits 2 to 5 follow the numbers of GetCIDOrdering.
    std::uint8_t mask = 3;
    FT_Bool internal = 0;
    if (FT_Get_CID_Is_Internally_CID_Keyed(face, &internal) == 0 && internal)
        return static_cast<std::uint8_t>(mask | (1u << GetCIDOrdering(face)));
    // Other faces are probed with one character for each collection, looked up in the charmap
    // currently selected. With none selected each lookup gives 0 and the mask stays 3; a face with
    // all four characters gives 63.
    if (FT_Get_Char_Index(face, 0xCE31) != 0) mask |= 1u << 3;
    if (FT_Get_Char_Index(face, 0x51AF) != 0) mask |= 1u << 5;
    if (FT_Get_Char_Index(face, 0x4F28) != 0) mask |= 1u << 4;
    if (FT_Get_Char_Index(face, 0x8FBC) != 0) mask |= 1u << 2;
    return mask;
}

std::vector<CatalogueEntry> SystemCatalogue() {
    std::vector<CatalogueEntry> entries;
    if (FcInit() == FcFalse) return entries;
    // Every font, ordered by closeness to a regular Helvetica, so that the first face the scan
    // accepts is the system's stand-in for it.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Helvetica"));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // FcFalse turns trimming off; otherwise fontconfig would drop fonts that add no characters to
    // those sorted before them.
    FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (fonts == nullptr) return entries;
    entries.reserve(static_cast<std::size_t>(fonts->nfont));
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        CatalogueEntry entry;
        entry.postScriptName = StringOf(font, FC_POSTSCRIPT_NAME);
        entry.fullName = EnglishName(font, FC_FULLNAME, FC_FULLNAMELANG);
        entry.faceName = EnglishName(font, FC_STYLE, FC_STYLELANG);
        entry.familyName = EnglishName(font, FC_FAMILY, FC_FAMILYLANG);
        entry.filePath = StringOf(font, FC_FILE);
        int index = 0;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        // Named instances of variable fonts carry their instance number above the face index.
        if ((index >> 16) != 0) continue;
        entry.faceIndex = index;
        double weight = FC_WEIGHT_REGULAR;
        FcPatternGetDouble(font, FC_WEIGHT, 0, &weight);
        // Converts from fontconfig's weight scale to OpenType's, where MakeRecord has its bold
        // limit: 80 becomes 400 and 200 becomes 700. Adding 0.5 rounds to the nearest integer.
        entry.weight = static_cast<std::int32_t>(FcWeightToOpenTypeDouble(weight) + 0.5);
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(font, FC_SLANT, 0, &slant);
        entry.style = slant == FC_SLANT_OBLIQUE ? CatalogueEntry::kOblique
                      : slant == FC_SLANT_ITALIC ? CatalogueEntry::kItalic
                                                 : CatalogueEntry::kNormal;
        entry.type = FaceTypeOf(font, entry.filePath, index);
        // A font without a file gets a count of 0, which makes MakeRecord skip it.
        entry.fileCount = entry.filePath.empty() ? 0 : 1;
        entries.push_back(std::move(entry));
    }
    FcFontSetSortDestroy(fonts);
    return entries;
}

// Only marks the table as due; the next call that needs it does the build. Taking buildLock waits
// for a running build to end, so the catalogue is not replaced while in use. An empty catalogue
// returns to the system's fonts.
void RebuildFrom(Catalogue catalogue) {
    Globals& g = G();
    std::lock_guard<std::mutex> builder(g.buildLock);
    g.catalogue = std::move(catalogue);
    g.mustBuild.store(true, std::memory_order_release);
}

}  // namespace Fonts
