// The main job's map gallery with the real document controller: one map of each projection class
// on the earth image, drawn and exported as the main job exports, compared with a reference
// picture committed once (data/gallery-classes.png); a projection that cannot be placed is named
// with its reason while the gallery runs on, its rows whole and captioned.
//
// The pictures agree when at most 0.5 % of the pixels differ by more than 32 (of 255) in any
// channel: enough for a change of resampling or antialiasing, not for a map that is flipped,
// shifted, cut or lost. LUM_GALLERY_REFERENCE=<folder> writes the picture there (to renew the
// reference after a deliberate change, and to look at it).

#include "../GalleryCommand.h"
#include "../PageExport.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentFileHandler.h"
#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "map/settings/MapAttributes.h"
#include "views/document/AutoTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";
const char* const kReference = "tools/testmenu/tests/data/gallery-classes.png";

struct Picture {
    int width = 0, height = 0;
    std::string rgb;  // 8-bit RGB samples, rows top down
};

Picture ReadPicture(const std::string& path) {
    Picture picture;
    std::istringstream size(RunTool("identify -quiet -format '%w %h' '" + path + "[0]'").output);
    size >> picture.width >> picture.height;
    picture.rgb = RunTool("convert -quiet '" + path + "[0]' -background white -flatten -depth 8 rgb:-").output;
    return picture;
}

class GalleryMaps : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kEarthImage))
            GTEST_SKIP() << "the earth image " << kEarthImage << " is not installed (Debian package xplanet-images)";
        DrainedErrorQueueAndPreferences::SetUp();
        DocumentFileHandler::New();
        model = DocumentFileHandler::OpenDocuments().back()->GetModel();
    }
    void TearDown() override {
        AutoTest::InstallNameSource({});
        DrainedErrorQueueAndPreferences::TearDown();
    }
    static void Names(std::vector<const char*> names) {
        AutoTest::InstallNameSource([names] {
            std::vector<std::vector<UTF8String>> projections;
            for (const char* name : names) projections.push_back({UTF8String(name)});
            return projections;
        });
    }
    TestMenu::GalleryResult Run() {
        TestMenu::GalleryOptions options;
        options.scale = 0.5;
        options.rasterImage = kEarthImage;
        return TestMenu::RunGallery(model, options);
    }
    // Top-level map bounds, in placement order (each new item goes first).
    std::vector<Rect2> MapBounds() const {
        std::vector<Rect2> bounds;
        for (const auto& item : model->GetRoot()->GetChild(0)->GetChildren())
            if (dynamic_cast<MapSettings::Class*>(item.get()))
                bounds.insert(bounds.begin(), dynamic_cast<ILumPageItem&>(*item).Bounds());
        return bounds;
    }

    TestRoot root;
    ErrorDisplay::HeadlessMainWindow window;
    std::shared_ptr<Model> model;
};

TEST_F(GalleryMaps, OneMapOfEachClassLooksAsTheReference) {
    Names({"Miller cylindric", "Mollweide", "Albers equal-area conic", "Lambert azimuthal equal-area", "Aitoff",
           "van der Grinten I"});
    const TestMenu::GalleryResult result = Run();
    EXPECT_EQ(result.projections, 6u);
    EXPECT_EQ(result.placed, 6u);
    EXPECT_TRUE(result.notPlaced.empty()) << result.notPlaced.front().projection << ": " << result.notPlaced.front().reason;
    EXPECT_TRUE(result.drawErrors.empty()) << result.drawErrors.front().reason;
    // Six maps and their captions in one row.
    EXPECT_EQ(model->GetRoot()->GetChild(0)->ChildCount(), 12u);

    const std::string tiff = root.Temp() + "/gallery.tif";
    ASSERT_TRUE(TestMenu::ExportPage(model, tiff, [](ExportDocument::ExportOptions& options) { options.alpha = false; }));
    EXPECT_EQ(window.BoxesShown(), 0);
    if (const char* folder = std::getenv("LUM_GALLERY_REFERENCE"))
        RunTool("convert '" + tiff + "' '" + std::string(folder) + "/gallery-classes.png'");

    const Picture made = ReadPicture(tiff), reference = ReadPicture(kReference);
    ASSERT_GT(reference.width, 0) << kReference;
    ASSERT_EQ(made.width, reference.width);
    ASSERT_EQ(made.height, reference.height);
    ASSERT_EQ(made.rgb.size(), std::size_t(made.width) * made.height * 3);
    ASSERT_EQ(reference.rgb.size(), made.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < made.rgb.size(); i += 3) {
        bool differs = false;
        for (int c = 0; c < 3; ++c)
            differs = differs || std::abs(int(std::uint8_t(made.rgb[i + c])) - int(std::uint8_t(reference.rgb[i + c]))) > 32;
        differing += differs;
    }
    const double share = double(differing) / (double(made.width) * made.height);
    EXPECT_LE(share, 0.005) << differing << " pixels differ";
}

// A failure in the middle of a row: the row's maps are placed again with the maps after the
// failure, so the row ends whole and captioned.
TEST_F(GalleryMaps, AProjectionThatCannotBePlacedIsNamedAndItsRowIsMadeWhole) {
    Names({"Mollweide", "no such projection", "Aitoff"});
    const TestMenu::GalleryResult result = Run();
    EXPECT_EQ(result.projections, 3u);
    EXPECT_EQ(result.placed, 2u);
    ASSERT_EQ(result.notPlaced.size(), 1u);
    EXPECT_EQ(result.notPlaced[0].projection, "no such projection");
    EXPECT_NE(result.notPlaced[0].reason.find("no such projection"), std::string::npos) << result.notPlaced[0].reason;
    // Two maps and their two captions, the maps side by side in one row.
    EXPECT_EQ(model->GetRoot()->GetChild(0)->ChildCount(), 4u);
    const std::vector<Rect2> maps = MapBounds();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_GT(maps[1].x0, maps[0].x1);
    EXPECT_LT(maps[1].y0, maps[0].y1);
    // Nothing was left for the frame window to show.
    platform::DispatchPendingMessages();
    EXPECT_EQ(window.BoxesShown(), 0);
}

// A failure after finished rows (here a row a map): the next run starts at the page's top and is
// moved below them.
TEST_F(GalleryMaps, WhatARunAfterAFailurePlacesGoesBelowTheEarlierRows) {
    Names({"Mollweide", "Aitoff", "no such projection", "sinusoidal"});
    TestMenu::GalleryOptions options;
    options.scale = 0.5;
    options.wrapLimit = 0;
    options.rasterImage = kEarthImage;
    const TestMenu::GalleryResult result = TestMenu::RunGallery(model, options);
    EXPECT_EQ(result.placed, 3u);
    ASSERT_EQ(result.notPlaced.size(), 1u);
    EXPECT_EQ(model->GetRoot()->GetChild(0)->ChildCount(), 6u);
    const std::vector<Rect2> maps = MapBounds();
    ASSERT_EQ(maps.size(), 3u);
    EXPECT_GT(maps[1].y0, maps[0].y1);
    EXPECT_GT(maps[2].y0, maps[1].y1 + 10);  // below the Aitoff map's caption too
    const Vector2 size = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
    EXPECT_GE(size.y, maps[2].y1);
}

}  // namespace
