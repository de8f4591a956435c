/*
 * Stores a map document together with its placed picture in one archive file, as a persisted
 * document and a pixel archive in separate sub-files, and reads them back. Save and Load run
 * SaveHere and LoadHere on a worker thread behind a progress dialog. LoadFrom restores everything
 * at once, while a constructed object opens both sub-files and leaves reading the document to the
 * first getter call. Saving and both ways of reading use FindItems to insist on a reference map
 * and a placed image in the top group. A file of another kind yields null or an object that is not
 * open; a damaged database raises an error.
 */
#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "document/file/LumDocumentUtils.h"
#include "document/file/ProgressDialog.h"
#include "document/model/ModelObject.h"
#include "document/pageitems/PlacedImage.h"

#include "tiles/archive/PixelArchive.h"
#include "tiles/archive/TiledImageArchive.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/thread_base.h"

#include <algorithm>
#include <array>

namespace {

[[noreturn]] void ThrowInvalidDatabase() { throw Formatting::Exception(GeneralReprojectionDatabase::kInvalidText); }

// The archive of the file, or null when the file is no database of this kind.
std::unique_ptr<ArchiveFile::Reader> OpenDatabaseArchive(const std::shared_ptr<File::IFileAccess>& file) {
    auto reader = std::make_unique<ArchiveFile::Reader>(file, GeneralReprojectionDatabase::kArchiveType);
    if (!reader->IsReadable()) return nullptr;
    return reader;
}

// Checks for the name first, so an absent sub-file is reported as an invalid database.
std::shared_ptr<File::IFileAccess> RequireSubFile(const ArchiveFile::Reader& archive, const char* name) {
    if (!archive.FindSubFile(name)) ThrowInvalidDatabase();
    return archive.OpenSubFile(std::string(name));
}

std::unique_ptr<PixelArchive> OpenPixels(const ArchiveFile::Reader& archive) {
    auto pixels = std::make_unique<PixelArchive>(RequireSubFile(archive, GeneralReprojectionDatabase::kPixelArchiveSubFile));
    if (!pixels->IsReadable()) ThrowInvalidDatabase();
    return pixels;
}

class SaveDatabaseThread : public thread_base {
public:
    SaveDatabaseThread(std::shared_ptr<Model> model, UTF8String path) : fModel(std::move(model)), fPath(std::move(path)) {}
    bool Saved() const noexcept { return fSaved; }

protected:
    void run() override {
        GeneralReprojectionDatabase::SaveHere(fModel, fPath);
        // Reached only when SaveHere returns normally; an exception leaves the flag false.
        fSaved = true;
    }

private:
    std::shared_ptr<Model> fModel;
    UTF8String fPath;
    bool fSaved = false;
};

class LoadDatabaseThread : public thread_base {
public:
    explicit LoadDatabaseThread(UTF8String path) : fPath(std::move(path)) {}
    const std::shared_ptr<Model>& Result() const noexcept { return fResult; }

protected:
    // A null result is also a normal finish: it means the file is not a database of this kind.
    void run() override { fResult = GeneralReprojectionDatabase::LoadHere(fPath, true); }

private:
    UTF8String fPath;
    std::shared_ptr<Model> fResult;
};

}  // namespace

bool GeneralReprojectionDatabase::IsDatabaseFile(const UTF8String& path) {
    return OpenDatabaseArchive(File::Open(path, File::kRead)) != nullptr;
}

bool GeneralReprojectionDatabase::HasDatabaseHead(const UTF8String& path) { return HasDatabaseHead(*File::Open(path, File::kRead)); }

// Looks only at the leading bytes, the signature at 0 and the archive type at 16, and never at the
// directory. That is why it still recognises a database that the archive reader cannot open. It
// moves the file's pointer.
bool GeneralReprojectionDatabase::HasDatabaseHead(File::IFileAccess& file) {
    if (file.GetSize() < ArchiveFile::kSignature.size() + kArchiveType.size()) return false;
    std::array<std::uint8_t, 32> head{};
    file.SetPointer(File::kSeekBegin, 0);
    file.Read(head.data(), head.size());
    return std::equal(ArchiveFile::kSignature.begin(), ArchiveFile::kSignature.end(), head.begin()) &&
           std::equal(kArchiveType.begin(), kArchiveType.end(), head.begin() + 16);
}

