// A general reprojection database as the program reads one: made by the program from a plate
// carrée map with a picture laid exactly over it, recognised from its file, described, and drawn
// into maps of other projections with the pixels the picture itself gives there as a plate carrée
// image.

#include "../PageExport.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/newmap/NewMapDefaults.h"
#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"
#include "databases/Recognition.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/PlacedImage.h"
#include "map/raster/RasterDatabaseLayer.h"
#include "map/settings/MapDescriptor.h"
#include "evaluation/full/IFullProjection.h"
#include "runtime/math/Constants.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the one image the raster layer hands over.
struct KeptImage final : Render::SetRasterImageFunctor {
    std::shared_ptr<ITiledImage> image;
    void SetImage(unsigned, std::shared_ptr<ITiledImage> handed) override { image = std::move(handed); }
};

std::vector<std::uint8_t> Pixels(const std::shared_ptr<ITiledImage>& image) {
    const std::uint32_t bytes = image->BitsPerPixel() / 8;
    std::vector<std::uint8_t> out(std::size_t{image->Width()} * image->Height() * bytes);
    TiledImageUtils::GetRect(image, 0, 0, image->Width(), image->Height(), out.data(),
                             static_cast<std::int32_t>(image->Width() * bytes));
    return out;
}

MapPageItemChurnDescriptor::Class NewMap(const char* projection, double scale) {
    MapPageItemChurnDescriptor::Class settings;
    NewMapDefaults::MakeMapSettings(1, UTF8String(projection), 0, settings);
    settings.fScale = scale;
    settings.fDatabases.clear();
    return settings;
}

DatabaseAttr::Class ImageRecord(const std::string& path) {
    DatabaseAttr::Class record;
    record.fLink.SetPath(UTF8String(path));
    record.fKind = DatabaseAttr::kRasterImage;
    record.fActive = true;
    return record;
}

class GeneralReprojectionDatabaseFile : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        DrainedErrorQueueAndPreferences::SetUp();
        DocumentFileHandler::New();
        model = DocumentFileHandler::OpenDocuments().back()->GetModel();
    }
    void TearDown() override {
        model.reset();
        DrainedErrorQueueAndPreferences::TearDown();
    }

    // The document a user makes to export a database: a plate carrée world map and an image laid
    // exactly over it. The map is drawn at a pixel a point with the world 2048 points wide, and a
    // map pixel shows the point at its centre: so the map is centred half a source pixel east,
    // and its pixels show the points the centres of the source's 2048 columns show. The source is
    // a picture of vertical stripes (a colour of its own for each column), whose rows, which
    // cannot be registered that way, all look alike; the image is the source in a black border as
    // wide as the map's margin around the world.
    std::string MakeDatabase() {
        DocumentController controller(model);
        auto settings = NewMap("plate carr\u00e9e", 2048.0 / 360);
        settings.fCenter = ProjectionCenter::FromDegrees(0, 0.5 * 360 / 2048, 0);
        const auto reference = MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings);
        const double wide = reference->fExtentMax.x - reference->fExtentMin.x;
        const double high = reference->fExtentMin.y - reference->fExtentMax.y;
        const int border = static_cast<int>(wide - 2048) / 2;
        EXPECT_DOUBLE_EQ(wide, 2048 + 2 * border);
        EXPECT_DOUBLE_EQ(high, 1024 + 2 * border);

        source = root.Temp() + "/stripes.tif";
        const std::string ppm = root.Temp() + "/stripes.ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6 2048 1024 255\n";
            std::string row;
            for (std::uint32_t x = 0; x < 2048; ++x) {
                const std::uint32_t c = (x + 1) * 2654435761u;  // distinct neighbours
                row += {char(c >> 24), char(c >> 16), char(c >> 8)};
            }
            for (int y = 0; y < 1024; ++y) out << row;
        }
        RunTool("convert '" + ppm + "' '" + source + "'");
        const std::string bordered = root.Temp() + "/bordered.tif";
        RunTool("convert '" + source + "' -bordercolor black -border " + std::to_string(border) + " '" + bordered + "'");

        EXPECT_TRUE(controller.AddMapWithSettings(reference));
        EXPECT_TRUE(controller.PlaceImage(UTF8String(bordered)));
        TestMenu::WaitUntilDrawn(model);
        std::shared_ptr<ModelObject> map;
        std::shared_ptr<PlacedImage> image;
        EXPECT_TRUE(GeneralReprojectionDatabase::FindItems(model, map, image));
        if (!map || !image) return {};
        const Rect2 mapBounds = dynamic_cast<ILumPageItem&>(*map).Bounds();
        EXPECT_TRUE(controller.SetPlacedImageResolution(image, 1, 1));
        const Rect2 imageBounds = image->Bounds();
        EXPECT_TRUE(controller.MoveObjects({image}, Vector2(mapBounds.x0 - imageBounds.x0, mapBounds.y0 - imageBounds.y0), true));
        EXPECT_EQ(image->Bounds(), mapBounds);
        TestMenu::WaitUntilDrawn(model);
        const std::string path = root.Temp() + "/stripes.lum3db";
        EXPECT_TRUE(GeneralReprojectionDatabase::Save(model, UTF8String(path)));
        return path;
    }

    TestRoot root;
    ErrorDisplay::HeadlessMainWindow window;
    std::shared_ptr<Model> model;
    std::string source;  // the plate carrée picture the database is made of
};

