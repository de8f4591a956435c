/*
 * Builds a one-page document in memory, adds a four-cornered polygon per patch inside one
 * transaction, and saves it to the given path.
 */
#include "PageFixtures.h"

#include "document/file/LumDocument.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/ModelObjectFactory.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/undo/ModelTransactionManager.h"

namespace PageFixtures {

bool WriteDocument(const std::string& path, double width, double height, const std::vector<Patch>& patches) noexcept {
    // The function is noexcept, so anything thrown, such as by the reference cast below, must
    // become false here.
    try {
        const auto model = LumDocumentUtils::NewDocument(Vector2(width, height));
        ModelTransaction transaction(model);
        dynamic_cast<ILumDocument&>(*model->GetRoot()).SetSize(Vector2(width, height));
        const auto top = LumDocumentUtils::GetTopGroup(model);
        for (const Patch& patch : patches) {
            const auto poly = ModelObjectFactory::Construct<ColoredPoly>(model, ColoredPoly::kTypeName);
            poly->SetOwner(top);
            poly->SetColor(patch.color);
            // The corners run around the rectangle; crossing them would fold the polygon.
            poly->AddPoint(Vector2(patch.x0, patch.y0));
            poly->AddPoint(Vector2(patch.x1, patch.y0));
            poly->AddPoint(Vector2(patch.x1, patch.y1));
            poly->AddPoint(Vector2(patch.x0, patch.y1));
        }
        // Committed before saving, so that the patches belong to the saved model.
        transaction.Commit();
        return LumDocumentUtils::SaveDocument(model, UTF8String(path));
    } catch (...) {
        return false;
    }
}

}  // namespace PageFixtures
