// The general reprojection database: a document with placed images and a reference map saved as
// one archive and read back with the stored pixels; damaged files refused with nothing loaded.

#include "../documents/DocumentsTestSupport.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/DocumentUI.h"
#include "controller/documents/RecentFiles.h"
#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "document/file/LumDocumentUtils.h"
#include "document/pageitems/PlacedImage.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "tiles/archive/PixelArchive.h"
#include "tiles/transfer/StoredTiledImage.h"

#include "map/raster/GeneralReprojectionSource.h"
#include "map/settings/MapAttributes.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace DocumentsTest;
using Database = GeneralReprojectionDatabase;

// Serializes an image into memory so that two images can be compared as byte strings. The inner
// block ends the stream's life before the buffer is read.
std::string PixelsOf(const std::shared_ptr<ITiledImage>& image) {
    PersistMemIOBuffer bytes;
    {
        PersistMemOStream stream(bytes);
        TiledImageUtils::WriteTiledImage(image, stream);
    }
    return std::string(reinterpret_cast<const char*>(bytes.fData), bytes.fSize);
}

// Returns the first placed image in child order, or null if the group has none. With the fixture's
// model this is the wide TIFF, although it was placed after the JPEG.
std::shared_ptr<PlacedImage> FrontImage(const std::shared_ptr<Model>& model) {
    for (const auto& member : TopGroup(model)->GetChildren())
        if (auto image = std::dynamic_pointer_cast<PlacedImage>(member)) return image;
    return nullptr;
}

// Polls each placed image until it has stopped drawing; other children are skipped by the failed
// cast. The one-minute deadline is shared by all images, and reaching it ends the wait without
// reporting anything.
void WaitForPictures(const std::shared_ptr<Model>& model) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (const auto& member : TopGroup(model)->GetChildren()) {
        auto* image = dynamic_cast<PlacedImage*>(member.get());
        while (image && image->IsDrawing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Gives each test a model with a reference map and two placed images, already saved as a database
// at `path`. Errors are collected globally: a test that provokes some must take them itself, or
// TearDown fails.
class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        // Discards whatever earlier tests left behind, so that the check in TearDown counts this
        // test's errors only.
        TakeErrors();
        // Two rasters (the front one's file a copy that can vanish) and a reference map.
        std::filesystem::copy_file(kWideTiff, folder.Path("wide.tif"));
        model = NewDocument(1000, 1000);
        AddMap(model, Vector2(10, 10), 2);
        DocumentController controller(model);
        ASSERT_TRUE(controller.PlaceImage(UTF8String(kSmallJpeg)));
        ASSERT_TRUE(controller.PlaceImage(UTF8String(folder.Path("wide.tif"))));
        // Drawing has to settle first, so that neither CanExport nor Save meets an image still
        // being drawn.
        WaitForPictures(model);
        ASSERT_TRUE(Database::CanExport(model));
        path = folder.Path("world.lum3db");
        ASSERT_TRUE(Database::Save(model, UTF8String(path)));
    }
    void TearDown() override { EXPECT_TRUE(TakeErrors().empty()); }

    Folder folder;
    std::shared_ptr<Model> model;
    std::string path;
};

TEST_F(DatabaseTest, RoundTripKeepsTheDocumentAndTheFirstImagesPixels) {
    // Taken while the source TIFF still exists, as the reference for the pixels read back below.
    const std::string pixels = PixelsOf(FrontImage(model)->GetSingleLayerImage());
    // With the TIFF gone, equal pixels after loading can only have come from the database itself.
    std::filesystem::remove(folder.Path("wide.tif"));
    EXPECT_TRUE(Database::IsDatabaseFile(UTF8String(path)));
    const auto loaded = Database::Load(UTF8String(path));
    ASSERT_NE(loaded, nullptr) << testing::PrintToString(TakeErrors());
    EXPECT_EQ(Order(loaded), Order(model));
    EXPECT_EQ(Fingerprint(loaded), Fingerprint(model));
    const auto image = FrontImage(loaded)->GetSingleLayerImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 600u);
    EXPECT_EQ(PixelsOf(image), pixels);

    // The raster reader's view: the archive at once, the document on first demand.
    Database database{UTF8String(path)};
    ASSERT_TRUE(database.IsOpen());
    EXPECT_EQ(database.GetPixelArchive()->ImageWidth(), 600u);
    EXPECT_EQ(database.GetReferenceMap()->TypeName(), "MapPageItem");
    EXPECT_NE(database.GetPlacedImage(), nullptr);

    // The file handler opens it as a database whatever its name says.
    std::filesystem::rename(path, folder.Path("renamed.lum3"));
    const auto handler = DocumentFileHandler::LoadFile(UTF8String(folder.Path("renamed.lum3")));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetKind(), DocumentFileHandler::kGeneralReprojectionDatabase);
}

