// The map size check: the two limits with their messages, the questions with their 25% memory
// of what was accepted, a declined question, and the bits per pixel of the raster databases.
// data/rgb16.tif and data/grey8.tif are copies of the raster database reader's fixtures.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/sizecheck/MapSizeCheck.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using MapSizeCheck::Accepted;
using MapSizeCheck::CheckMapSize;

// Answers from a script and keeps the questions.
class ScriptedAsker final : public MapSizeCheck::IAsker {
public:
    bool AskYesNo(const UTF8String& caption, const UTF8String& message) override {
        fCaptions.push_back(caption.s);
        fMessages.push_back(message.s);
        if (fAnswers.empty()) return false;
        const bool answer = fAnswers.front();
        fAnswers.pop_front();
        return answer;
    }
    std::deque<bool> fAnswers;
    std::vector<std::string> fCaptions;
    std::vector<std::string> fMessages;
};

// A record with only what the check reads: its layer images' size (the range map's grid),
// resolution and databases; the map within the grid's empty bands is 4 pixels smaller each way.
Descriptor Sized(std::uint32_t width, std::uint32_t height, double resolution = 4) {
    Descriptor d;
    d.fRangeWidth = width;
    d.fRangeHeight = height;
    d.fWidth = width > 4 ? width - 4 : 0;
    d.fHeight = height > 4 ? height - 4 : 0;
    d.fResolution = resolution;
    return d;
}

constexpr std::uint64_t kPlenty = std::uint64_t{1} << 50;

std::string ErrorOf(const Descriptor& d, ScriptedAsker& asker, std::uint64_t memory = kPlenty) {
    Accepted accepted;
    try {
        CheckMapSize(d, asker, memory, accepted);
    } catch (const Formatting::Exception& e) {
        return e.what();
    }
    return "passes";
}

TEST(MapSizeCheck, ThePixelLimitIsSeventyThousandEachWay) {
    ScriptedAsker asker;
    EXPECT_EQ(ErrorOf(Sized(70000, 70000), asker), "passes");
    EXPECT_EQ(ErrorOf(Sized(70001, 10), asker),
              "Lumora is limited to creating maps with no more than 70000 x 70000 pixels, but this operation would "
              "create a map that is 70001 x 10 pixels");
    EXPECT_EQ(ErrorOf(Sized(10, 70001), asker),
              "Lumora is limited to creating maps with no more than 70000 x 70000 pixels, but this operation would "
              "create a map that is 10 x 70001 pixels");
    EXPECT_TRUE(asker.fCaptions.empty());
}

TEST(MapSizeCheck, ThePointLimitComesFirstInTheUsersUnit) {
    ScriptedAsker asker;
    // 27648 points is 384 inches, 9753.6 mm; 30000 pixels at 1 pixel a point is beyond it.
    EXPECT_EQ(ErrorOf(Sized(30000, 72, 1), asker),
              "Lumora is limited to creating maps no larger than 9753.6 mm x 9753.6 mm, but this operation would "
              "create a map that is 10583.3 mm x 25.4 mm");
}

TEST(MapSizeCheck, TheMemoryQuestionReturnsOnlyPastAQuarterMore) {
    ScriptedAsker asker;
    asker.fAnswers = {true, true};
    Accepted accepted;
    // 1000 x 1000 at 32 bits is 4,000,000 bytes; the machine has 4 MB, half of which is the threshold.
    const std::uint64_t memory = 4000000;
    CheckMapSize(Sized(1000, 1000), asker, memory, accepted);
    ASSERT_EQ(asker.fCaptions.size(), 1u);
    EXPECT_EQ(asker.fCaptions[0], "Map Size Warning");
    EXPECT_EQ(asker.fMessages[0],
              "This operation will create a map that is 3 megabytes, which is large for your machine and may be very "
              "slow.  Are you sure?");
    EXPECT_EQ(accepted.size, 4000000u);
    CheckMapSize(Sized(1000, 1000), asker, memory, accepted);
    CheckMapSize(Sized(1000, 1250), asker, memory, accepted);  // 25% more: not past it
    EXPECT_EQ(asker.fCaptions.size(), 1u);
    CheckMapSize(Sized(1000, 1260), asker, memory, accepted);  // 26% more
    EXPECT_EQ(asker.fCaptions.size(), 2u);
    EXPECT_EQ(accepted.size, 5040000u);
}

TEST(MapSizeCheck, ADeclinedQuestionCancelsAndRemembersNothing) {
    ScriptedAsker asker;
    asker.fAnswers = {false};
    Accepted accepted;
    EXPECT_THROW(CheckMapSize(Sized(1000, 1000), asker, 1000, accepted), cancel_exception);
    EXPECT_EQ(accepted.size, 0u);
}

