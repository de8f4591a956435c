// The sample documents: the world map the build ships opens in the core as a document of one
// Robinson map on the earth image with the new-map graticule and boundary, and its page, exported
// as Export Document exports it, shows them drawn; a sample that cannot be made says why.
// LUM_SAMPLE_PICTURE=<folder> writes the exported page there as a PNG, to look at.

#include "../PageExport.h"
#include "../SampleDocument.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentFileHandler.h"
#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "graphics/linestyles/LineStyles.h"
#include "map/settings/MapAttributes.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "numerics/graticule/Graticule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// The sample's stored link is compared with this text, so the shipped document must name exactly
// this path; the same picture in another place does not satisfy the test.
const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";

class SampleDocuments : public DrainedErrorQueueAndPreferences {
protected:
    // The skip returns from SetUp at once: the base class's setup is then not run, and GoogleTest
    // leaves out the test body.
    void SetUp() override {
        if (!std::filesystem::exists(kEarthImage))
            GTEST_SKIP() << "the earth image " << kEarthImage << " is not installed (Debian package xplanet-images)";
        DrainedErrorQueueAndPreferences::SetUp();
    }

    TestRoot root;
    ErrorDisplay::HeadlessMainWindow window;
};

struct Pixels {
    int width = 0, height = 0;
    std::string rgb;  // 8-bit samples, rows top down
    // Pixels lie three bytes each, row after row, without padding: in a picture 100 wide, At(5, 2)
    // points to byte 3 * (2 * 100 + 5) = 615. Nothing checks the range, so callers keep x and y
    // inside the picture. The samples are read as unsigned, since a plain char may turn values
    // above 127 negative and spoil the colour comparisons.
    const unsigned char* At(int x, int y) const {
        return reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (std::size_t(y) * width + x);
    }
};

// Both commands read only the first image of the file, so size and samples belong together.
// Flattening onto white makes transparent places count as page. When identify prints no numbers
// the width is 0, which the caller has to check before it uses At.
Pixels ReadPixels(const std::string& path) {
    Pixels pixels;
    std::istringstream size(RunTool("identify -quiet -format '%w %h' '" + path + "[0]'").output);
    size >> pixels.width >> pixels.height;
    pixels.rgb = RunTool("convert -quiet '" + path + "[0]' -background white -flatten -depth 8 rgb:-").output;
    return pixels;
}

