/*
 * Checks that positions in degrees are written as degrees and minutes with a hemisphere letter,
 * and that the parser reads such text back. Writing takes a number of decimals, which rounds the
 * angle, so the round trip compares text at low precision and angles at high precision. The parser
 * works through a cursor, and the tests fix where that cursor stands after success and after
 * failure as well as what happens to the output.
 */
#include "numerics/geometry/Spherical.h"

#include "runtime/parserstring/ParserString.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(SphericalText, ToStringRoundsAndLetters) {
    EXPECT_EQ(SphericalDegrees(12.5, -30.25, 0).ToString(4).s, "(12°30´N, 30°15´W)");
    // The letter carries the sign, so -0.5 is written as 0°30´S. Parts that are zero are left out,
    // and zero itself takes E.
    EXPECT_EQ(SphericalDegrees(-0.5, 0, 0).ToString(2).s, "(0°30´S, 0°E)");
    std::ostringstream out;
    out << SphericalDegrees(10, 20, 0);
    EXPECT_EQ(out.str(), "(10°N, 20°E)");
}

TEST(SphericalText, ParseReadsWhatToStringWrites) {
    const SphericalDegrees points[] = {{12.5, -30.25, 0}, {-45.123456789, 179.999, 0}, {-90, -180, 0}, {0.0001, 1e-9, 0}};
    for (const SphericalDegrees& p : points) {
        for (unsigned decimals : {0u, 4u, 12u}) {
            const UTF8String text = p.ToString(decimals);
            ParserString cursor(text);
            SphericalDegrees back(0, 0, 7);
            ASSERT_TRUE(SphericalDegrees::Parse(back, cursor)) << text.s;
            EXPECT_TRUE(cursor.AtEnd()) << text.s;
            // Rounding may move the angle, but writing the parsed angle again at the same
            // precision has to give the same text.
            if (decimals <= 4) {
                EXPECT_EQ(back.ToString(decimals).s, text.s);
            } else {
                // Twelve decimals of a second lie below the resolution of a double in degrees,
                // so the text does not reproduce itself exactly; the angles still do.
                EXPECT_NEAR(back.latitude, p.latitude, 1e-12) << text.s;
                EXPECT_NEAR(back.longitude, p.longitude, 1e-12) << text.s;
            }
            EXPECT_EQ(back.height, 7);  // untouched
        }
    }
}

TEST(SphericalText, ParseGrammar) {
    struct Case { const char* text; bool ok; double lat, lon; };
    const Case cases[] = {
        {"(10, 20)", true, 10, 20},
        {"  ( 10 S ,20w )", true, -10, -20},
        {"(-10, -20)", true, -10, -20},
        {"(10n,20E)", true, 10, 20},
        {"(-10S, 20)", false, 0, 0},  // a negative number with a letter
        {"(10, 20", false, 0, 0},
        {"10, 20)", false, 0, 0},
        {"(10; 20)", false, 0, 0},
    };
    for (const Case& c : cases) {
        ParserString cursor(c.text);
        // The preset 1 and 2 reveal partial writes: a failed parse must leave both angles and
        // return the cursor to 0, even if the first angle was read correctly, as in "(10; 20)".
        SphericalDegrees p(1, 2, 3);
        EXPECT_EQ(SphericalDegrees::Parse(p, cursor), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(p.latitude, c.lat) << c.text;
            EXPECT_EQ(p.longitude, c.lon) << c.text;
        } else {
            EXPECT_EQ(p.latitude, 1) << c.text;
            EXPECT_EQ(p.longitude, 2) << c.text;
            EXPECT_EQ(cursor.Position(), 0) << c.text;
        }
    }
}

TEST(SphericalText, NegativeNumberWithLetterStopsAfterTheNumber) {
    ParserString cursor("-10 S");
    double out = 5;
    // Unlike the parser for a whole point, this one does not rewind: the cursor stays at 3, just
    // after "-10", while the output keeps its 5.
    EXPECT_FALSE(Parsing::Latitude(out, cursor));
    EXPECT_EQ(out, 5);
    EXPECT_EQ(cursor.Position(), 3);
    ParserString east("7.5e");
    EXPECT_TRUE(Parsing::Longitude(out, east));
    EXPECT_EQ(out, 7.5);
    EXPECT_TRUE(east.AtEnd());
    EXPECT_EQ(Formatting::Latitude(-1.5, 0).s, "1°30´S");
    EXPECT_EQ(Formatting::Longitude(2.25, 0).s, "2°15´E");
}

}  // namespace
