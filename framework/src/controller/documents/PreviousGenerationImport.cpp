/*
 * Reads the map records of an old document, converts them one by one and puts the results into a
 * new model. Conversion finishes before the transaction opens, so a record that fails never
 * touches the model. The insertion is committed first, then the page is sized to what was
 * inserted, and last the undo history is emptied.
 */
#include "controller/documents/PreviousGenerationImport.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/PageItemAccess.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/undo/ModelTransactionManager.h"
#include "map/pageitem/MapPageItem.h"
#include "map/previousgeneration/Lumora2Maps.h"
#include "map/settings/MapSettingsHolder.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <string>
#include <vector>

namespace PreviousGenerationImport {

namespace {

// Only a provisional page size, replaced once the content is known.
constexpr double kProposedSide = 1000;
constexpr double kContentMargin = 72;

std::vector<Lumora2::MapRecord> ReadMaps(const UTF8String& path) {
    std::shared_ptr<File::IFileAccess> file;
    try {
        // Only a failure to open is reworded with path and error number; errors from ReadDocument
        // below lie outside this try and reach the caller unchanged.
        file = File::Open(path, File::kRead);
    } catch (const File::Exception& e) {
        throw Formatting::Exception(UTF8String("Cannot open ^1, errno ^2"), path,
                                    UTF8String(std::to_string(e.GetErrorCode())));
    }
    std::vector<Lumora2::MapRecord> maps;
    Lumora2::ReadDocument(*file, maps);
    return maps;
}

}  // namespace

std::shared_ptr<Model> ImportLumora2Document(const UTF8String& path) {
    const std::shared_ptr<Model> model = LumDocumentUtils::NewDocument(Vector2(kProposedSide, kProposedSide));
    const std::vector<Lumora2::MapRecord> maps = ReadMaps(path);

    std::vector<MapPageItemChurnDescriptor::Shared> converted;
    for (std::size_t i = 0; i < maps.size(); ++i) {
        // With three records that all fail, the first two are reported and the third throws to the
        // caller; had one of them converted, the third would be reported too. A file without
        // records skips the loop and gives a document without maps.
        if (converted.empty() && i + 1 == maps.size()) {
            converted.push_back(Lumora2::FromLumora2Record(maps[i]));
            continue;
        }
        try {
            converted.push_back(Lumora2::FromLumora2Record(maps[i]));
        } catch (const cancel_exception&) {
        } catch (const std::exception& e) {
            ErrorMessages::ReportException(e);
        } catch (...) {
            ErrorMessages::ReportUnknownException();
        }
    }
    // Five records with three converted post a count of 2. Cancelled conversions are included,
    // although they were not reported one by one.
    if (converted.size() < maps.size())
        ErrorMessages::Post(UTF8String(Formatting::Printf("%d maps in the Lumora 2 document could not be converted.",
                                                          static_cast<int>(maps.size() - converted.size()))));

    {
        ModelTransaction transaction(model);
        for (const auto& settings : converted) {
            const std::shared_ptr<ModelObject> map = ModelObjectFactory::Create(model, MapPageItem::kTypeName);
            if (!map) throw Formatting::Exception(UTF8String("No page item of kind ^1 can be made."), UTF8String(MapPageItem::kTypeName));
            // Inserting at 0 each time reverses the order: records A, B, C end up as C, B, A from
            // the front.
            map->SetOwner(PageItems::TopGroup(model), 0);
            dynamic_cast<MapSettings::Holder&>(*map).SetMapSettings(settings);
        }
        transaction.Commit();
    }
    DocumentController(model).SizeDocumentToContent(kContentMargin);
    // Comes last so that it covers the resizing as well as the insertion.
    model->GetTransactionManager().ClearUndoRedoHistory();
    return model;
}

}  // namespace PreviousGenerationImport