bool GeneralReprojectionDatabase::FindItems(const std::shared_ptr<Model>& model, std::shared_ptr<ModelObject>& referenceMap,
                                            std::shared_ptr<PlacedImage>& placedImage) {
    // A null or empty model raises the error, while a group that merely lacks one of the two items
    // makes the result false.
    if (!model || !model->GetRoot() || model->GetRoot()->ChildCount() == 0) ThrowInvalidDatabase();
    const auto group = LumDocumentUtils::GetTopGroup(model);
    for (std::uint32_t i = 0; i < group->ChildCount(); ++i) {
        const std::shared_ptr<ModelObject>& member = group->GetChild(i);
        // The first match of each kind wins: for a map followed by two pictures, the second
        // picture is ignored. A pointer that is already set on entry is kept, so callers pass
        // empty ones.
        if (!referenceMap && member->TypeName() == kMapTypeName) referenceMap = member;
        if (!placedImage) placedImage = std::dynamic_pointer_cast<PlacedImage>(member);
    }
    return referenceMap && placedImage;
}

bool GeneralReprojectionDatabase::CanExport(const std::shared_ptr<Model>& model) {
    std::shared_ptr<ModelObject> map;
    std::shared_ptr<PlacedImage> image;
    // These are the two conditions that SaveHere also demands before it creates the file.
    return FindItems(model, map, image) && image->GetSingleLayerImage() != nullptr;
}

void GeneralReprojectionDatabase::SaveHere(const std::shared_ptr<Model>& model, const UTF8String& path) {
    const Progress::Level progress(0, 1, UTF8String("Saving general reprojection database"));
    std::shared_ptr<ModelObject> map;
    std::shared_ptr<PlacedImage> image;
    if (!FindItems(model, map, image)) ThrowInvalidDatabase();
    const std::shared_ptr<ITiledImage> picture = image->GetSingleLayerImage();
    // Checked before the file is made: a database without its picture is never written.
    if (!picture) ThrowInvalidDatabase();

    ArchiveFile::Writer archive(File::Open(path, File::kCreate), kArchiveType);
    {
        // The inner scope destroys the stream and drops this function's hold on the sub-file
        // before the appender is closed and the pixel sub-file is added.
        const auto documentFile = archive.AddSubFile(kDocumentSubFile);
        PersistFileOStream stream(documentFile, true);
        LumDocumentUtils::RunPersistThread(model, stream, false);
        stream.Flush();
    }
    archive.CloseAppender(nullptr);
    TiledImageUtils::SaveToDatabase(picture, archive.AddSubFile(kPixelArchiveSubFile));
    // Comes last, once both sub-files have been written.
    archive.Finish();
}

std::shared_ptr<Model> GeneralReprojectionDatabase::LoadHere(const UTF8String& path, bool withProgress) {
    return LoadFrom(File::Open(path, File::kRead), withProgress);
}

std::shared_ptr<Model> GeneralReprojectionDatabase::LoadFrom(const std::shared_ptr<File::IFileAccess>& file, bool withProgress) {
    const Progress::Level progress(0, 1, UTF8String("Opening general reprojection database"));
    const auto archive = OpenDatabaseArchive(file);
    if (!archive) {
        // A database cut short or with a broken directory is refused as such, not taken for no
        // database at all.
        if (HasDatabaseHead(*file)) throw Formatting::Exception(kDamagedText);
        return nullptr;
    }
    std::shared_ptr<Model> model;
    {
        PersistFileIStream stream(RequireSubFile(*archive, kDocumentSubFile), withProgress);
        // Set before reconstitution starts, because the picture's pixels are supplied afterwards
        // from the archive's own pixel sub-file.
        stream.SetAttribute("inhibitPlacedImageReloading", "true");
        model = LumDocumentUtils::RunReconstituteThread(stream, false);
        // The body fills its sub-file exactly: anything after it is damage.
        if (!model || !stream.AtEnd()) ThrowInvalidDatabase();
    }
    std::shared_ptr<ModelObject> map;
    std::shared_ptr<PlacedImage> image;
    if (!FindItems(model, map, image)) ThrowInvalidDatabase();
    // The pixels are opened only after the document has proved complete and its placed image has
    // been found, since that image receives them.
    const auto pixels = OpenPixels(*archive);
    image->ReloadFromPixelArchive(*pixels);
    return model;
}

