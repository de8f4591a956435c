// The art reader: which tokens draw what, the bounding box rule, its three errors, and the cap
// on a bounding box taken from the file.

#include "document/art/AIParser.h"

#include "graphics/logging/LoggingGraphicsPort.h"

#include "runtime/files/FileAccess.h"

#include "ExceptionText.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct ArtResult {
    std::vector<std::string> calls;  // after the two opening settings
    Rect2 bounds{-1, -1, -1, -1};
    std::string error = "no error";
};

ArtResult ParseArt(const std::string& text) {
    ArtResult result;
    std::vector<std::string> lines;
    auto port = std::make_shared<LoggingGraphicsPort>([&](const UTF8String& line) { lines.push_back(line.s); });
    auto file = std::make_shared<File::ReadOnlyMemFile>(text.data(), text.data() + text.size(), UTF8String("art.ai"));
    result.error = TextOf([&] {
        AIParser parser(file);
        parser.Parse(result.bounds, port);
    });
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() >= 2) {
        EXPECT_EQ(lines[0], "set_line_width (1.000000)");
        EXPECT_EQ(lines[1], "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)");
        result.calls.assign(lines.begin() + 2, lines.end());
    }
    return result;
}

const std::string kBox = "\n%%BoundingBox: 0 0 612 792\n%%TileBox:\n";

TEST(AIParser, DrawsAStrokedPolylineAndTakesTheBoxUpperLeftFirst) {
    const ArtResult art = ParseArt("0 0 m 100 0 l 100 50 l S" + kBox);
    EXPECT_EQ(art.error, "no error");
    EXPECT_EQ(art.calls, (std::vector<std::string>{"move_to (0.000000, 0.000000)", "line_to (100.000000, 0.000000)",
                                                   "line_to (100.000000, 50.000000)", "stroke()"}));
    EXPECT_EQ(art.bounds.x0, 0);
    EXPECT_EQ(art.bounds.y0, 792);
    EXPECT_EQ(art.bounds.x1, 612);
    EXPECT_EQ(art.bounds.y1, 0);
}

TEST(AIParser, TokenTable) {
    struct Case {
        const char* art;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"1 2 3 4 5 6 c", {"curve_to (1.000000, 2.000000, 3.000000, 4.000000, 5.000000, 6.000000)"}},
        {"s", {"stroke()"}},
        {"2.5 w", {"set_line_width (2.500000)"}},
        // CMYK: each channel 1 - min(1, colour + black).
        {"1 0 0 0 K", {"set_source_rgba (0.000000, 1.000000, 1.000000, 1.000000)"}},
        {"0 0 0 1 K", {"set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)"}},
        {"0.5 0 0 0.7 K", {"set_source_rgba (0.000000, 0.300000, 0.300000, 1.000000)"}},
        // Not operators: skipped, and the numbers before them stay for the next operator.
        {"3 4 moveto M f k 7 L m", {"move_to (4.000000, 7.000000)"}},
        // A token starting like a number is its longest leading number, whatever follows.
        {"2.5w 1e1x 2 m", {"move_to (10.000000, 2.000000)"}},
        {"- .5 m", {"move_to (0.000000, 0.500000)"}},
        // Operators are case-sensitive and whole tokens.
        {"1 2 Mm ll SS", {}},
        // Only tab, line feed, carriage return and space separate: a form feed joins "1\f2" into
        // one number token (1), and a vertical tab joins "m\vS" into one ignored token.
        {"5 1\f2 m\vS 6 7 m", {"move_to (6.000000, 7.000000)"}},
        {"\t5\r\n6 l", {"line_to (5.000000, 6.000000)"}},
    };
    for (const Case& c : cases) {
        const ArtResult art = ParseArt(std::string(c.art) + kBox);
        EXPECT_EQ(art.error, "no error") << c.art;
        EXPECT_EQ(art.calls, c.calls) << c.art;
    }
}

TEST(AIParser, TheBoxIsTheFourNumbersBeforeTheLastTileBox) {
    const ArtResult art = ParseArt("1 2 3 4 %%TileBox: 10 20 30 40 junk %%TileBox: 99");
    EXPECT_EQ(art.error, "no error");
    EXPECT_EQ(art.bounds.x0, 10);
    EXPECT_EQ(art.bounds.y0, 40);
    EXPECT_EQ(art.bounds.x1, 30);
    EXPECT_EQ(art.bounds.y1, 20);
}

TEST(AIParser, Errors) {
    struct Case {
        std::string art;
        std::string error;
        std::size_t calls;  // drawn before the error
    };
    const Case cases[] = {
        {"1 2 3 %%TileBox:", "AIParser stack underflow", 0},
        {"5 m", "AIParser stack underflow", 0},
        {"K", "AIParser stack underflow", 0},
        {"0 0 m 1 1 l S", "AIParser did not find bounding box just before %%TileBox:", 3},
        {"", "AIParser did not find bounding box just before %%TileBox:", 0},
        // Sizes from the file are capped: nothing may be made of a box a document cannot hold.
        {"0 0 1e9 1e9 %%TileBox:", "AIParser bounding box 1e+09 x 1e+09 points is larger than the largest document side of 27648 points", 0},
        {"0 0 27649 10 %%TileBox:", "AIParser bounding box 27649 x 10 points is larger than the largest document side of 27648 points", 0},
        {"-1e308 0 1e308 10 %%TileBox:", "AIParser bounding box inf x 10 points is larger than the largest document side of 27648 points", 0},
        {"0 0 1e999 10 %%TileBox:", "AIParser bounding box is not finite", 0},
    };
    for (const Case& c : cases) {
        const ArtResult art = ParseArt(c.art);
        EXPECT_EQ(art.error, c.error) << c.art;
        EXPECT_EQ(art.calls.size(), c.calls) << c.art;
    }
    // The largest box a document holds passes.
    EXPECT_EQ(ParseArt("0 0 27648 27648 %%TileBox:").error, "no error");
}

TEST(AIParser, ReadsAFileByPathAndRefusesAMissingOne) {
    const TestRoot root;
    const std::string path = root.Temp() + "/art.ps";
    std::ofstream(path, std::ios::binary) << "0 0 m 10 10 l S\n%%BoundingBox: 0 0 612 792\n%%TileBox: 0 0 612 792\n";
    auto port = std::make_shared<LoggingGraphicsPort>([](const UTF8String&) {});
    Rect2 bounds;
    EXPECT_EQ(TextOf([&] { AIParser(UTF8String(path)).Parse(bounds, port); }), "no error");
    EXPECT_EQ(bounds.x1, 612);
    EXPECT_EQ(TextOf([&] { AIParser parser(UTF8String(root.Temp() + "/missing.ai")); }), "AIParser cannot open file");
}

}  // namespace
