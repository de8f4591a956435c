#pragma once
// The general reprojection database ("*.lum3db"): one raster image with the knowledge of where it
// lies on the Earth, kept as a document holding a placed image and a reference map laid over it.
// The file is an archive container (runtime/archive/ArchiveFile.h) of type kArchiveType with two
// sub-files, in this order:
//   "document"       the document body as a document file holds it after its head (persist
//                    history and object tree), never compressed;
//   "pixel_archive"  the placed image's whole picture as a pixel archive (TiledImageArchive.h).
// The reference map is the first top-level member of type "MapPageItem", the placed image the
// first PlacedImage; further items of either kind are kept and play no role.
//
// A file that is no archive of this type is no error: Load gives an empty model, IsDatabaseFile
// false, and the constructor an object that is not open. A damaged database is refused, with
// nothing loaded, by the invalid-database error (kInvalidText) or the container's, pixel
// archive's or document reader's own error. One thread at a time uses an object.

#include "document/model/Model.h"

#include "runtime/archive/ArchiveFile.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <memory>

class ModelObject;
class PixelArchive;
class PlacedImage;

class GeneralReprojectionDatabase {
public:
    static constexpr ArchiveFile::ArchiveType kArchiveType = {0x72, 0xe2, 0x35, 0x41, 0x9c, 0x8a, 0x47, 0x71,
                                                             0xae, 0x38, 0x4a, 0xf9, 0x91, 0xde, 0x53, 0x8a};
    static constexpr const char* kDocumentSubFile = "document";
    static constexpr const char* kPixelArchiveSubFile = "pixel_archive";
    static constexpr const char* kMapTypeName = "MapPageItem";
    static constexpr const char* kInvalidText =
        "Invalid general reprojection database; doesn't contain one placed image to reproject and one reference map.";

    // Whether the file opens as an archive of this type. File errors pass (the file must open).
    static bool IsDatabaseFile(const UTF8String& path);
    // Whether the file begins as an archive of this type does, whole or not: a file that does but
    // does not open is a damaged database, never a document.
    static bool HasDatabaseHead(const UTF8String& path);
    static bool HasDatabaseHead(File::IFileAccess& file);
    // Fills each empty out-pointer with the first top-level item of its kind; true when both are
    // filled. A model without document shape raises the invalid-database error.
    static bool FindItems(const std::shared_ptr<Model>& model, std::shared_ptr<ModelObject>& referenceMap,
                          std::shared_ptr<PlacedImage>& placedImage);
    // Both items are there and the placed image has its picture loaded.
    static bool CanExport(const std::shared_ptr<Model>& model);
    // Writes the database on a thread behind the progress dialog; false when it failed (reported
    // by the thread) or was cancelled. The caller deletes what was partly written.
    static bool Save(const std::shared_ptr<Model>& model, const UTF8String& path);
    // The database's document with the stored picture in its placed image; empty when the file is
    // no database, or loading failed (reported) or was cancelled.
    static std::shared_ptr<Model> Load(const UTF8String& path);

    // The error of a file that has a database's head but is not a readable database.
    static constexpr const char* kDamagedText = "The general reprojection database is damaged or incomplete.";

    // The two threads' work, on the calling thread: errors are thrown. SaveHere writes an
    // unreadable archive on failure; LoadHere returns empty only for a file that is no database.
    static void SaveHere(const std::shared_ptr<Model>& model, const UTF8String& path);
    static std::shared_ptr<Model> LoadHere(const UTF8String& path, bool withProgress);
    // LoadHere over a file already open.
    static std::shared_ptr<Model> LoadFrom(const std::shared_ptr<File::IFileAccess>& file, bool withProgress);

    // Opens the file for the raster reader: not open (no error) when it is no database; the
    // invalid-database error when a sub-file is missing or the pixel archive unreadable.
    explicit GeneralReprojectionDatabase(const UTF8String& path);
    explicit GeneralReprojectionDatabase(const std::shared_ptr<File::IFileAccess>& file);
    ~GeneralReprojectionDatabase();
    GeneralReprojectionDatabase(const GeneralReprojectionDatabase&) = delete;
    GeneralReprojectionDatabase& operator=(const GeneralReprojectionDatabase&) = delete;

    bool IsOpen() const noexcept { return fIsOpen; }
    // Rebuilds the model once, without reloading the image or redrawing the map. A failure leaves
    // the object failed: later calls and the two getters raise the invalid-database error.
    void LoadState();
    std::shared_ptr<ModelObject> GetReferenceMap();
    std::shared_ptr<PlacedImage> GetPlacedImage();
    // The picture's archive; null when not open.
    PixelArchive* GetPixelArchive() const noexcept { return fPixelArchive.get(); }

private:
    std::shared_ptr<Model> fModel;
    std::shared_ptr<ModelObject> fReferenceMap;
    std::shared_ptr<PlacedImage> fPlacedImage;
    std::unique_ptr<PixelArchive> fPixelArchive;
    bool fIsOpen = false;
    bool fFailed = false;
    std::shared_ptr<File::IFileAccess> fDocumentFile;
};