TEST(MapSizeCheck, ResolutionQuestions) {
    ScriptedAsker asker;
    asker.fAnswers = {true, true, true, true};
    Accepted accepted;
    // The first low resolution is always asked about; the next only 25% lower.
    CheckMapSize(Sized(100, 100, 0.4), asker, kPlenty, accepted);
    ASSERT_EQ(asker.fCaptions.size(), 1u);
    EXPECT_EQ(asker.fCaptions[0], "Low Resolution Warning");
    EXPECT_EQ(asker.fMessages[0],
              "This operation will result in a map with a resolution of 1.13386 pixels/mm, which is so low that it "
              "will look very pixelated unless the intended viewing distance is large.  Are you sure?");
    CheckMapSize(Sized(100, 100, 0.33), asker, kPlenty, accepted);
    EXPECT_EQ(asker.fCaptions.size(), 1u);
    CheckMapSize(Sized(100, 100, 0.3), asker, kPlenty, accepted);
    EXPECT_EQ(asker.fCaptions.size(), 2u);
    // High resolution: the detail named is always 600 pixels an inch (in millimetres, the default unit).
    CheckMapSize(Sized(100, 100, 10), asker, kPlenty, accepted);
    ASSERT_EQ(asker.fCaptions.size(), 3u);
    EXPECT_EQ(asker.fCaptions[2], "High Resolution Warning");
    EXPECT_EQ(asker.fMessages[2],
              "This operation will result in a map with a resolution of 28.3465 pixels/mm, which is probably a waste  "
              "of space and computation time as you generally cannot see detail beyond 23.622 pixels/mm.  Are you "
              "sure?");
    CheckMapSize(Sized(100, 100, 12.5), asker, kPlenty, accepted);
    EXPECT_EQ(asker.fCaptions.size(), 3u);
    CheckMapSize(Sized(100, 100, 12.6), asker, kPlenty, accepted);
    EXPECT_EQ(asker.fCaptions.size(), 4u);
}

DatabaseAttr::Class Raster(const char* file, bool active = true, std::int32_t kind = DatabaseAttr::kRasterImage) {
    DatabaseAttr::Class database;
    database.fLink = Link(UTF8String(std::filesystem::absolute(std::string("framework/tests/map/data/") + file).string()));
    database.fActive = active;
    database.fKind = kind;
    return database;
}

TEST(MapSizeCheck, BitsPerPixelOfTheActiveRasterDatabases) {
    struct Row {
        std::vector<DatabaseAttr::Class> databases;
        unsigned bits;
    };
    const Row rows[] = {
        {{}, 0},
        {{Raster("rgb16.tif", false)}, 0},
        {{Raster("rgb16.tif", true, DatabaseAttr::kVectorDatabase)}, 0},
        {{Raster("missing.tif")}, 0},
        {{Raster("grey8.tif")}, 16},
        {{Raster("rgb16.tif")}, 64},
        {{Raster("grey8.tif"), Raster("rgb16.tif", true, DatabaseAttr::kRasterDatabase)}, 64},
    };
    for (const Row& row : rows) {
        Descriptor d = Sized(10, 10);
        d.fDatabases = row.databases;
        EXPECT_EQ(MapSizeCheck::BitsPerPixel(d), row.bits) << row.databases.size();
        // Asked again, the remembered answer.
        EXPECT_EQ(MapSizeCheck::BitsPerPixel(d), row.bits);
    }
    // The summary behind it: the deepest channel and RGB when one database has four samples.
    Descriptor mixed = Sized(10, 10);
    mixed.fDatabases = {Raster("grey8.tif"), Raster("rgb16.tif")};
    std::uint32_t space = 9, bits = 9;
    EXPECT_TRUE(mixed.RasterDatabaseDepth(space, bits));
    EXPECT_EQ(space, 1u);
    EXPECT_EQ(bits, 16u);
    mixed.fDatabases = {Raster("rgb16.tif", false), Raster("grey8.tif", true, DatabaseAttr::kVectorDatabase)};
    EXPECT_FALSE(mixed.RasterDatabaseDepth(space, bits));
    EXPECT_EQ(space, 1u);
    // 64 bits per pixel doubles the memory estimate: 1000 x 1000 x 8 bytes.
    Descriptor deep = Sized(1000, 1000);
    deep.fDatabases = {Raster("rgb16.tif")};
    ScriptedAsker asker;
    asker.fAnswers = {true};
    Accepted accepted;
    CheckMapSize(deep, asker, 10000000, accepted);
    EXPECT_EQ(accepted.size, 8000000u);
}

}  // namespace
