#pragma once
// The process-wide table from a model object's type name to its creation function. The document
// reader, the new-document code and the clipboard rebuild objects by name through it. Each class
// registers itself from a static initializer (ModelObjectRegistration), so the table is complete
// before the entry point and read-only afterwards; nothing here is locked.

#include "document/model/ModelObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ModelObjectFactory {
public:
    using CreationFunction = std::function<std::shared_ptr<ModelObject>(const std::shared_ptr<Model>&)>;

    // Inserts the name, or replaces its function when the name is present (the later one wins).
    static void Register(const std::string& typeName, CreationFunction function);
    // What the name's function returns; an empty pointer, and no error, for an unknown name.
    static std::shared_ptr<ModelObject> Create(const std::shared_ptr<Model>& model, const std::string& typeName);
    // Every registered type name, in byte order.
    static std::vector<std::string> RegisteredNames();

    // The pattern of every creation function: construct T, hold it by a shared pointer, bind it
    // to `model` and give it `typeName`. The new object has no owner; nothing is recorded.
    template <class T>
    static std::shared_ptr<T> Construct(const std::shared_ptr<Model>& model, const std::string& typeName) {
        auto object = std::make_shared<T>();
        Bind(*object, model, typeName);
        return object;
    }

private:
    static void Bind(ModelObject& object, const std::shared_ptr<Model>& model, const std::string& typeName);
};

// A static object of this type registers T under its type name:
//   const ModelObjectRegistration<ColoredPoly> kRegistration("CPoly");
template <class T>
class ModelObjectRegistration {
public:
    explicit ModelObjectRegistration(const char* typeName) {
        ModelObjectFactory::Register(typeName, [name = std::string(typeName)](const std::shared_ptr<Model>& model) {
            return std::shared_ptr<ModelObject>(ModelObjectFactory::Construct<T>(model, name));
        });
    }
};
