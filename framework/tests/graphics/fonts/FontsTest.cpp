// The font table: face classification over committed tiny fonts (make-fonts.py), the catalogue
// and scan rules over catalogues made of those fonts, and the system table against fc-list.

#include "graphics/fonts/Fonts.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include <fontconfig/fontconfig.h>

namespace {

// LUM_TEST_DATA_DIR is a macro supplied by the build and has to expand to a string.
std::string DataPath(const char* name) { return std::string(LUM_TEST_DATA_DIR) + "/" + name; }

// A face opened for the length of a scope, from a file or from bytes that outlive it.
class Face {
public:
    // A failed open leaves a null face and throws nothing, so callers check get() before they use
    // it. The index selects a face within a collection file.
    Face(const std::string& path, FT_Long index) {
        if (FT_New_Face(Fonts::GetFreeTypeLibrary(), path.c_str(), index, &fFace) != 0) fFace = nullptr;
    }
    // FreeType reads from the caller's buffer for as long as the face is open and makes no copy.
    // The string must therefore stay alive and unchanged until this object is destroyed.
    explicit Face(const std::string& bytes) {
        if (FT_New_Memory_Face(Fonts::GetFreeTypeLibrary(), reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &fFace) != 0)
            fFace = nullptr;
    }
    ~Face() {
        if (fFace != nullptr) FT_Done_Face(fFace);
    }
    // A copy would hold the same handle, and the second destructor would release a face that is
    // already gone.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face get() const { return fFace; }

private:
    FT_Face fFace = nullptr;
};

// One font face and the answers expected for it from the four classification functions.
struct ClassificationRow {
    const char* file;
    int index;
    std::int32_t technology;
    bool embeddable;
    std::int32_t cidOrdering;
    int collections;
};

TEST(FontClassification, TinyFontsOfEachKind) {
    // The technology follows the container first: the same kind of CID-keyed program gives 3 when
    // bare and 2 inside OpenType. The collections are sums of bits: 3 without probe characters, 7
    // = 3 + 4 with the Japan1 probe, 35 = 3 + 32 for the GB1 font. The added bits, 1 << 2 and 1 <<
    // 5, match the orderings 2 and 5 in the column before.
    const ClassificationRow rows[] = {
        {"lumtest-truetype.ttf", 0, 2, true, 0, 7},     // TrueType with the Adobe-Japan1 probe
        {"lumtest-cff.otf", 0, 2, true, 0, 7},          // OpenType with CFF outlines, editable
        {"lumtest-restricted.ttf", 0, 2, false, 0, 7},  // fsType 0x0002
        {"lumtest-collection.ttc", 0, 2, true, 0, 3},   // no probe characters
        {"lumtest-collection.ttc", 1, 2, true, 0, 3},
        {"lumtest-bare.cff", 0, 1, true, 0, 7},         // glyph names without SFNT (uni8FBC maps)
        {"lumtest-variable.ttf", 0, 0, true, 0, 7},     // multiple masters
        {"lumtest-cid-japan1.cff", 0, 3, true, 2, 7},   // a bare CID-keyed program
        {"lumtest-cid-japan1.otf", 0, 2, true, 2, 7},   // CID-keyed CFF inside OpenType: SFNT
        {"lumtest-cid-gb1.otf", 0, 2, true, 5, 35},
    };
    for (const ClassificationRow& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " face " + std::to_string(row.index));
        Face face(DataPath(row.file), row.index);
        // The calls below need an open face, so a font that cannot be opened ends the test here.
        ASSERT_NE(face.get(), nullptr);
        EXPECT_EQ(Fonts::GetFontTechnology(face.get()), row.technology);
        EXPECT_EQ(Fonts::IsEmbeddable(face.get()), row.embeddable);
        EXPECT_EQ(Fonts::GetCIDOrdering(face.get()), row.cidOrdering);
        EXPECT_EQ(Fonts::GetCharacterCollections(face.get()), row.collections);
    }
}

