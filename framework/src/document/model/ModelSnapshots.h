#pragma once
// Snapshots: immutable copies of one part of a model object's state, held by shared pointer. The
// undo history takes two of each changed object (before its first change in a transaction and at
// the transaction's end), compares them, and applies one or the other on undo and redo. A content
// snapshot captures what the object's Write writes; a hierarchy snapshot its owner and ordered
// children. A finished snapshot may be read on any thread while it is held.

#include "runtime/persist/PersistMemIOBuffer.h"

#include <memory>
#include <vector>

class ModelObject;

class IModelObjectContentSnapshot {
public:
    virtual ~IModelObjectContentSnapshot() = default;
    // Whether `other` holds the same content. Only ever asked with a snapshot that the same
    // object's TakeContentSnapshot made, so both are of one class.
    virtual bool Equals(const std::shared_ptr<IModelObjectContentSnapshot>& other) const = 0;
};

// The generic content snapshot: the bytes of the object's Write in a typed memory stream.
class ModelObjectContentSnapshot final : public IModelObjectContentSnapshot {
public:
    explicit ModelObjectContentSnapshot(PersistMemIOBuffer bytes) : fBytes(std::move(bytes)) {}
    // Same length and same bytes.
    bool Equals(const std::shared_ptr<IModelObjectContentSnapshot>& other) const override;
    const PersistMemIOBuffer& Bytes() const noexcept { return fBytes; }

private:
    const PersistMemIOBuffer fBytes;
};

class IModelObjectHierarchySnapshot {
public:
    virtual ~IModelObjectHierarchySnapshot() = default;
    virtual bool Equals(const std::shared_ptr<IModelObjectHierarchySnapshot>& other) const = 0;
};

// The owner and the children, held strongly: an object a transaction took out of the tree, or a
// former owner, lives as long as a snapshot names it.
class ModelObjectHierarchySnapshot final : public IModelObjectHierarchySnapshot {
public:
    ModelObjectHierarchySnapshot(std::shared_ptr<ModelObject> owner, std::vector<std::shared_ptr<ModelObject>> children)
        : fOwner(std::move(owner)), fChildren(std::move(children)) {}
    // The same owner (or both none) and the same children in the same order, by identity.
    bool Equals(const std::shared_ptr<IModelObjectHierarchySnapshot>& other) const override;

    const std::shared_ptr<ModelObject>& Owner() const noexcept { return fOwner; }
    const std::vector<std::shared_ptr<ModelObject>>& Children() const noexcept { return fChildren; }

private:
    const std::shared_ptr<ModelObject> fOwner;
    const std::vector<std::shared_ptr<ModelObject>> fChildren;
};
