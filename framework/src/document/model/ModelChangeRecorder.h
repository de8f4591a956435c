#pragma once
// Where a model's objects record themselves before they change: the model's side of its undo
// history. The transaction manager (document/undo) implements it; the model holds it, so that the
// model and its objects need nothing more of the undo history than this.

#include <memory>

class ModelObject;

class IModelChangeRecorder {
public:
    virtual ~IModelChangeRecorder() = default;
    // Records `object` in the open transaction before its first change there (a later call in the
    // same transaction records nothing more) and returns true; returns false, recording nothing,
    // when no transaction is open. The snapshot's errors pass to the caller.
    virtual bool RecordChange(const std::shared_ptr<ModelObject>& object) = 0;
};
