/*
 * Loads the files of a placed image on one thread per layer and brings the results into the
 * churn's entries. Poll creates the loaders, each publishes its own entry under a lock, and Update
 * copies those entries over and drops the loaders that have ended. The churn's own lists have no
 * lock, so its methods must not run concurrently with each other. Loaders still listed on abort,
 * cancel or destruction are cancelled and joined through StopLastLoader.
 */
#include "document/churn/PlacedImageChurn.h"

#include "document/imagefiles/PlacedImageFiles.h"
#include "document/threadrendered/RecordedArt.h"
#include "document/threadrendered/RenderMutex.h"

#include "tiles/archive/TiledImageArchive.h"
#include "tiles/loading/LumRasterFormatLoader.h"
#include "tiles/mipmap/MakeChangesVisible.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/threads/thread_base.h"

#include <mutex>

class PlacedImageLoader final : public thread_base {
public:
    // The entry copies the path before fPath moves it away, because members are initialised in the
    // order they are declared below. Declaring fPath ahead of fEntry would leave the entry without
    // its name.
    PlacedImageLoader(std::size_t layerIndex, UTF8String path, ProgressFraction* progress)
        : fEntry(path), fLayerIndex(layerIndex), fPath(std::move(path)), fProgress(progress) {}
    ~PlacedImageLoader() override = default;

    // A copy of the entry as published so far.
    ChurnEntry GetEntry() {
        const std::lock_guard<std::mutex> lock(fLock);
        return fEntry;
    }
    std::size_t GetLayerIndex() const noexcept { return fLayerIndex; }

protected:
    void run() override {
        // Declared first and therefore released last, after the reader and the file have been
        // destroyed.
        const RenderMutex::Lock renderLock;
        SetCurrentProgress(fProgress);
        PlacedImageFiles::OpenImage file = Open();
        // Works on a plain pointer into the opened file, so the file must be declared before it
        // and outlive it.
        LumRasterFormatLoader rows(file.reader.get());
        if (!rows.IsOk()) throw Formatting::Exception(rows.Status());
        const std::uint32_t width = file.reader->Width();
        const std::uint32_t height = file.reader->Height();
        const std::shared_ptr<ITiledMipMappedImage> image =
            RecordedArt::CreateLayerImage(rows.BytesPerSample(), rows.SamplesPerPixel(), width, height);
        {
            // The lock covers only the swap of the part, not the loading, so GetEntry does not
            // wait for the file to be read.
            const std::lock_guard<std::mutex> lock(fLock);
            fEntry.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
        }
        TiledMipMappedImageUtils::MakeChangesVisibleContext visible(image);
        // The last two coordinates are inclusive: a 640 x 480 file loads from (0, 0) to (639,
        // 479).
        rows.Load(image->GetBaseImage(), 0, 0, width - 1, height - 1, {});
        visible.Finish();
    }

private:
    PlacedImageFiles::OpenImage Open() const {
        if (PlacedImageFiles::IsPdfPath(fPath)) {
            // With no PDF source installed, a PDF path falls through to the raster reader below.
            if (const PlacedImageFiles::PdfSource pdf = PlacedImageFiles::CurrentPdfSource(); pdf.open) return pdf.open(fPath);
        }
        return PlacedImageFiles::OpenRaster(fPath);
    }

    std::mutex fLock;
    ChurnEntry fEntry;
    std::size_t fLayerIndex;
    UTF8String fPath;
    ProgressFraction* fProgress;
};

PlacedImageChurn::PlacedImageChurn(ProgressFraction* progress, std::vector<UTF8String> layers,
                                   const std::shared_ptr<PlacedImageChurn>& previous)
    : Churn(previous), fLayers(std::move(layers)), fProgress(progress) {
    for (const UTF8String& path : fLayers) {
        ChurnEntry entry(path);
        if (previous && !previous->IsStopped()) {
            const std::vector<ChurnEntry>& old = previous->Entries();
            for (std::size_t i = 0; i < old.size(); ++i) {
                // The first entry with the path's bytes decides, complete or not. Going from
                // layers a, b to b, c takes over a complete b, while c stays empty for Poll to
                // load.
                if (old[i].name.s != path.s) continue;
                // The check comes before the copy because it runs the previous churn's Update,
                // which may bring in newer parts.
                if (previous->IsEntryComplete(i)) entry = previous->Entries()[i];
                break;
            }
        }
        AddEntry(std::move(entry));
    }
}