// The bytes of a font file with the fsType word of its OS/2 table replaced (FreeType does not
// check table checksums).
std::string WithFSType(const std::string& font, std::uint16_t fsType) {
    // Works on a copy and walks the SFNT table directory. The number of tables is the 16-bit word
    // at offset 4; the 16-byte records start at offset 12, each with a four-byte tag and, 8 bytes
    // in, the table's offset in the file.
    std::string bytes = font;
    // SFNT numbers are big-endian. The cast to an unsigned byte matters where char is signed: 0x80
    // would otherwise be extended to a negative number and spoil the upper bits.
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>((std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1])); };
    const auto u32 = [&](std::size_t at) { return (std::uint32_t{u16(at)} << 16) | u16(at + 2); };
    const std::uint16_t tables = u16(4);
    for (std::uint16_t i = 0; i < tables; ++i) {
        // The third record (i = 2) starts at 12 + 32 = 44, and its table offset is read at 52.
        const std::size_t record = 12 + 16 * std::size_t{i};
        if (bytes.compare(record, 4, "OS/2") != 0) continue;
        const std::size_t at = u32(record + 8) + 8;  // fsType follows version, xAvgCharWidth, weight, width
        // The high byte goes first, so 0x0108 is stored as 01 08.
        bytes[at] = static_cast<char>(fsType >> 8);
        bytes[at + 1] = static_cast<char>(fsType & 0xff);
        return bytes;
    }
    // A font without the table cannot carry the flags, so the test data is wrong and the test
    // should stop instead of checking unchanged bytes.
    throw std::runtime_error("no OS/2 table");
}

TEST(FontClassification, EmbeddingFollowsTheInstallableAndEditableBits) {
    std::string font;
    File::ReadAll(UTF8String(DataPath("lumtest-truetype.ttf")), font);
    // The expected rule is that an fsType of zero or one with bit 0x0008 allows embedding. 0x0108
    // passes because it contains 0x0008; 0x0100 alone fails although neither 0x0002 nor 0x0004 is
    // set.
    const std::pair<std::uint16_t, bool> rows[] = {
        {0x0000, true}, {0x0008, true}, {0x0108, true}, {0x0002, false}, {0x0004, false}, {0x0104, false}, {0x0100, false},
    };
    for (const auto& [fsType, embeddable] : rows) {
        // Declared before the face so that it is destroyed after it; the face reads from these
        // bytes.
        const std::string bytes = WithFSType(font, fsType);
        Face face(bytes);
        ASSERT_NE(face.get(), nullptr);
        // Confirms that FreeType sees the patched word. Without this a patch at the wrong place
        // could look like a wrong answer from IsEmbeddable.
        EXPECT_EQ(FT_Get_FSType_Flags(face.get()), fsType);
        EXPECT_EQ(Fonts::IsEmbeddable(face.get()), embeddable) << "fsType " << fsType;
    }
}

TEST(FontErrors, MessagesByCodeWithAndWithoutAName) {
    // With a name the text is prefixed by "Font", the name and a colon; without one the bare
    // message is returned. Codes that have no text of their own, such as 9 and -1, share "Unknown
    // error", while Code() keeps the number it was given.
    EXPECT_STREQ(Fonts::Error(4, UTF8String("Foo-Bar")).what(), "Font Foo-Bar: The font of that name does not exist");
    EXPECT_STREQ(Fonts::Error(5).what(), "Could not make font context");
    EXPECT_STREQ(Fonts::Error(0).what(), "The PostScript name is too long");
    EXPECT_STREQ(Fonts::Error(8).what(), "Cannot get name of font");
    EXPECT_STREQ(Fonts::Error(9).what(), "Unknown error");
    EXPECT_STREQ(Fonts::Error(-1, UTF8String("X")).what(), "Font X: Unknown error");
    EXPECT_EQ(Fonts::Error(3).Code(), 3);
}

// --- Tables built from catalogues of the tiny fonts. ---

