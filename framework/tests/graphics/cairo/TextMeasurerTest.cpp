// The text measurer against FreeType's own advances and cairo's own extents, its tracking, and
// measurements from several threads at once.

#include "graphics/cairo/TextMeasurer.h"
#include "graphics/fonts/Fonts.h"
#include "runtime/encoding/Encodings.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

// Shared by the cairo comparison and the thread test. The mix covers multi-byte UTF-8, letter
// pairs such as AV and To that a kerning measurer would pull together, and a lone space, which has
// an advance but no ink.
const char* const kTexts[] = {
    "Foo", "Hello, World", "Ærøskøbing", "WAVE ToYo", "1234567890", "iiiii WWWWW", "Straße & Ölgemälde",
    "Zürich – Genève", "a", " ", "Mercator 1569",
};

// The advance of a text as FreeType gives it: the sum of each character's unscaled advance,
// scaled to `size` points, with no kerning (the measurer uses none either).
double FreeTypeAdvance(FT_Face face, const char* text, double size) {
    const UTF32String characters = ConvertUTF8ToUTF32(UTF8String(text));
    double units = 0;
    for (char32_t c : characters.s) {
        // Loading without scaling gives the advance in whole font units, so the face needs no size
        // set and no rounding to a pixel grid enters the reference.
        FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE);
        units += face->glyph->metrics.horiAdvance;
    }
    // With 2048 units to the em, 3072 units at 10 points come to 3072 * 10 / 2048 = 15 points.
    return units * size / face->units_per_EM;
}

// Opens the face anew for one text and closes it again. A font that cannot be found or opened
// gives -1, which lies further than the 1/64 tolerance from any advance of zero or more, so the
// caller's comparison fails instead of passing by accident.
double FreeTypeAdvance(const UTF8String& postScriptName, const char* text, double size) {
    const auto record = Fonts::GetRecord(postScriptName);
    if (!record) return -1;
    FT_Face face = nullptr;
    if (FT_New_Face(Fonts::GetFreeTypeLibrary(), record->filePath.c_str(), record->faceIndex, &face) != 0) return -1;
    const double advance = FreeTypeAdvance(face, text, size);
    FT_Done_Face(face);
    return advance;
}

TextExtents Measure(const char* face, float size, float tracking, const char* text) {
    FontSpec font;
    font.face = UTF8String(face);
    font.SetSize(size);
    font.SetTracking(tracking);
    TextExtents extents;
    TextMeasurer::Measure(font, UTF8String(text), extents);
    return extents;
}