PlacedImageChurn::PlacedImageChurn(ProgressFraction* progress, PersistIStream& stream)
    : Churn(stream), fProgress(progress) {
    fInhibit = stream.GetAttribute("inhibitPlacedImageReloading") == "true";
    // Write puts the same version word twice, so both must be consumed before the layer list.
    ReadOwnVersion(stream, kPersistVersion);
    ReadOwnVersion(stream, kPersistVersion);
    stream.ReadVector(fLayers);
    // Sizes are compared first, which keeps the index valid in both lists. Order counts too:
    // entries b, a with layers a, b are refused.
    bool matches = Entries().size() == fLayers.size();
    for (std::size_t i = 0; matches && i < fLayers.size(); ++i) matches = Entries()[i].name.s == fLayers[i].s;
    if (!matches) throw Formatting::Exception("The placed image's layers do not match its entries");
}

// The join keeps a loader from reporting into fProgress, which belongs to the item, after the
// churn is gone.
PlacedImageChurn::~PlacedImageChurn() {
    while (!fLoaders.empty()) StopLastLoader();
}

// The list must not be empty. Cancelling comes before joining, since a join alone would wait for
// the whole load. The loader is returned so that AbortRendering can still ask for its layer.
std::shared_ptr<PlacedImageLoader> PlacedImageChurn::StopLastLoader() {
    std::shared_ptr<PlacedImageLoader> loader = std::move(fLoaders.back());
    fLoaders.pop_back();
    loader->Cancel();
    loader->Join();
    return loader;
}

void PlacedImageChurn::Poll() {
    if (fInhibit || IsStopped()) return;
    for (std::size_t i = 0; i < fLayers.size(); ++i) {
        if (Entries()[i].raster) continue;
        auto loader = std::make_shared<PlacedImageLoader>(i, fLayers[i], fProgress);
        // Listed before it starts, so a running loader can be found by whatever has to stop it.
        fLoaders.push_back(loader);
        loader->Start();
    }
}

bool PlacedImageChurn::Update() {
    for (std::size_t i = 0; i < fLoaders.size();) {
        PlacedImageLoader& loader = *fLoaders[i];
        UpdateEntry(loader.GetLayerIndex(), loader.GetEntry());
        if (loader.TryJoin()) {
            // What it published between the copy above and its end would be lost with it.
            UpdateEntry(loader.GetLayerIndex(), loader.GetEntry());
            if (loader.GetState() != thread_base::kFinished) SetStopped(true);
            // Erasing moves the next loader to this index, so i advances only when a loader stays.
            fLoaders.erase(fLoaders.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return !fLoaders.empty();
}

// Update first reaps the loaders that have ended, so their pictures are kept and just the entries
// of those still listed are emptied.
void PlacedImageChurn::AbortRendering() {
    Update();
    while (!fLoaders.empty()) MutableEntries()[StopLastLoader()->GetLayerIndex()].ClearParts();
}

// The flag is set here only if a loader was still listed after Update; cancelling an idle churn
// does not stop it. Unlike AbortRendering, the entries keep their parts.
void PlacedImageChurn::CancelRendering() {
    Update();
    while (!fLoaders.empty()) {
        StopLastLoader();
        SetStopped(true);
    }
}

void PlacedImageChurn::Write(PersistOStream& stream) {
    WriteBase(stream);
    stream.WriteVersion(kPersistVersion);
    stream.WriteVersion(kPersistVersion);
    stream.WriteVector(fLayers);
}

// Update runs first so that a loader that has ended no longer counts as working on the entry. An
// index out of range gives false.
bool PlacedImageChurn::IsEntryComplete(std::size_t index) {
    Update();
    if (index >= Entries().size() || !Entries()[index].HasImage()) return false;
    for (const auto& loader : fLoaders)
        if (loader->GetLayerIndex() == index) return false;
    return true;
}

void PlacedImageChurn::ReloadFromPixelArchive(PixelArchive& archive) {
    if (Entries().size() != 1) throw Formatting::Exception("Cannot reload general reprojection database");
    const std::uint32_t width = archive.ImageWidth();
    const std::uint32_t height = archive.ImageHeight();
    const std::shared_ptr<ITiledMipMappedImage> image =
        RecordedArt::CreateLayerImage(archive.BitsPerSample() / 8, archive.SamplesPerPixel(), width, height);
    TiledImageUtils::LoadRegion(archive, 0, 0, image->GetBaseImage(), 0, 0, width, height, false);
    // The reduced levels derive from the base level, so it must be filled first.
    image->UpdateReducedLevels();
    MutableEntries().front().SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
}
