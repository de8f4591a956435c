// libFuzzer target: general reprojection databases (".lum3db") from arbitrary bytes, as opening
// the file reads them (archive, stored document, pixel archive into the placed image), and as the
// raster reader's view opens them. A refusal is a std::exception; whatever loads must hold its
// reference map and a placed image with the stored picture's size.
//
// The seeds hold the stored form the controller tests give their maps (version 0x3000000, origin,
// scale): a stand-in of type "MapPageItem" reads it, registered once the program's own map page
// item has registered, so that the database's reading is what is fuzzed, not the map's.

#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "document/file/LumDocument.h"
#include "document/model/ModelObjectFactory.h"
#include "document/undo/ModelTransactionManager.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/pageitems/PlacedImage.h"
#include "document/pageitems/TextPageItem.h"

#include "tiles/archive/PixelArchive.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/files/FileAccess.h"
#include "runtime/persist/PersistStream.h"
#include "runtime/persist/PreferenceStore.h"

#include "framework/tests/support/document/InertPageItem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

class StandInMap final : public InertPageItem {
public:
    void Write(PersistOStream& stream) override {
        stream.WriteVersion(kPersistVersion);
        WriteVector2(stream, fOrigin);
        stream.WriteDouble(fScale);
    }
    void Read(PersistIStream& stream) override {
        if (const auto version = stream.ReadVersion(); version != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(version);
        ReadVector2(stream, fOrigin);
        stream.ReadDouble(fScale);
    }
    Rect2 Bounds() override { return Rect2(fOrigin.x, fOrigin.y, fOrigin.x + fScale, fOrigin.y + fScale); }

private:
    Vector2 fOrigin{0, 0};
    double fScale = 0;
};

// Named here so that a static link keeps every class a database may hold.
void KeepClasses() {
    const auto model = std::make_shared<Model>();
    model->Initialize();
    ModelObjectFactory::Construct<ColoredPoly>(model, ColoredPoly::kTypeName);
    ModelObjectFactory::Construct<LumPageItemGroup>(model, LumPageItemGroup::kTypeName);
    ModelObjectFactory::Construct<LumDocument>(model, LumDocument::kTypeName);
    ModelObjectFactory::Construct<DocumentPreferences>(model, DocumentPreferences::kTypeName);
    ModelObjectFactory::Construct<PlacedImage>(model, PlacedImage::kTypeName);
    ModelObjectFactory::Construct<TextPageItem>(model, TextPageItem::kTypeName);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    const ModelObjectRegistration<StandInMap> standIn("MapPageItem");
    KeepClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::make_shared<File::ReadOnlyMemFile>(data, data + size, UTF8String("fuzz.lum3db"));
    try {
        const auto model = GeneralReprojectionDatabase::LoadFrom(file, false);
        if (model) {
            std::shared_ptr<ModelObject> map;
            std::shared_ptr<PlacedImage> image;
            if (!GeneralReprojectionDatabase::FindItems(model, map, image)) std::abort();
        }
    } catch (const std::exception&) {
    }
    try {
        GeneralReprojectionDatabase view(file);
        if (view.IsOpen()) {
            if (!view.GetPixelArchive() || !view.GetPixelArchive()->IsReadable()) std::abort();
            if (!view.GetReferenceMap() || !view.GetPlacedImage()) std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
