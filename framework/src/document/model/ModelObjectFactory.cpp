#include "document/model/ModelObjectFactory.h"

#include <map>

namespace {

// Made by the first registration, which runs in a static initializer; never destroyed, so that
// registrations and creations during the program's exit still find it.
std::map<std::string, ModelObjectFactory::CreationFunction>& Table() {
    static auto* table = new std::map<std::string, ModelObjectFactory::CreationFunction>();
    return *table;
}

}  // namespace

void ModelObjectFactory::Register(const std::string& typeName, CreationFunction function) {
    Table()[typeName] = std::move(function);
}

std::shared_ptr<ModelObject> ModelObjectFactory::Create(const std::shared_ptr<Model>& model, const std::string& typeName) {
    const auto& table = Table();
    const auto found = table.find(typeName);
    if (found == table.end()) return nullptr;
    return found->second(model);
}

std::vector<std::string> ModelObjectFactory::RegisteredNames() {
    std::vector<std::string> names;
    for (const auto& [name, function] : Table()) names.push_back(name);
    return names;
}

void ModelObjectFactory::Bind(ModelObject& object, const std::shared_ptr<Model>& model, const std::string& typeName) {
    object.fModel = model;
    object.fTypeName = typeName;
}