Fonts::CatalogueEntry Entry(const char* postScript, const char* file, const char* fullName, const char* family = "Lumtest Sans",
                            std::int32_t weight = 400, Fonts::CatalogueEntry::Style style = Fonts::CatalogueEntry::kNormal) {
    // The entry describes a face as a catalogue would, and nothing is checked here: the file may
    // be missing or may hold a face of another name, which some tests rely on. The type is
    // TrueType whatever the file holds, so tests that need another type change it afterwards.
    Fonts::CatalogueEntry entry;
    entry.postScriptName = UTF8String(postScript);
    entry.fullName = UTF8String(fullName);
    // Uses the same limit of 600 that the table applies for bold, so the face name agrees with the
    // weight.
    entry.faceName = UTF8String(weight >= 600 ? "Bold" : "Regular");
    entry.familyName = UTF8String(family);
    entry.filePath = UTF8String(DataPath(file));
    entry.weight = weight;
    entry.style = style;
    entry.type = Fonts::CatalogueEntry::kTrueType;
    return entry;
}

class FontTable : public ::testing::Test {
protected:
    // The font table is shared by the whole process. A catalogue left behind would be seen by the
    // SystemFontTable tests, which expect the system's fonts.
    void TearDown() override { Fonts::RebuildFrom(nullptr); }

    static void Use(std::vector<Fonts::CatalogueEntry> entries) {
        // The entries are captured by value because the table is built at the first query, after
        // Use has returned, and the function may be called again if a build fails.
        Fonts::RebuildFrom([entries] { return entries; });
    }
};

TEST_F(FontTable, RecordsOfAcceptedFaces) {
    Use({Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular"),
         Entry("LumtestPair-Two", "lumtest-collection.ttc", "Lumtest Pair Two", "Lumtest Pair")});
    const auto record = Fonts::GetRecord(UTF8String("LumtestSans-Regular"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->displayName.s, "Lumtest Sans Regular");
    EXPECT_EQ(record->familyName.s, "Lumtest Sans");
    EXPECT_EQ(record->faceName.s, "Regular");
    // LookupFont answers with the path of the font file, not with a name.
    EXPECT_EQ(Fonts::LookupFont(UTF8String("LumtestSans-Regular")).s, DataPath("lumtest-truetype.ttf"));
    EXPECT_EQ(Fonts::GetDisplayName(UTF8String("LumtestPair-Two")).s, "Lumtest Pair Two");
    EXPECT_EQ(Fonts::GetPostScriptName(UTF8String("Lumtest Pair Two")).s, "LumtestPair-Two");
    std::vector<std::pair<UTF8String, UTF8String>> fonts;
    // Each pair holds the display name first and the PostScript name second. The pair font comes
    // first although it was catalogued second; "Lumtest Pair Two" sorts before "Lumtest Sans
    // Regular".
    Fonts::ListFonts(fonts);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].first.s, "Lumtest Pair Two");
    EXPECT_EQ(fonts[1].second.s, "LumtestSans-Regular");
    // Answers for names not in the table.
    EXPECT_TRUE(Fonts::GetDisplayName(UTF8String("Nothing")).empty());
    // These queries answer an unknown name with an empty string or false. LookupFont and
    // LoadFontData throw for one.
    EXPECT_TRUE(Fonts::GetPostScriptName(UTF8String("Nothing")).empty());
    EXPECT_FALSE(Fonts::IsBold(UTF8String("Nothing")));
    EXPECT_FALSE(Fonts::IsItalic(UTF8String("Nothing")));
}

