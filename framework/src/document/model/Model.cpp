#include "document/model/Model.h"

#include "document/model/ModelObject.h"
#include "document/model/ModelObjectFactory.h"
#include "document/views/ModelViews.h"

Model::Model() = default;

// The members go in the reverse of their declaration: persist history, root, view, observer and
// transaction managers.
Model::~Model() = default;

void Model::CreateObserverAndViewManagers(const std::weak_ptr<Model>& self) {
    fObserverManager = std::make_shared<ModelObserverManager>(self);
    fViewManager = std::make_shared<ModelViewManager>(self);
}

void Model::SetRoot(std::shared_ptr<ModelObject> root) { fRoot = std::move(root); }

std::shared_ptr<ModelObject> Model::CreateObject(const std::string& typeName) {
    return ModelObjectFactory::Create(shared_from_this(), typeName);
}

void Model::AddPersistHistoryEntry(const PersistHistoryEntry& entry, bool coalesce) {
    // Byte for byte: the header word of the texts is not part of the comparison.
    if (coalesce && !fPersistHistory.empty() && fPersistHistory.back().second.s == entry.second.s) {
        fPersistHistory.back().first = entry.first;
        return;
    }
    fPersistHistory.push_back(entry);
}