TEST_F(GeneralReprojectionDatabaseFile, IsRecognisedDescribedAndDrawnAsItsImageIs) {
    const std::string path = MakeDatabase();
    ASSERT_FALSE(path.empty());

    DatabaseAttr::Class record;
    UTF8String message;
    ASSERT_TRUE(DatabaseAttr::Recognize(UTF8String(path), record, message)) << message.s;
    EXPECT_EQ(record.fKind, DatabaseAttr::kRasterDatabase);
    EXPECT_FALSE(record.fFiltering);
    const std::string info = DatabaseAttr::InfoText(record).s;
    EXPECT_NE(info.find("Raster database: General Reprojection Database\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Format: RGB, 8 bps, 2062 by 1038 pixels\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Extents: Complex Boundary\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Assigned Datum: None (Datum from database will be used)"), std::string::npos) << info;

    for (const char* projection : {"Mollweide", "Lambert azimuthal equal-area", "Robinson"}) {
        SCOPED_TRACE(projection);
        auto map = NewMap(projection, 1);
        map.fRenderQuality = 0;  // point sampling: each pixel is the source pixel its point falls in
        auto asDatabase = map, asImage = map;
        asDatabase.fDatabases = {record};
        asImage.fDatabases = {ImageRecord(source)};
        const auto drawnAsDatabase = MapPageItemChurnDescriptor::Class::CopyAndRebuild(asDatabase);
        KeptImage fromDatabase, fromImage;
        Render::RenderRasterDatabases(0, *drawnAsDatabase, fromDatabase);
        Render::RenderRasterDatabases(0, *MapPageItemChurnDescriptor::Class::CopyAndRebuild(asImage), fromImage);
        ASSERT_TRUE(fromDatabase.image && fromImage.image);
        const auto a = Pixels(fromDatabase.image), b = Pixels(fromImage.image);
        ASSERT_EQ(a.size(), b.size());
        const std::uint32_t width = fromImage.image->Width();
        const GraphicsMatrix toPlane = !drawnAsDatabase->fMatrix;
        std::size_t compared = 0, differ = 0;
        for (std::size_t i = 0; i < a.size(); i += 4) {
            if (b[i + 3] != 0xff) continue;  // off the map
            // Within half a source column of the antimeridian the database's world, half a
            // column east of the picture's, wraps the other way.
            const Vector2 pixel(double(i / 4 % width), double(i / 4 / width));
            const Spherical point = drawnAsDatabase->fFullProjection->Inverse(pixel * toPlane);
            if (std::fabs(point.longitude) > lum::kPi * (1 - 1.0 / 2048)) continue;
            // A point on the border of two columns (the diagonals of a map centred on the equator
            // fall on ±135°) may take either.
            const double column = (point.longitude + lum::kPi) / (2 * lum::kPi) * 2048;
            if (std::fabs(column - std::nearbyint(column)) < 1e-6) continue;
            ++compared;
            differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
        }
        std::printf("%s: %zu of %zu pixels differ\n", projection, differ, compared);
        EXPECT_GT(compared, a.size() / 4 / 3);
        EXPECT_EQ(differ, 0u);
    }
    EXPECT_EQ(window.BoxesShown(), 0);
}

}  // namespace