TEST_F(DatabaseTest, TheRasterLayerReadsTheSavedDocumentThroughThisReader) {
    // The loader installed for the raster layer gives the reference map and the page bounds of
    // the map and of the placed image, as the stored document holds them.
    const auto saved = GeneralReprojectionSource::Load(UTF8String(path));
    ASSERT_NE(saved.referenceMap, nullptr);
    std::shared_ptr<ModelObject> map;
    std::shared_ptr<PlacedImage> image;
    const auto loaded = Database::Load(UTF8String(path));
    // FindItems hands back both items through its reference arguments. They serve as the expected
    // values for what the raster layer's loader returned.
    ASSERT_TRUE(Database::FindItems(loaded, map, image));
    const Rect2 mapBounds = std::dynamic_pointer_cast<LumPageItem>(map)->Bounds();
    EXPECT_EQ(saved.mapBounds, mapBounds);
    EXPECT_EQ(saved.imageBounds, image->Bounds());
    // The attribute arrives as a std::any. The cast throws if it holds anything but a double, so
    // the comparison checks the type as well as the value.
    EXPECT_EQ(std::any_cast<double>(saved.referenceMap->GetAttribute(MapAttribute::kNominalScale)),
              std::any_cast<double>(std::dynamic_pointer_cast<MapSettings::Class>(map)->GetAttribute(MapAttribute::kNominalScale)));
    // Anything else is refused with the layer's own text.
    const std::string other = folder.Path("other.lum3db");
    // A TIFF under the database extension: the content has to be what gets it refused.
    std::filesystem::copy_file(kWideTiff, other);
    // Stays empty if Load returns without throwing, and the comparison below then fails.
    std::string error;
    try {
        GeneralReprojectionSource::Load(UTF8String(other));
    } catch (const Formatting::Exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "General reprojection database cannot be loaded: " + other);
}

// Writes one damaged variant after another to the same file and opens it both directly and through
// the file handler. Each attempt must give null and exactly one error, unlike a file that is no
// database, which gives none.
TEST_F(DatabaseTest, DamagedOrCutShortFilesAreRefusedWithNothingLoaded) {
    const std::string whole = ReadWholeFile(path);
    const std::string damaged = folder.Path("damaged.lum3db");
    std::vector<std::string> variants;
    // Cuts at evenly spread lengths, each keeping at least the first 32 bytes. The step is a
    // little over 1/37 of the size, so there are at most 37 cuts: 100000 bytes give a step of 2703
    // and lengths 32, 2735, 5438 and so on. The + 1 keeps the step from being zero.
    for (std::size_t length = 32; length < whole.size(); length += whole.size() / 37 + 1) variants.push_back(whole.substr(0, length));
    // The smallest possible cut, which the steps above need not hit.
    variants.push_back(whole.substr(0, whole.size() - 1));
    // The directory's offset pointing elsewhere, and the stored document's first type name.
    std::string moved = whole;
    // Flipping a bit with XOR changes the byte whatever it held, so the variant is sure to differ
    // from the good file.
    moved[33] ^= 0x40;
    variants.push_back(moved);
    std::string renamed = whole;
    // Changes byte 57. In an ASCII letter this bit is the case, so "A" would become "a" and the
    // name would no longer match.
    renamed[48 + 9] ^= 0x20;
    variants.push_back(renamed);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        SCOPED_TRACE(i);
        WriteWholeFile(damaged, variants[i]);
        EXPECT_EQ(Database::Load(UTF8String(damaged)), nullptr);
        // Emptied between the two attempts, so that each count belongs to a single load.
        const auto errors = TakeErrors();
        EXPECT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_EQ(DocumentFileHandler::LoadFile(UTF8String(damaged)), nullptr);
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
}

TEST_F(DatabaseTest, OtherFilesAreNoDatabaseAndIncompleteDocumentsAreNotSaved) {
    // A document file is no database: no model, no error.
    const std::string document = folder.Path("plain.lum3");
    ASSERT_TRUE(LumDocumentUtils::SaveDocument(model, UTF8String(document)));
    EXPECT_FALSE(Database::IsDatabaseFile(UTF8String(document)));
    EXPECT_EQ(Database::Load(UTF8String(document)), nullptr);
    EXPECT_FALSE(Database{UTF8String(document)}.IsOpen());

    // Without a reference map nothing is written and the error says why.
    const auto withoutMap = NewDocument(1000, 1000);
    DocumentController controller(withoutMap);
    ASSERT_TRUE(controller.PlaceImage(UTF8String(kSmallJpeg)));
    WaitForPictures(withoutMap);
    EXPECT_FALSE(Database::CanExport(withoutMap));
    const std::string target = folder.Path("none.lum3db");
    EXPECT_FALSE(Database::Save(withoutMap, UTF8String(target)));
    // The list must hold this one text alone, which also proves that the attempts on the plain
    // document above reported nothing.
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{Database::kInvalidText});
    EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace

