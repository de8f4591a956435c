// PDF fonts: which face a name finds and what PDF output may do with it (over the committed tiny
// fonts of the font-table tests), the usable-font table's fallbacks and keys, and a document that
// takes an earlier one's address never getting that one's fonts.

#include "PdfExportDriver.h"
#include "PdfSupport.h"

#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

namespace {

std::string FontData(const char* name) { return std::string("framework/tests/graphics/fonts/data/") + name; }

Fonts::CatalogueEntry Entry(const char* postScript, const std::string& file, const char* fullName,
                            const char* family, std::int32_t weight = 400,
                            Fonts::CatalogueEntry::FaceType type = Fonts::CatalogueEntry::kTrueType) {
    Fonts::CatalogueEntry entry;
    entry.postScriptName = UTF8String(postScript);
    entry.fullName = UTF8String(fullName);
    entry.faceName = UTF8String(weight >= 600 ? "Bold" : "Regular");
    entry.familyName = UTF8String(family);
    entry.filePath = UTF8String(file);
    entry.weight = weight;
    entry.type = type;
    return entry;
}

class PDFFonts : public ::testing::Test {
protected:
    void SetUp() override {
        fLarge = pdftest::TempPath("large.ttf");
        // A font file just over the largest that is read: the face itself, then zeros.
        std::filesystem::copy_file(FontData("lumtest-helvetica.ttf"), fLarge,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(fLarge, Fonts::kMaxFontFileBytes + 1);
        const std::vector<Fonts::CatalogueEntry> entries = {
            Entry("LumtestSans-Regular", FontData("lumtest-truetype.ttf"), "Lumtest Sans Regular", "Lumtest Sans"),
            Entry("LumtestRestricted-Regular", FontData("lumtest-restricted.ttf"), "Lumtest Restricted Regular",
                  "Lumtest Restricted"),
            Entry("LumtestCFF-Regular", FontData("lumtest-cff.otf"), "Lumtest CFF Regular", "Lumtest CFF"),
            Entry("LumtestPair-Two", FontData("lumtest-collection.ttc"), "Lumtest Pair Two", "Lumtest Pair"),
            Entry("LumtestCIDJapan-Regular", FontData("lumtest-cid-japan1.cff"), "Lumtest CID Japan Regular",
                  "Lumtest CID Japan", 400, Fonts::CatalogueEntry::kCFF),
            Entry("Lumtest-Helvetica", fLarge, "Lumtest Helvetica", "Helvetica"),
        };
        Fonts::RebuildFrom([entries] { return entries; });
    }
    void TearDown() override {
        Fonts::RebuildFrom(nullptr);
        std::filesystem::remove(fLarge);
    }

    std::string fLarge;
};

TEST_F(PDFFonts, CachedFontsClassifyFacesForEmbedding) {
    CachedPDFFontMap map;
    const struct {
        const char* face;
        std::int32_t kind;
        bool embeddable, cff;
        long index;
    } cases[] = {
        {"LumtestSans-Regular", CachedPDFFont::kSFNT, true, false, 0},
        {"LumtestRestricted-Regular", CachedPDFFont::kSFNT, false, false, 0},  // restricted licence
        {"LumtestCFF-Regular", CachedPDFFont::kSFNT, false, true, 0},  // editable, but CFF outlines
        {"LumtestPair-Two", CachedPDFFont::kSFNT, true, false, 1},  // found by name inside the collection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        CachedPDFFont* font = GetCachedFont(map, UTF8String(c.face));
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->kind, c.kind);
        EXPECT_EQ(font->embeddable, c.embeddable);
        EXPECT_EQ(font->subset, c.embeddable);
        EXPECT_EQ(font->cffOutlines, c.cff);
        EXPECT_EQ(font->face->face_index, c.index);
        EXPECT_STREQ(FT_Get_Postscript_Name(font->face), c.face);
        EXPECT_EQ(font->face->charmap->encoding, FT_ENCODING_UNICODE);
        EXPECT_EQ(GetCachedFont(map, UTF8String(c.face)), font);  // once per export
    }
    EXPECT_EQ(map.size(), 4u);
    // A face without a Unicode character map (a bare CID-keyed program) cannot show text.
    EXPECT_EQ(GetCachedFont(map, UTF8String("LumtestCIDJapan-Regular")), nullptr);
    // A file over the size limit yields no face, and the failure is not remembered.
    EXPECT_EQ(GetCachedFont(map, UTF8String("Lumtest-Helvetica")), nullptr);
    EXPECT_EQ(map.size(), 4u);
    // A name the table does not know is the table's error.
    EXPECT_THROW(GetCachedFont(map, UTF8String("NoSuchFace")), Fonts::Error);
}

TEST_F(PDFFonts, TextFontsAreSubsetEmbeddedOrReferredToByClassification) {
    const std::string path = pdftest::TempPath("fonts.pdf");
    {
        PdfExportDriver exporter(path, 200, 200);
        auto port = exporter.NewPort(false);
        double y = 10;
        for (const char* face : {"LumtestSans-Regular", "LumtestRestricted-Regular", "LumtestCFF-Regular"}) {
            port->set_font_face(UTF8String(face));
            port->show_text(10, y += 20, UTF8String("AB"));
        }
        // A face the table knows but cannot read: refused before any text is written.
        port->set_font_face(UTF8String("Lumtest-Helvetica"));
        try {
            port->show_text(0, 0, UTF8String("A"));
            ADD_FAILURE() << "no error";
        } catch (const Formatting::Exception& e) {
            EXPECT_STREQ(e.what(), "Cannot find font named 'Lumtest-Helvetica'");
        }
        // A face not in the table takes its stand-in, here the table's default font, the same
        // unreadable face: refused alike.
        port->set_font_face(UTF8String("LumtestSansBold-Regular"));
        EXPECT_EQ(Fonts::SubstituteFont(UTF8String("LumtestSansBold-Regular")).s, "Lumtest-Helvetica");
        try {
            port->show_text(0, 0, UTF8String("A"));
            ADD_FAILURE() << "no error";
        } catch (const Formatting::Exception& e) {
            EXPECT_STREQ(e.what(), "Cannot find font named 'LumtestSansBold-Regular'");
        }
        port.reset();
        exporter.Finish();
    }
    const pdftest::Result fonts = pdftest::Run("pdffonts '" + path + "'");
    ASSERT_EQ(fonts.status, 0) << fonts.output;
    const auto lines = pdftest::Lines(fonts.output);
    auto row = [&](const std::string& name) {
        for (const auto& line : lines)
            if (line.find(name) != std::string::npos) return line;
        return std::string();
    };
    // name, type, encoding, emb, sub: a subset's name carries its six-letter tag.
    const std::string sans = row("LumtestSans-Regular");
    EXPECT_NE(sans.find("+LumtestSans-Regular "), std::string::npos) << fonts.output;
    EXPECT_NE(sans.find("CID TrueType"), std::string::npos) << sans;
    EXPECT_NE(sans.find("Identity-H"), std::string::npos) << sans;
    EXPECT_NE(sans.find("yes yes"), std::string::npos) << sans;
    for (const char* referred : {"LumtestRestricted-Regular", "LumtestCFF-Regular"}) {
        const std::string line = row(referred);
        EXPECT_NE(line.find(" no  no "), std::string::npos) << referred << "\n" << fonts.output;
        EXPECT_EQ(line.find('+'), std::string::npos) << line;
    }
    const pdftest::Result check = pdftest::Run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    const pdftest::Result text = pdftest::Run("pdftotext '" + path + "' -");
    EXPECT_NE(text.output.find("AB"), std::string::npos) << text.output;
    std::remove(path.c_str());
}

TEST_F(PDFFonts, UsableFontsFallBackToHelveticaAndAreMadeOncePerKey) {
    PoDoFo::PdfMemDocument document;
    UsableFontsOfDocument release(&document);
    const auto* identity = PoDoFo::PdfEncodingFactory::GlobalIdentityEncodingInstance();
    const auto* macRoman = PoDoFo::PdfEncodingFactory::GlobalMacRomanEncodingInstance();
    const UTF8String sansPath(FontData("lumtest-truetype.ttf"));

    // A file the PDF library cannot read as a font: Helvetica in the asked weight and slant.
    PoDoFo::PdfFont* bold = CreateUsableFont(&document, nullptr, UTF8String("Lumtest Missing"),
                                             UTF8String("/nonexistent/missing.ttf"), identity, true, true, true, false);
    ASSERT_NE(bold, nullptr);
    EXPECT_STREQ(bold->GetFontMetrics()->GetFontname(), "Helvetica");
    EXPECT_TRUE(bold->IsBold());
    EXPECT_FALSE(bold->IsItalic());
    EXPECT_EQ(CreateUsableFont(&document, nullptr, UTF8String("Lumtest Missing"), UTF8String("/elsewhere.ttf"),
                               identity, true, true, false, false),
              bold);  // the same key: no second attempt

    // Neither mode and no face: straight to the fallback, as for the export's default font.
    PoDoFo::PdfFont* plain = CreateUsableFont(&document, nullptr, UTF8String("Whatever"), UTF8String(), macRoman,
                                              false, false, false, false);
    EXPECT_STREQ(plain->GetFontMetrics()->GetFontname(), "Helvetica");

    PoDoFo::PdfFont* subset = CreateUsableFont(&document, nullptr, UTF8String("Lumtest Sans Regular"), sansPath,
                                               identity, true, true, false, false);
    EXPECT_TRUE(subset->IsSubsetting());
    // Differing only in encoding, or only in the subset flag: separate fonts.
    PoDoFo::PdfFont* otherEncoding = CreateUsableFont(&document, nullptr, UTF8String("Lumtest Sans Regular"), sansPath,
                                                      macRoman, true, true, false, false);
    PoDoFo::PdfFont* whole = CreateUsableFont(&document, nullptr, UTF8String("Lumtest Sans Regular"), sansPath,
                                              identity, false, false, false, false);
    EXPECT_NE(otherEncoding, subset);
    EXPECT_NE(whole, subset);
    EXPECT_NE(whole, otherEncoding);
}

TEST_F(PDFFonts, ADocumentAtAnEarlierDocumentsAddressGetsFontsOfItsOwn) {
    alignas(PoDoFo::PdfMemDocument) unsigned char storage[sizeof(PoDoFo::PdfMemDocument)];
    const auto* macRoman = PoDoFo::PdfEncodingFactory::GlobalMacRomanEncodingInstance();
    const std::string path = pdftest::TempPath("second.pdf");
    PoDoFo::PdfFont* first = nullptr;
    {
        auto* document = new (storage) PoDoFo::PdfMemDocument();
        {
            UsableFontsOfDocument release(document);
            first = CreateUsableFont(document, nullptr, UTF8String("Default"), UTF8String(), macRoman, false, false,
                                     false, false);
            ASSERT_NE(first, nullptr);
        }
        document->~PdfMemDocument();
    }
    auto* document = new (storage) PoDoFo::PdfMemDocument();
    {
        UsableFontsOfDocument release(document);
        PoDoFo::PdfFont* second = CreateUsableFont(document, nullptr, UTF8String("Default"), UTF8String(), macRoman,
                                                   false, false, false, false);
        // The font must belong to this document: drawing with it and writing the file works.
        EXPECT_EQ(second->GetObject()->GetOwner(), &document->GetObjects());
        PoDoFo::PdfPage* page = document->CreatePage(PoDoFo::PdfRect(0, 0, 100, 100));
        PoDoFo::PdfPainter painter;
        painter.SetPage(page);
        painter.SetFont(second);
        painter.DrawText(10, 10, PoDoFo::PdfString("Again"));
        painter.FinishPage();
        document->Write(path.c_str());
    }
    document->~PdfMemDocument();
    const pdftest::Result text = pdftest::Run("pdftotext '" + path + "' -");
    EXPECT_NE(text.output.find("Again"), std::string::npos) << text.output;
    std::remove(path.c_str());
}

}  // namespace