TEST_F(FontTable, LookupIsCaseSensitive) {
    Use({Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular")});
    try {
        // Differs from the registered name in nothing but case.
        Fonts::LookupFont(UTF8String("lumtestsans-regular"));
        FAIL() << "found";
    } catch (const Fonts::Error& e) {
        EXPECT_EQ(e.Code(), 4);
        EXPECT_STREQ(e.what(), "Font lumtestsans-regular: The font of that name does not exist");
    }
    std::uint64_t size = 1;
    try {
        // The name is a prefix of a registered one, so this also shows that a partial name does
        // not match. The code is 1 here and not the 4 of LookupFont, so callers can tell the two
        // failures apart.
        Fonts::LoadFontData(UTF8String("LumtestSans"), size);
        FAIL() << "loaded";
    } catch (const Fonts::Error& e) {
        EXPECT_EQ(e.Code(), 1);
        EXPECT_STREQ(e.what(), "Font LumtestSans: Unable to make the font or a substitute");
    }
}

TEST_F(FontTable, CatalogueAndScanRules) {
    using Style = Fonts::CatalogueEntry::Style;
    // One catalogue entry and whether it should get into the table. For a rejected entry bold and
    // italic are false as well, because the table answers false for names it does not know, even
    // for the oblique row.
    struct Row {
        const char* what;
        Fonts::CatalogueEntry entry;
        bool present;
        bool bold;
        bool italic;
    };
    Fonts::CatalogueEntry cff = Entry("LumtestCFF-Regular", "lumtest-cff.otf", "Lumtest CFF Regular");
    cff.type = Fonts::CatalogueEntry::kCFF;
    Fonts::CatalogueEntry otherType = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular");
    otherType.type = Fonts::CatalogueEntry::kOther;
    Fonts::CatalogueEntry twoFiles = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular");
    // The same face as in the accepted "regular" row; the file count is the only reason for its
    // rejection.
    twoFiles.fileCount = 2;
    Fonts::CatalogueEntry longName = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "");
    // The 1001 and 1000 character names sit on both sides of the limit: 1000 is the longest full
    // name accepted.
    longName.fullName = UTF8String(std::string(1001, 'x'));
    Fonts::CatalogueEntry longestName = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "");
    longestName.fullName = UTF8String(std::string(1000, 'x'));
    // Most rejected rows differ from an accepted one in a single property, so a failure points to
    // one rule. Some rules use the entry (type, style, file count, full name), others need the
    // font file opened: a face whose own PostScript name is not the entry's is rejected even
    // though the file exists.
    const Row rows[] = {
        {"regular", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular"), true, false, false},
        {"weight 600 is bold", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "S", "F", 600), true, true, false},
        {"weight 599 is not", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "S", "F", 599), true, false, false},
        {"italic", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "S", "F", 400, Style::kItalic), true, false, true},
        {"oblique", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "S", "F", 400, Style::kOblique), false, false, false},
        {"CFF face", cff, true, false, false},
        {"other face type", otherType, false, false, false},
        {"two files", twoFiles, false, false, false},
        {"full name of 1001 units", longName, false, false, false},
        {"full name of 1000 units", longestName, true, false, false},
        {"no full name", Entry("LumtestSans-Regular", "lumtest-truetype.ttf", ""), false, false, false},
        {"space in the face's name", Entry("Lumtest Spaced", "lumtest-spaced.ttf", "Spaced"), false, false, false},
        {"hidden family", Entry("LumtestHidden-Regular", "lumtest-hidden.ttf", "Hidden"), false, false, false},
        {"multiple masters", Entry("LumtestVariable-Regular", "lumtest-variable.ttf", "Variable"), false, false, false},
        {"no such face in the file", Entry("LumtestOther", "lumtest-truetype.ttf", "Other"), false, false, false},
        {"missing file", Entry("LumtestSans-Regular", "missing.ttf", "Missing"), false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The entry is alone in its table, so the default font name is empty exactly when the
        // entry was rejected.
        Use({row.entry});
        const auto record = Fonts::GetRecord(row.entry.postScriptName);
        EXPECT_EQ(static_cast<bool>(record), row.present);
        EXPECT_EQ(Fonts::IsBold(row.entry.postScriptName), row.bold);
        EXPECT_EQ(Fonts::IsItalic(row.entry.postScriptName), row.italic);
        EXPECT_EQ(Fonts::GetDefaultFontName().empty(), !row.present);
        if (record) {
            // The kind follows the type stated by the catalogue: 1 for CFF and 2 for TrueType.
            EXPECT_EQ(record->faceKind, row.entry.type == Fonts::CatalogueEntry::kCFF ? 1 : 2);
        }
    }
}