namespace {

// Writes the seeds of the fuzz targets over databases and the recent-files list into the
// checkout (run from its root with --gtest_also_run_disabled_tests).
TEST(FuzzSeeds, DISABLED_WriteFuzzSeeds) {
    const std::filesystem::path databases = "fuzz/controller/reprojection-database-seeds";
    const std::filesystem::path recent = "fuzz/controller/recent-files-seeds";
    std::filesystem::create_directories(databases);
    std::filesystem::create_directories(recent);
    const auto model = NewDocument(500, 500);
    AddMap(model, Vector2(10, 10), 1);
    DocumentController controller(model);
    ASSERT_TRUE(controller.PlaceImage(UTF8String(kSmallJpeg)));
    ASSERT_TRUE(controller.AddText(UTF8String("label"), UTF8String("DejaVu Sans"), 12));
    WaitForPictures(model);
    ASSERT_TRUE(Database::Save(model, UTF8String((databases / "small.lum3db").string())));

    PreferenceStore store;
    const UTF8String key(RecentFiles::kPreferenceKey);
    // Passes a list through the preference store and writes the stored bytes to a seed file, so
    // the seeds have the very form the preference has. A failed assertion in here leaves only the
    // lambda, not the test.
    const auto write = [&](const char* name, const RecentFiles::List& list) {
        RecentFiles::WritePreference(store, key, list);
        PersistMemIOBuffer value;
        ASSERT_TRUE(store.GetValue(key, value));
        WriteWholeFile((recent / name).string(), std::string(reinterpret_cast<const char*>(value.fData), value.fSize));
    };
    // Even an empty list has to produce a stored value, or the assertion in the lambda fails.
    write("empty", {});
    write("two", {UTF8String("/maps/world.lum3"), UTF8String("/maps/world.lum3db")});
}

}  // namespace

namespace {

// Adds scripted file dialogs and message boxes, so that commands which would ask the user run
// unattended and their requests can be examined. The replacements are global, so the previous ones
// are kept and put back in TearDown.
class DatabaseCommandsTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        dialogs = std::make_shared<DocumentUI::ScriptedFileDialogs>();
        boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
        // The setter returns the object it replaces, which TearDown needs to restore.
        previousDialogs = DocumentUI::SetFileDialogs(dialogs);
        previousBoxes = CoreUI::SetMessageBoxes(boxes);
    }
    void TearDown() override {
        DocumentUI::SetFileDialogs(previousDialogs);
        CoreUI::SetMessageBoxes(previousBoxes);
        DatabaseTest::TearDown();
    }

    std::shared_ptr<DocumentUI::ScriptedFileDialogs> dialogs;
    std::shared_ptr<CoreUI::ScriptedMessageBoxes> boxes;
    std::shared_ptr<DocumentUI::IFileDialogs> previousDialogs;
    std::shared_ptr<CoreUI::IMessageBoxes> previousBoxes;
};

TEST_F(DatabaseCommandsTest, SavingAsADatabaseKeepsTheKindAndTheNameWritten) {
    auto handler = std::make_shared<DocumentFileHandler>(model, DocumentFileHandler::kDocument, UTF8String());
    // "map.lum3" typed with the database filter: written, and kept, under the full name.
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("map.lum3")), 2});
    handler->SaveAs();
    EXPECT_EQ(handler->GetPath().s, folder.Path("map.lum3.lum3db"));
    EXPECT_EQ(handler->GetKind(), DocumentFileHandler::kGeneralReprojectionDatabase);
    EXPECT_TRUE(Database::IsDatabaseFile(handler->GetPath()));
    // The next Save As preselects the database filter and proposes the name less its extension.
    handler->SaveAs();
    EXPECT_EQ(dialogs->saveRequests.back().selectedFilter, 2u);
    EXPECT_EQ(dialogs->saveRequests.back().proposedName.s, folder.Path("map.lum3"));
    // Its history records the kind the document had before: a document.
    const auto loaded = DocumentFileHandler::LoadFile(handler->GetPath());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetKind(), DocumentFileHandler::kGeneralReprojectionDatabase);
    // The last history entry is the one the save added. Its fields are separated by carriage
    // returns.
    const std::string entry = loaded->GetModel()->GetPersistHistory().back().second.s;
    EXPECT_NE(entry.find("Operation:Save As\rFile Type:Document\r"), std::string::npos) << entry;
}

TEST_F(DatabaseCommandsTest, ExportNeedsAMapAndAnImage) {
    auto handler = std::make_shared<DocumentFileHandler>(model, DocumentFileHandler::kDocument, UTF8String());
    // The answer has no extension; the export adds ".lum3db" itself.
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("export")), 1});
    handler->ExportGeneralReprojectionDatabase();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].title.s, "Export as general reprojection database");
    EXPECT_EQ(dialogs->saveRequests[0].filters.size(), 1u);
    EXPECT_TRUE(Database::IsDatabaseFile(UTF8String(folder.Path("export.lum3db"))));
    // Exporting does not adopt the written file: unlike after Save As, the handler still has no
    // path.
    EXPECT_FALSE(handler->HasPath());

    // A new document has neither map nor image, so the command must stop at a message box before
    // any file dialog opens. The count of save requests therefore stays at the one from the export
    // above.
    auto plain = DocumentFileHandler::CreateNew();
    plain->ExportGeneralReprojectionDatabase();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption.s, "Export as general reprojection database");
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);
}

}  // namespace