bool GeneralReprojectionDatabase::Save(const std::shared_ptr<Model>& model, const UTF8String& path) {
    SaveDatabaseThread thread(model, path);
    ProgressDialog::RunThread(thread, true);
    // Both tests must hold: SaveHere ran to its end, and the thread ended in the finished state.
    return thread.Saved() && thread.GetState() == thread_base::kFinished;
}

std::shared_ptr<Model> GeneralReprojectionDatabase::Load(const UTF8String& path) {
    LoadDatabaseThread thread(path);
    ProgressDialog::RunThread(thread, true);
    // Null therefore has two meanings for the caller: the thread did not finish, or the file is no
    // database of this kind.
    if (thread.GetState() != thread_base::kFinished) return nullptr;
    return thread.Result();
}

GeneralReprojectionDatabase::GeneralReprojectionDatabase(const UTF8String& path)
    : GeneralReprojectionDatabase(File::Open(path, File::kRead)) {}

// Opens both sub-files now, so a missing one is reported here, but leaves the document unread
// until LoadState.
GeneralReprojectionDatabase::GeneralReprojectionDatabase(const std::shared_ptr<File::IFileAccess>& file) {
    const auto archive = OpenDatabaseArchive(file);
    if (!archive) {
        if (HasDatabaseHead(*file)) throw Formatting::Exception(kDamagedText);
        // Leaves fIsOpen unset and fDocumentFile null; the getters then raise the invalid-database
        // error.
        return;
    }
    fDocumentFile = RequireSubFile(*archive, kDocumentSubFile);
    fPixelArchive = OpenPixels(*archive);
    fIsOpen = true;
}

GeneralReprojectionDatabase::~GeneralReprojectionDatabase() = default;

// Reconstitutes the document once, on first use. Afterwards fModel marks success and fFailed marks
// failure, and either one prevents a second read.
void GeneralReprojectionDatabase::LoadState() {
    // Must come before the fModel test: when FindItems rejects a document, fModel is already set
    // and would pass for a successful load.
    if (fFailed) ThrowInvalidDatabase();
    if (fModel || !fDocumentFile) return;
    try {
        PersistFileIStream stream(fDocumentFile, false);
        stream.SetAttribute("inhibitPlacedImageReloading", "true");
        stream.SetAttribute("inhibitMapRedrawing", "true");
        fModel = LumDocumentUtils::RunReconstituteThread(stream, false);
        if (!fModel) ThrowInvalidDatabase();
        if (!FindItems(fModel, fReferenceMap, fPlacedImage)) ThrowInvalidDatabase();
        // The document is in memory now, so its sub-file is released; fModel alone stops another
        // load.
        fDocumentFile.reset();
    } catch (...) {
        // Never an item missing without an error: every later use hears of the failure.
        fFailed = true;
        // FindItems may have filled one of the two before failing, so both are cleared.
        fReferenceMap.reset();
        fPlacedImage.reset();
        throw;
    }
}

std::shared_ptr<ModelObject> GeneralReprojectionDatabase::GetReferenceMap() {
    LoadState();
    // Catches the case in which LoadState returned without loading because the file was no
    // database.
    if (!fReferenceMap) ThrowInvalidDatabase();
    return fReferenceMap;
}

// Shares the single load with GetReferenceMap, so the getters may be called in either order and
// return items of the same model.
std::shared_ptr<PlacedImage> GeneralReprojectionDatabase::GetPlacedImage() {
    LoadState();
    if (!fPlacedImage) ThrowInvalidDatabase();
    return fPlacedImage;
}