TEST_F(FontTable, ARecordStaysWhenAnotherFaceRegisteredItsDisplayName) {
    // The hidden face never registers; the regular one registers the shared display name first.
    Use({Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Shared"), Entry("LumtestHidden-Regular", "lumtest-hidden.ttf", "Shared"),
         Entry("LumtestPair-One", "lumtest-collection.ttc", "Shared")});
    // Alone in a catalogue this face gets no record, as the "hidden family" row shows. Here
    // "Shared" is already registered when its turn comes, and the record stays.
    EXPECT_TRUE(Fonts::GetRecord(UTF8String("LumtestHidden-Regular")));
    EXPECT_TRUE(Fonts::GetRecord(UTF8String("LumtestPair-One")));
    // The display name leads to the face that registered it first, whatever records came later.
    EXPECT_EQ(Fonts::GetPostScriptName(UTF8String("Shared")).s, "LumtestSans-Regular");
    std::vector<std::pair<UTF8String, UTF8String>> fonts;
    Fonts::ListFonts(fonts);
    // The list has one pair per registered display name, so three records that share a name count
    // once.
    EXPECT_EQ(fonts.size(), 1u);
}

TEST_F(FontTable, ALaterEntryOfTheSameNameReplacesTheEarlier) {
    Use({Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "First"), Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Second")});
    // Here the PostScript names are equal, so the last entry wins; for equal display names the
    // first one does.
    EXPECT_EQ(Fonts::GetDisplayName(UTF8String("LumtestSans-Regular")).s, "Second");
}

TEST_F(FontTable, NoFontGivesAnEmptyTable) {
    Use({});
    EXPECT_TRUE(Fonts::GetDefaultFontName().empty());
    // Starts with a pair in it to show that ListFonts replaces the contents and does not append to
    // them.
    std::vector<std::pair<UTF8String, UTF8String>> fonts{{UTF8String("x"), UTF8String("y")}};
    Fonts::ListFonts(fonts);
    EXPECT_TRUE(fonts.empty());
}

TEST_F(FontTable, DefaultFontRules) {
    const auto helvetica = Entry("Lumtest-Helvetica", "lumtest-helvetica.ttf", "Helvetica", "Helvetica");
    const auto helveticaBold = Entry("Lumtest-HelveticaBold", "lumtest-helveticabold.ttf", "Helvetica Bold", "Helvetica", 700);
    const auto calibri = Entry("Lumtest-Calibri", "lumtest-calibri.ttf", "Calibri", "Calibri");
    const auto arial = Entry("Lumtest-Arial", "lumtest-arial.ttf", "Arial", "Arial");
    const auto sans = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular");
    // A catalogue in a fixed order and the display name of the default font it should give. The
    // order is part of the input.
    struct Row {
        std::vector<Fonts::CatalogueEntry> entries;
        const char* expected;
    };
    // A regular Helvetica wins from any position, then Calibri, and otherwise the first entry
    // stands. Arial has no preference: it wins before the sans font and loses after it. A bold
    // Helvetica counts only by being first, so it beats Arial but gives way to Calibri.
    const Row rows[] = {
        {{calibri, arial, helvetica}, "Helvetica"},
        {{helvetica, calibri, arial}, "Helvetica"},
        {{arial, helvetica, calibri}, "Helvetica"},
        {{calibri, arial}, "Calibri"},
        {{arial, calibri}, "Calibri"},
        {{arial, sans}, "Arial"},
        {{sans, arial}, "Lumtest Sans Regular"},
        {{helveticaBold, arial}, "Helvetica Bold"},  // a bold Helvetica is only first
        {{helveticaBold, calibri}, "Calibri"},
    };
    for (const Row& row : rows) {
        Use(row.entries);
        EXPECT_EQ(Fonts::GetDefaultFontName().s, row.expected);
    }
}

TEST_F(FontTable, AStandInForANameTheTableLacks) {
    const auto arial = Entry("Lumtest-Arial", "lumtest-arial.ttf", "Arial", "Arial");
    const auto sans = Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular");
    // Arial comes first and neither font is preferred, so Arial is the default that the
    // substitutions below fall back on.
    Use({arial, sans});
    EXPECT_EQ(Fonts::SubstituteFont(UTF8String("LumtestSans-Regular")).s, "LumtestSans-Regular");  // known: itself
    // The system's match for these names is none of the table's fonts: the default font stands in.
    EXPECT_EQ(Fonts::SubstituteFont(UTF8String("Helvetica")).s, "Lumtest-Arial");
    EXPECT_EQ(Fonts::SubstituteFont(UTF8String("")).s, "Lumtest-Arial");
    Use({});
    // An empty table has no default to offer, and the answer is an empty name, not an exception.
    EXPECT_TRUE(Fonts::SubstituteFont(UTF8String("Helvetica")).empty());
}

TEST(SystemFontTable, TheStandInIsTheSystemsMatch) {
    // With the system's fonts, a name the table lacks gets the face fontconfig matches to it.
    if (Fonts::GetRecord(UTF8String("Helvetica"))) GTEST_SKIP() << "Helvetica is installed";
    // Returns a PostScript name, which is why it can be looked up as a record and compared with
    // the output of fc-match.
    const std::string standIn = Fonts::SubstituteFont(UTF8String("Helvetica")).s;
    if (Fonts::GetDefaultFontName().empty()) GTEST_SKIP() << "no fonts";
    ASSERT_FALSE(standIn.empty());
    EXPECT_TRUE(Fonts::GetRecord(UTF8String(standIn)));
    // The format prints the PostScript name alone, without a line end, so the output can be
    // compared as it is.
    FILE* pipe = ::popen("fc-match -f '%{postscriptname}' Helvetica", "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // At most 255 bytes are read, and the count returned gives the length of the string built from
    // them.
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, pipe);
    ::pclose(pipe);
    const std::string matched(buffer, n);
    // The system's match may be a face that the table's own rules leave out. There is then no
    // record to expect, and the comparison is skipped.
    if (Fonts::GetRecord(UTF8String(matched))) { EXPECT_EQ(standIn, matched); }
}

TEST_F(FontTable, AFailedBuildIsTriedAgain) {
    int calls = 0;
    // The first call fails and later ones succeed. The counter is captured by reference so the
    // test can see how often the catalogue was asked.
    Fonts::RebuildFrom([&calls] {
        if (++calls == 1) throw std::runtime_error("catalogue unavailable");
        return std::vector<Fonts::CatalogueEntry>{Entry("LumtestSans-Regular", "lumtest-truetype.ttf", "Lumtest Sans Regular")};
    });
    try {
        // RebuildFrom itself did not throw; the catalogue is asked by this first query. Its
        // runtime_error does not get through as such but arrives as a font error with code 5.
        Fonts::GetDefaultFontName();
        FAIL() << "built";
    } catch (const Fonts::Error& e) {
        EXPECT_EQ(e.Code(), 5);
        EXPECT_STREQ(e.what(), "Could not make font context");
    }
    // The same function is asked again without a new RebuildFrom, so a failure is not remembered
    // as an empty table.
    EXPECT_EQ(Fonts::GetDefaultFontName().s, "Lumtest Sans Regular");
    // One failed and one successful call; a finished table is not built again.
    EXPECT_EQ(calls, 2);
}

TEST_F(FontTable, FontDataUpToFiftyMillionBytes) {
    std::string font;
    File::ReadAll(UTF8String(DataPath("lumtest-truetype.ttf")), font);
    const UTF8String folder = File::GetSystemTempFolder();
    std::vector<std::string> paths;
    // The largest size accepted and the first one refused.
    for (std::uint64_t size : {std::uint64_t{50000000}, std::uint64_t{50000001}}) {
        // The font, then zeros (which FreeType never reads) up to the size; sparse on disk.
        const std::string path = folder.s + "lumfonttest-" + std::to_string(size) + "-" + std::to_string(::getpid()) + ".ttf";
        {
            // The inner block lets go of the file before the font code opens it by path.
            auto file = File::Open(UTF8String(path), File::kCreate);
            file->Write(font.data(), font.size());
            file->SetSize(size);
        }
        paths.push_back(path);
    }
    // The empty file name only fills the parameter; the path is replaced by that of the sized file
    // before the entry is used.
    auto entry = Entry("LumtestSans-Regular", "", "Sized");
    entry.filePath = UTF8String(paths[0]);
    Use({entry});
    std::uint64_t size = 0;
    auto data = Fonts::LoadFontData(entry.postScriptName, size);
    ASSERT_TRUE(data);
    EXPECT_EQ(size, 50000000u);
    // Compares the leading bytes that come from the real font; the rest of the buffer is padding.
    EXPECT_EQ(std::memcmp(data.get(), font.data(), font.size()), 0);
    // Frees the 50 million bytes before the next table is built.
    data.reset();

    entry.filePath = UTF8String(paths[1]);
    Use({entry});
    // Set to a value that is neither the old nor the expected one, so the zero below must have
    // been written by the refused call.
    size = 7;
    // A font that is too large gives a null result and size 0, whereas an unknown name throws.
    EXPECT_FALSE(Fonts::LoadFontData(entry.postScriptName, size));
    EXPECT_EQ(size, 0u);
    for (const std::string& path : paths) std::remove(path.c_str());
}

// --- The system's table against fc-list. ---

struct Listed {
    // One line of fc-list. The three names are already reduced to a single language.
    std::string family, fullName, style, postScript, format, file;
    // In fontconfig's own weight scale, which has to be converted before it is compared with 600.
    double weight;
    int slant, index;
    bool variable;
};

// Both arguments are comma-separated lists in the same order. For values "A,B" with languages
// "ja,en" the result is "B". Without an English entry the first value is taken, and an empty list
// gives an empty string.
std::string FirstEnglish(const std::string& values, const std::string& languages) {
    std::vector<std::string> v, l;
    std::stringstream vs(values), ls(languages);
    for (std::string item; std::getline(vs, item, ',');) v.push_back(item);
    for (std::string item; std::getline(ls, item, ',');) l.push_back(item);
    // Stops at the shorter list, so a value without a language is never paired with a wrong one.
    for (std::size_t i = 0; i < v.size() && i < l.size(); ++i)
        if (l[i] == "en" || l[i] == "en-us") return v[i];
    return v.empty() ? std::string() : v[0];
}

std::vector<Listed> ListedFonts() {
    std::vector<Listed> fonts;
    // The doubled backslashes pass \t and \n to fc-list as written, and it expands them itself.
    // The order of the 13 fields must match the indexes used below.
    FILE* pipe = ::popen("fc-list -f '%{family}\\t%{familylang}\\t%{fullname}\\t%{fullnamelang}\\t%{style}\\t%{stylelang}\\t"
                         "%{postscriptname}\\t%{fontformat}\\t%{weight}\\t%{slant}\\t%{index}\\t%{variable}\\t%{file}\\n'",
                         "r");
    // A failed start looks like an empty list, for which the test is skipped.
    if (pipe == nullptr) return fonts;
    char line[8192];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::vector<std::string> fields;
        // Cuts the line end off, which would otherwise become part of the file path in the last
        // field.
        std::stringstream in(std::string(line, std::strcspn(line, "\n")));
        for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
        // Empty fields between tabs still count, so a font that lacks a name keeps 13. Another
        // count means the columns have shifted, and the line is dropped.
        if (fields.size() != 13) continue;
        Listed font;
        font.family = FirstEnglish(fields[0], fields[1]);
        font.fullName = FirstEnglish(fields[2], fields[3]);
        font.style = FirstEnglish(fields[4], fields[5]);
        font.postScript = fields[6];
        font.format = fields[7];
        // Text that is not a number reads as 0 here and in the two conversions below.
        font.weight = std::atof(fields[8].c_str());
        font.slant = std::atoi(fields[9].c_str());
        font.index = std::atoi(fields[10].c_str());
        font.variable = fields[11] == "True";
        font.file = fields[12];
        fonts.push_back(font);
    }
    ::pclose(pipe);
    return fonts;
}

