#pragma once
// The churn of a placed image: its layer files (bottom first) and one entry per layer, named with
// the path, whose picture a loader thread of its own reads. A loader waits for the render mutex,
// opens the file (a PDF's first-page image through the installed PDF source, or a TIFF, JPEG or
// Photoshop file), creates the layer image of the file's size and format, publishes it at once
// and fills it row by row while a changes-visible context shows it growing; Update takes what
// the loaders published over, once more after a loader's end, so that nothing it published just
// before it ended is lost with it. A loader that ends cancelled or failed stops the churn (its error
// goes to the error queue, as every thread's does); Abort stops the loaders and empties exactly
// the entries they were filling, leaving the flag, so that a later Poll loads those again.
//
// A successor churn takes over, byte for byte by name, the complete entries of a previous churn
// that is not stopped, so a layer change loads only the new files.
//
// Stored form: the base; version 0x3000000 twice; the layer list (tag 1, version, element tag
// 21, uint64 count, elements tagged, the paths). A stream whose attribute
// "inhibitPlacedImageReloading" is exactly "true" gives a churn that never loads (its pictures
// come from elsewhere: ReloadFromPixelArchive). A stored churn whose entries are not exactly one
// per layer, named with the layer's path, is refused with Formatting::Exception "The placed
// image's layers do not match its entries".

#include "document/churn/Churn.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/threads/Cancellation.h"

#include <memory>
#include <vector>

class PixelArchive;
class PlacedImageLoader;

class PlacedImageChurn final : public Churn {
public:
    // A successor of `previous` (may be empty) over `layers`; the loaders report into
    // `progress`, which must outlive the churn (the item's own value).
    PlacedImageChurn(ProgressFraction* progress, std::vector<UTF8String> layers,
                     const std::shared_ptr<PlacedImageChurn>& previous);
    PlacedImageChurn(ProgressFraction* progress, PersistIStream& stream);
    // Cancels and joins the loaders still listed, the last first.
    ~PlacedImageChurn() override;

    const std::vector<UTF8String>& Layers() const noexcept { return fLayers; }
    bool IsInhibited() const noexcept { return fInhibit; }
    // Loaders started and not yet reaped.
    std::size_t LoaderCount() const noexcept { return fLoaders.size(); }

    // Starts a loader for every layer without a picture, unless inhibited or stopped. Looks not
    // at the loaders already running: the item polls once per attachment.
    void Poll() override;
    void AbortRendering() override;
    bool Update() override;
    void CancelRendering() override;
    void Write(PersistOStream& stream) override;
    // Update; then whether the entry has a picture and no loader works on it.
    bool IsEntryComplete(std::size_t index) override;

    // Fills the single layer from a general reprojection database's pixels. Errors:
    // Formatting::Exception "Cannot reload general reprojection database" unless the churn has
    // exactly one entry; "Cannot create a layer image of ^1 x ^2 pixels" for a geometry no
    // image holds; the archive's errors.
    void ReloadFromPixelArchive(PixelArchive& archive);

private:
    // Takes the last loader off the list, cancels and joins it.
    std::shared_ptr<PlacedImageLoader> StopLastLoader();

    std::vector<UTF8String> fLayers;
    std::vector<std::shared_ptr<PlacedImageLoader>> fLoaders;
    ProgressFraction* fProgress;
    bool fInhibit = false;
};
