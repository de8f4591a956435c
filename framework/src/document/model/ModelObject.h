#pragma once
// ModelObject: the base of every object in a document's tree (the document, its preferences,
// groups and page items). An object knows its model (weakly), its type name, its owner (weakly)
// and owns its ordered children. It has no observers of its own: the model's observer manager
// serves every object.
//
// Rules every object keeps and the undo history relies on:
// 1. Every operation that changes what Write writes calls MarkChanged first, inside an open
//    transaction (ModelTransaction); MarkChanged outside one fails an internal check.
// 2. Read replaces every field Write writes; it never relies on the object being fresh, since
//    undo and redo restore content by reading a snapshot into the living object.
// 3. An object whose owner reference names O appears exactly once among O's children and in no
//    other children list; SetOwner keeps this and marks every object whose owner or children it
//    changes, so a transaction can restore both sides of a move.
//
// Objects are made only by the model-object factory (ModelObjectFactory.h), always held by a
// shared pointer, and used by one thread at a time (the thread that owns the model).

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class Model;
class PersistOStream;
class PersistIStream;
class IModelObjectContentSnapshot;
class IModelObjectHierarchySnapshot;

class ModelObject : public std::enable_shared_from_this<ModelObject> {
public:
    // The position that appends a child.
    static constexpr std::uint32_t kAppend = 0xFFFFFFFF;

    // Type name "NotInitd", no model, no owner, no children; a new creation sequence number.
    ModelObject();
    ModelObject(const ModelObject&) = delete;
    ModelObject& operator=(const ModelObject&) = delete;
    virtual ~ModelObject();

    // The object's own fields (not its type name, not its children), beginning with its class's
    // version word.
    virtual void Write(PersistOStream& stream) = 0;
    // Reads what Write wrote into this object; an unknown version word raises the streams'
    // unexpected-version error.
    virtual void Read(PersistIStream& stream) = 0;
    // Called after the owner reference changed (`newOwner` may be empty). Does nothing here.
    virtual void OwnerChanged(const std::shared_ptr<ModelObject>& newOwner);
    // The generic snapshots serialise Write into a typed memory stream and read it back with
    // Read (ModelSnapshots.h); objects whose content is more than their stored form override both.
    virtual std::shared_ptr<IModelObjectContentSnapshot> TakeContentSnapshot();
    virtual void RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot);

    // Empty when the model is gone.
    std::shared_ptr<Model> GetModel() const { return fModel.lock(); }
    std::string TypeName() const { return fTypeName; }
    // Empty when the object has no owner or the owner is gone.
    std::shared_ptr<ModelObject> GetOwner() const { return fOwner.lock(); }
    std::uint32_t ChildCount() const { return static_cast<std::uint32_t>(fChildren.size()); }
    // `position` must be below ChildCount (not checked).
    const std::shared_ptr<ModelObject>& GetChild(std::uint32_t position) const { return fChildren[position]; }
    std::vector<std::shared_ptr<ModelObject>> GetChildren() const { return {fChildren.begin(), fChildren.end()}; }
    // True when `child` is among the children (by identity); the first match's position goes to
    // `position` when given, which is left untouched otherwise.
    bool IndexOfChild(const ModelObject* child, std::uint32_t* position = nullptr) const;

    // Moves this object to `newOwner` (empty removes it from the tree) at `position`
    // (kAppend or anything past the end appends). With the current owner it only reorders.
    // Marks the old owner, the new owner and the object, in that order, when they change.
    void SetOwner(const std::shared_ptr<ModelObject>& newOwner, std::uint32_t position = kAppend);

    // Records the object in its model's open transaction before a change. With no model or no
    // open transaction: a failed internal check, and nothing is recorded.
    void MarkChanged();

    // The owner and a copy of the children list, held strongly.
    std::shared_ptr<IModelObjectHierarchySnapshot> TakeHierarchySnapshot() const;
    // Puts back the owner reference and children list of the snapshot, touching only this
    // object; calls OwnerChanged when the owner differs. Records nothing and notifies nobody.
    void RestoreHierarchySnapshot(const std::shared_ptr<IModelObjectHierarchySnapshot>& snapshot);

    // The order in which objects were created, process-wide and never reused: the undo record
    // visits its objects in this order, so that replay never depends on where objects happen to
    // live in memory.
    std::uint64_t CreationSequence() const noexcept { return fSequence; }

private:
    friend class ModelObjectFactory;

    std::weak_ptr<Model> fModel;
    std::string fTypeName;
    std::weak_ptr<ModelObject> fOwner;
    std::deque<std::shared_ptr<ModelObject>> fChildren;
    std::uint64_t fSequence;
};
