#pragma once
// What the targets over stored model objects share: a model with a small tile cache (the fuzzer
// watches the process's memory) to make objects in, and an object's stored form.

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/PreferenceStore.h"

#include <memory>

namespace FuzzStoredObjects {

// Installs an empty preference store with a 10 MiB tile cache and makes an initialised model.
inline std::shared_ptr<Model> NewModel() {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), 10);
    auto model = std::make_shared<Model>();
    model->Initialize();
    return model;
}

// The bytes of the object's Write in a memory stream, typed or not.
inline PersistMemIOBuffer Written(ModelObject& object, bool typed) {
    PersistMemIOBuffer bytes;
    PersistMemOStream stream(bytes);
    stream.fTyped = typed;
    object.Write(stream);
    return bytes;
}

}  // namespace FuzzStoredObjects