TEST_F(SampleDocuments, TheShippedWorldMapOpensWithItsGraticuleAndBoundaryDrawn) {
    const std::string path = std::string(LUM_SAMPLE_DOCUMENTS) + "/" + TestMenu::kWorldMapSample;
    const auto handler = DocumentFileHandler::LoadFile(UTF8String(path));
    ASSERT_TRUE(handler) << path;
    EXPECT_EQ(handler->GetKind(), DocumentFileHandler::kDocument);
    const auto model = handler->GetModel();
    const auto items = model->GetRoot()->GetChild(0)->GetChildren();
    ASSERT_EQ(items.size(), 1u);
    // A raw pointer into an object that items keeps alive, so items must outlive its use.
    const auto* map = dynamic_cast<MapSettings::Class*>(items.front().get());
    ASSERT_TRUE(map) << "the page item is no map";

    // any_cast demands the exact stored type and throws otherwise, so an attribute kept as another
    // type fails the test here.
    EXPECT_EQ(std::any_cast<UTF8String>(map->GetAttribute(MapAttribute::kProjectionName)).s, "Robinson");
    const auto databases = std::any_cast<std::vector<DatabaseAttr::Class>>(map->GetAttribute(MapAttribute::kDatabases));
    ASSERT_EQ(databases.size(), 1u);
    EXPECT_EQ(databases[0].fLink.GetPath().s, kEarthImage);
    EXPECT_TRUE(databases[0].fActive);
    EXPECT_EQ(databases[0].fKind, DatabaseAttr::kRasterImage);
    const auto graticule =
        std::any_cast<std::shared_ptr<const Graticule::Class>>(map->GetAttribute(MapAttribute::kGraticule));
    ASSERT_TRUE(graticule);
    EXPECT_TRUE(graticule->GetDrawParallels() && graticule->GetDrawMeridians());
    const auto styles = std::any_cast<std::shared_ptr<const LineStyles>>(map->GetAttribute(MapAttribute::kLineStyles));
    ASSERT_TRUE(styles);
    EXPECT_TRUE(styles->Resolve(StylePath::kMapBoundary).Draws());
    EXPECT_TRUE(styles->Resolve(StylePath::kGraticuleEquator).Draws());

    // The page holds the map with a margin on every side.
    const Rect2 bounds = dynamic_cast<ILumPageItem&>(*items.front()).Bounds();
    const Vector2 page = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
    EXPECT_GT(bounds.x0, 0);
    EXPECT_GT(bounds.y0, 0);
    EXPECT_LT(bounds.x1, page.x);
    EXPECT_LT(bounds.y1, page.y);
    // A whole Robinson world is close to 1.97 times as wide as high; 1.8 leaves some slack and
    // still rejects a squarer map.
    EXPECT_GT(bounds.x1 - bounds.x0, 1.8 * (bounds.y1 - bounds.y0)) << "a world map is about twice as wide as high";

    // Drawn: the equator is one red line across the map, which begins and ends on the boundary's
    // black line, and the earth image fills the map with its blue sea.
    TestMenu::WaitUntilDrawn(model);
    const std::string tiff = root.Temp() + "/world.tif";
    // Four pixels per point: the equator's one point is a few whole rows.
    ASSERT_TRUE(TestMenu::ExportPage(model, tiff, [](ExportDocument::ExportOptions& options) {
        options.alpha = false;
        options.resolution = 4;
    }));
    // Written before the pixel checks, so that the picture is there to look at when one of them
    // fails.
    if (const char* folder = std::getenv("LUM_SAMPLE_PICTURE"))
        RunTool("convert '" + tiff + "' '" + std::string(folder) + "/world-map-sample.png'");
    const Pixels pixels = ReadPixels(tiff);
    ASSERT_GT(pixels.width, 0);
    // The loops below rely on this: with fewer samples, At would point past the end of the string.
    ASSERT_EQ(pixels.rgb.size(), std::size_t(3) * pixels.width * pixels.height);
    // The equator is found as the row with the most red pixels. Of equally red rows the topmost
    // wins, because only a greater count replaces it, and the row stays -1 when no pixel is red.
    int equatorRow = -1, equatorRed = 0;
    for (int y = 0; y < pixels.height; ++y) {
        int red = 0;
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            red += p[0] > 150 && p[1] < 90 && p[2] < 90;
        }
        if (red > equatorRed) equatorRow = y, equatorRed = red;
    }
    EXPECT_GT(equatorRed, pixels.width * 6 / 10) << "no red equator across the map";
    // Fatal, unlike the check before it, because row -1 would make At point before the first
    // sample.
    ASSERT_GE(equatorRow, 0);
    // Both ends walk inwards over the white margin to the first pixel that is not white. The
    // comparison of left with right stops them inside the row even when all of it is white.
    int left = 0, right = pixels.width - 1;
    const auto white = [&](int x) {
        const unsigned char* p = pixels.At(x, equatorRow);
        return p[0] > 245 && p[1] > 245 && p[2] > 245;
    };
    while (left < right && white(left)) ++left;
    while (right > left && white(right)) --right;
    const auto dark = [&](int x) {
        const unsigned char* p = pixels.At(x, equatorRow);
        return p[0] < 80 && p[1] < 80 && p[2] < 80;
    };
    // The first pixel that is not white must itself be dark; a mid-grey of 128 there would fail.
    EXPECT_TRUE(dark(left) && dark(right)) << "the equator's ends at " << left << " and " << right << " of row "
                                           << equatorRow << " are not on a black boundary";
    std::size_t sea = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned char* p = pixels.At(x, y);
            // Blue must lead red by more than 20 and also exceed green: (30, 60, 110) counts,
            // while white, black and greys, whose channels are equal, do not.
            sea += p[2] > p[0] + 20 && p[2] > p[1];
        }
    // The share is taken of the whole page, white margin included.
    EXPECT_GT(sea, std::size_t(pixels.width) * pixels.height / 4) << "too little sea: the earth image is not drawn";
    EXPECT_EQ(window.BoxesShown(), 0);
}

TEST_F(SampleDocuments, ASampleThatCannotBeMadeSaysWhy) {
    const std::string missingImage = root.Temp() + "/no-earth.jpg";
    const std::string saved = root.Temp() + "/made.lum3";
    try {
        TestMenu::MakeWorldMapSample(saved, missingImage);
        // Reached only when nothing was thrown. It records the failure without ending the test, so
        // the checks below still run.
        ADD_FAILURE() << "a map of a missing image was saved";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The world map could not be made: the image " + missingImage + " does not exist");
    }
    EXPECT_FALSE(std::filesystem::exists(saved));
    try {
        // The image exists here, or the fixture would have skipped the test, so the missing folder
        // is what has to stop this call.
        TestMenu::MakeWorldMapSample(root.Temp() + "/no such folder/made.lum3", kEarthImage);
        ADD_FAILURE() << "a sample was saved into a missing folder";
    } catch (const std::exception& error) {
        // rfind from position 0 can match only at the start, so this compares the beginning of the
        // message and leaves the reason after it open.
        EXPECT_EQ(std::string(error.what()).rfind("The world map could not be saved: ", 0), 0u) << error.what();
    }
}

}  // namespace
