#include "SampleDocument.h"

#include "GalleryCommand.h"
#include "PageExport.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"

namespace TestMenu {
namespace {

// Twice the new-map size, as the menus place a map: a world map about 400 points across.
constexpr double kSizeFactor = 2;
constexpr double kPageMargin = 36;

// The first error queued since the last call, thrown; the rest are dropped with it.
void ThrowQueuedError(const char* what) {
    UTF8String first;
    if (!ErrorMessages::Pop(first)) return;
    for (UTF8String more; ErrorMessages::Pop(more);) {
    }
    throw Formatting::Exception(UTF8String("^1: ^2"), UTF8String(what), first);
}

}  // namespace

void MakeWorldMapSample(const std::string& path, const std::string& earthImage) {
    for (UTF8String stale; ErrorMessages::Pop(stale);) {
    }
    // A map keeps a database it cannot find as a missing one, without a word: ask first.
    if (!File::Exist(UTF8String(earthImage)))
        throw Formatting::Exception(UTF8String("The world map could not be made: the image ^1 does not exist"),
                                    UTF8String(earthImage));
    // A document with its (headless) window, as the gallery's, so that its map draws.
    DocumentFileHandler::New();
    const std::shared_ptr<DocumentFileHandler> handler = DocumentFileHandler::OpenDocuments().back();
    const std::shared_ptr<Model> model = handler->GetModel();
    DocumentController controller(model);
    MapPageItemChurnDescriptor::Class settings;
    EarthMapSettings(1, UTF8String("Robinson"), 0, kSizeFactor, RasterImageRecord(earthImage), settings);
    const bool placed = controller.AddMapWithSettings(MapPageItemChurnDescriptor::Class::CopyAndRebuild(settings)) &&
                        controller.SizeDocumentToContent(kPageMargin);
    WaitUntilDrawn(model);
    ThrowQueuedError("The world map could not be made");
    if (!placed) throw Formatting::Exception(UTF8String("The world map could not be placed"));
    try {
        handler->SaveAsTo(UTF8String(path), DocumentFileHandler::kDocument);
    } catch (...) {
        // A failed save queues its reason and leaves cancelled.
        ThrowQueuedError("The world map could not be saved");
        throw;
    }
    ThrowQueuedError("The world map could not be saved");
}

}  // namespace TestMenu