TEST(TextMeasurer, AdvancesAgreeWithFreeTypeAndCairoToA64thPoint) {
    // The measurer and FreeType look the font up by its PostScript name, while
    // cairo_select_font_face takes a family name, so each case carries both.
    struct FontCase {
        const char* postScript;
        const char* family;
    };
    for (const FontCase font : {FontCase{"DejaVuSans", "DejaVu Sans"}, FontCase{"LiberationSerif", "Liberation Serif"}}) {
        // A missing font fails the test, but the loop goes on so that the other font is still
        // compared.
        if (!Fonts::GetRecord(UTF8String(font.postScript))) {
            ADD_FAILURE() << font.postScript << " is not installed";
            continue;
        }
        // cairo's own extents, through a context of its own that finds the font by family.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting would shift the outlines and round the metrics to whole pixels, which at small
        // sizes is far more than the 1/64 allowed below.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr, options);
        // The context keeps its own copy of the options, so they can be freed before the font is
        // used.
        cairo_font_options_destroy(options);
        cairo_select_font_face(cr, font.family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        for (const float size : {6.0f, 10.0f, 23.5f, 72.0f}) {
            cairo_set_font_size(cr, size);
            for (const char* text : kTexts) {
                SCOPED_TRACE(testing::Message() << font.postScript << " " << size << " \"" << text << "\"");
                const TextExtents measured = Measure(font.postScript, size, 0, text);
                // The tolerance is one step of FreeType's 26.6 fixed-point coordinates.
                EXPECT_NEAR(measured.fXAdvance, FreeTypeAdvance(UTF8String(font.postScript), text, size), 1.0 / 64);
                cairo_text_extents_t direct;
                cairo_text_extents(cr, text, &direct);
                EXPECT_NEAR(measured.fXAdvance, direct.x_advance, 1.0 / 64);
                EXPECT_NEAR(measured.fWidth, direct.width, 1.0 / 64);
                EXPECT_NEAR(measured.fXBearing, direct.x_bearing, 1.0 / 64);
                // Cairo's y axis points down, so ink above the baseline has a negative bearing
                // there. The measurer counts upwards: cairo's -7.5 must come out as 7.5.
                EXPECT_NEAR(measured.fYBearing, -direct.y_bearing, 1.0 / 64);
                EXPECT_NEAR(measured.fHeight, direct.height, 1.0 / 64);
                EXPECT_EQ(measured.fYAdvance, 0);
            }
        }
        // An error sticks to a cairo context, so one check here covers the calls made for every
        // size and text.
        EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

// Random texts over every character each font maps, at random sizes.
TEST(TextMeasurer, RandomTextsAgreeWithFreeType) {
    // The fixed seed, used with plain remainders instead of library distributions, gives the same
    // texts and sizes on each run.
    std::mt19937 random(20261214);
    for (const char* postScript : {"DejaVuSans", "LiberationSerif"}) {
        const auto record = Fonts::GetRecord(UTF8String(postScript));
        ASSERT_TRUE(record) << postScript;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(Fonts::GetFreeTypeLibrary(), record->filePath.c_str(), record->faceIndex, &face), 0);
        std::vector<char32_t> mapped;
        FT_UInt glyph = 0;
        // FreeType sets the glyph index to 0 once the character map is exhausted, which ends the
        // loop. Control characters below 0x20 are left out, as are the surrogates 0xD800 to
        // 0xDFFF, which have no valid UTF-8 form.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
            if (c >= 0x20 && (c < 0xD800 || c > 0xDFFF)) mapped.push_back(static_cast<char32_t>(c));
        // Stops the test before an empty list could make the remainder below divide by zero.
        ASSERT_GT(mapped.size(), 500u);
        int wrong = 0;
        for (int n = 0; n < 1500; ++n) {
            UTF32String text;
            const int length = 1 + static_cast<int>(random() % 40);
            for (int i = 0; i < length; ++i) text.s += mapped[random() % mapped.size()];
            // Sizes run from 2 to 101.95 points in steps of 0.05.
            const float size = 2.0f + static_cast<float>(random() % 2000) / 20.0f;
            const UTF8String utf8 = ConvertUTF32ToUTF8(text);
            const double expected = FreeTypeAdvance(face, utf8.c_str(), size);
            const double measured = Measure(postScript, size, 0, utf8.c_str()).fXAdvance;
            // The count rises only on a mismatch, and only the first four are printed; the check
            // after the loop still sees them all.
            if (std::fabs(measured - expected) > 1.0 / 64 && ++wrong < 5)
                ADD_FAILURE() << postScript << " size " << size << ": " << measured << " != " << expected;
        }
        FT_Done_Face(face);
        EXPECT_EQ(wrong, 0);
    }
}

// Tracking follows each code point, the last included, so five of them at 1.5 add 7.5 to both
// width and advance. An empty text has nothing to track and stays zero throughout, even with
// tracking 4.
TEST(TextMeasurer, TrackingAddsToWidthAndAdvancePerCodePoint) {
    const TextExtents plain = Measure("DejaVuSans", 12, 0, "Ærø 1");
    const TextExtents tracked = Measure("DejaVuSans", 12, 1.5f, "Ærø 1");
    EXPECT_DOUBLE_EQ(tracked.fXAdvance, plain.fXAdvance + 5 * 1.5);  // five code points, eight bytes
    EXPECT_DOUBLE_EQ(tracked.fWidth, plain.fWidth + 5 * 1.5);
    EXPECT_DOUBLE_EQ(tracked.fHeight, plain.fHeight);
    EXPECT_DOUBLE_EQ(tracked.fXBearing, plain.fXBearing);
    const TextExtents empty = Measure("DejaVuSans", 12, 4, "");
    for (double v : {empty.fXBearing, empty.fYBearing, empty.fWidth, empty.fHeight, empty.fXAdvance, empty.fYAdvance})
        EXPECT_EQ(v, 0);
}

// The bounds are loose because the substitute depends on the system; they only rule out an empty
// or absurd result.
TEST(TextMeasurer, AnUnknownFaceMeasuresInTheSystemsSubstitute) {
    const TextExtents extents = Measure("NoSuchFont-AtAll", 10, 0, "Foo");
    EXPECT_GT(extents.fXAdvance, 5);
    EXPECT_LT(extents.fXAdvance, 40);
}

// Threads measuring in different fonts and sizes at once get what one thread gets alone.
TEST(TextMeasurerThreads, EightThreadsMeasureAsOne) {
    struct Job {
        const char* face;
        float size;
        const char* text;
    };
    // Three faces, two sizes and eleven texts make 66 jobs.
    std::vector<Job> jobs;
    for (const char* face : {"DejaVuSans", "LiberationSerif", "DejaVuSans-Bold"})
        for (float size : {8.0f, 13.0f})
            for (const char* text : kTexts) jobs.push_back({face, size, text});
    // The reference values are taken before any thread starts, and the vectors are only read after
    // that.
    std::vector<double> expected;
    for (const Job& job : jobs) expected.push_back(Measure(job.face, job.size, 0.25f, job.text).fXAdvance);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // Each round visits all 66 jobs from a shifted start: thread 7 in round 0 goes from
            // job 7 to 65, then from 0 to 6. Threads are thus usually busy with different texts,
            // and results must match exactly.
            for (int round = 0; round < 20; ++round)
                for (std::size_t i = (t + round) % jobs.size(), n = 0; n < jobs.size(); ++n, i = (i + 1) % jobs.size())
                    if (Measure(jobs[i].face, jobs[i].size, 0.25f, jobs[i].text).fXAdvance != expected[i]) ++wrong;
        });
    // Joining comes before the count is read and before the locals captured by reference go away.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace

namespace {

TEST(TextMeasurer, AHugeSizeNeitherFailsNorSpoilsLaterMeasurements) {
    FontSpec font;
    font.face = UTF8String("Helvetica");
    font.size = 10;
    TextExtents before, after;
    TextMeasurer::Measure(font, UTF8String("Map of the World"), before);
    // The tolerances below are fractions of this width, so it has to be positive.
    ASSERT_GT(before.fWidth, 0);
    // Sizes far beyond what the font engine takes measure in proportion to a small one.
    for (const float size : {2e4f, 1e5f, 3e6f}) {
        FontSpec huge = font;
        huge.size = size;
        TextExtents big;
        TextMeasurer::Measure(huge, UTF8String("Map of the World"), big);
        // Compares width per point, within a tenth of a percent: if 10 points gave 80, then 20,000
        // points must give 160,000, give or take 160.
        EXPECT_NEAR(big.fWidth / size, before.fWidth / 10, 1e-3 * before.fWidth / 10) << size;
        EXPECT_NEAR(big.fXAdvance / size, before.fXAdvance / 10, 1e-3 * before.fXAdvance / 10) << size;
    }
    TextMeasurer::Measure(font, UTF8String("Map of the World"), after);
    // Exact equality, since the same request is repeated and the huge sizes in between must leave
    // no trace.
    EXPECT_EQ(after.fWidth, before.fWidth);
    EXPECT_EQ(after.fHeight, before.fHeight);
}

}  // namespace