TEST(SystemFontTable, AgreesWithFcList) {
    const std::vector<Listed> listed = ListedFonts();
    if (listed.empty()) GTEST_SKIP() << "fc-list lists no fonts";
    // The entries the table must hold: faces of the accepted types, not oblique, with their own
    // PostScript name, not variable. Names listed more than once are left out (either may win).
    std::map<std::string, int> uses;
    // Counts the names over the whole list before any filtering, because a face that is skipped
    // below can still compete for the same name.
    for (const Listed& font : listed) ++uses[font.postScript];
    int compared = 0;
    for (const Listed& font : listed) {
        if (font.format != "TrueType" && font.format != "CFF") continue;
        // Fontconfig puts the number of a variable font's named instance into the upper 16 bits of
        // the index, so anything above 0xffff is an instance and not a face of its own.
        if (font.slant == FC_SLANT_OBLIQUE || font.variable || font.index > 0xffff || uses[font.postScript] != 1) continue;
        // Mirrors the scan rules: no empty PostScript name, none with a space, and no family that
        // starts with a dot. rfind with position 0 looks at the start of the string only.
        if (font.postScript.empty() || font.postScript.find(' ') != std::string::npos || font.family.rfind('.', 0) == 0) continue;
        SCOPED_TRACE(font.file);
        const auto record = Fonts::GetRecord(UTF8String(font.postScript));
        // The checks below read through the record, so a missing one ends the test.
        ASSERT_TRUE(record) << font.postScript;
        EXPECT_EQ(record->familyName.s, font.family);
        EXPECT_EQ(record->displayName.s, font.fullName);
        EXPECT_EQ(record->faceName.s, font.style);
        EXPECT_EQ(record->filePath.s, font.file);
        EXPECT_EQ(record->faceIndex, font.index);
        EXPECT_EQ(record->bold, FcWeightToOpenTypeDouble(font.weight) >= 600);
        EXPECT_EQ(record->italic, font.slant == FC_SLANT_ITALIC);
        EXPECT_EQ(record->faceKind, font.format == "CFF" ? 1 : 2);
        EXPECT_EQ(Fonts::GetPostScriptName(record->displayName).empty(), false);
        // Opens the face by the path and index from fc-list, so the remaining checks use the font
        // itself as a second witness beside the table.
        Face face(font.file, font.index);
        ASSERT_NE(face.get(), nullptr);
        EXPECT_STREQ(FT_Get_Postscript_Name(face.get()), font.postScript.c_str());
        const std::int32_t technology = Fonts::GetFontTechnology(face.get());
        // A face that fontconfig calls CFF may sit in an SFNT container (2) or be CID-keyed (3),
        // so both are accepted.
        if (font.format == "TrueType") EXPECT_EQ(technology, 2);
        else EXPECT_TRUE(technology == 2 || technology == 3) << technology;
        ++compared;
    }
    // Guards against filters that leave nothing over, with which the loop would pass without
    // checking a single font.
    EXPECT_GT(compared, 0);
    // The default is a regular face of the table.
    const UTF8String defaultFont = Fonts::GetDefaultFontName();
    // The default is a display name, while records are found by PostScript name, so it is
    // translated first.
    const auto record = Fonts::GetRecord(Fonts::GetPostScriptName(defaultFont));
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->bold || record->italic) << defaultFont.s;
}

}  // namespace
