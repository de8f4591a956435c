/*
 * Keeps the tree of model objects consistent while objects move, and takes and restores the
 * snapshots that undo needs. An owner holds its children by shared pointer and a child knows its
 * owner weakly, so a move changes both sides. Each change is announced through MarkChanged before
 * it is made, which needs an open transaction. Content and hierarchy are separate snapshots: the
 * first is the object's own persisted bytes, the second its owner and child list.
 */
#include "document/model/ModelObject.h"

#include "document/model/Model.h"
#include "document/model/ModelSnapshots.h"

#include "runtime/errors/Assertion.h"
#include "runtime/persist/PersistMemStream.h"

#include <algorithm>
#include <atomic>

namespace {

// Shared by every model of the process: documents may be built on different threads at once.
std::atomic<std::uint64_t> gNextSequence{1};

}  // namespace

// Relaxed order is enough: the atomic increment alone makes the numbers distinct, and no other
// data is published through it.
ModelObject::ModelObject()
    : fTypeName("NotInitd"), fSequence(gNextSequence.fetch_add(1, std::memory_order_relaxed)) {}

ModelObject::~ModelObject() = default;

void ModelObject::OwnerChanged(const std::shared_ptr<ModelObject>&) {}

std::shared_ptr<IModelObjectContentSnapshot> ModelObject::TakeContentSnapshot() {
    PersistMemIOBuffer bytes;
    {
        // The inner scope ends the stream before its buffer is moved into the snapshot.
        PersistMemOStream stream(bytes);
        Write(stream);
    }
    return std::make_shared<ModelObjectContentSnapshot>(std::move(bytes));
}

void ModelObject::RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) {
    // The cast is unchecked, so the snapshot must be of the kind TakeContentSnapshot makes; Read
    // must take the fields just as Write put them.
    const auto& generic = static_cast<const ModelObjectContentSnapshot&>(*snapshot);
    PersistMemIStream stream(generic.Bytes());
    Read(stream);
}

bool ModelObject::IndexOfChild(const ModelObject* child, std::uint32_t* position) const {
    const auto found = std::find_if(fChildren.begin(), fChildren.end(),
                                    [child](const std::shared_ptr<ModelObject>& c) { return c.get() == child; });
    if (found == fChildren.end()) return false;
    if (position) *position = static_cast<std::uint32_t>(found - fChildren.begin());
    return true;
}

void ModelObject::SetOwner(const std::shared_ptr<ModelObject>& newOwner, std::uint32_t position) {
    const std::shared_ptr<ModelObject> oldOwner = fOwner.lock();
    if (oldOwner == newOwner) {
        if (!oldOwner) return;
        // A reorder among the same owner's children: only the owner's list changes.
        std::uint32_t current = 0;
        if (!oldOwner->IndexOfChild(this, &current)) return;
        std::uint32_t target = std::min<std::uint32_t>(position, oldOwner->ChildCount());
        if (target == current) return;
        oldOwner->MarkChanged();
        // The position counts the list before removal, so a target behind the object drops by one.
        // With A B C D, moving A to 2 gives B A C D; moving D to 1 gives A D B C.
        if (current < target) --target;
        auto self = oldOwner->fChildren[current];
        oldOwner->fChildren.erase(oldOwner->fChildren.begin() + current);
        oldOwner->fChildren.insert(oldOwner->fChildren.begin() + target, std::move(self));
        return;
    }
    // An object inside its own subtree would cut that subtree off the tree and keep it alive
    // for ever through its own children: refused as a failed check.
    for (const ModelObject* above = newOwner.get(); above; above = above->fOwner.lock().get()) {
        LUM_ASSERT(above != this);
        if (above == this) return;
    }
    // Held across the move: the old owner's list may hold the last reference.
    const std::shared_ptr<ModelObject> self = shared_from_this();
    if (oldOwner) {
        oldOwner->MarkChanged();
        if (std::uint32_t current = 0; oldOwner->IndexOfChild(this, &current))
            oldOwner->fChildren.erase(oldOwner->fChildren.begin() + current);
    }
    if (newOwner) {
        const std::uint32_t count = newOwner->ChildCount();
        newOwner->MarkChanged();
        newOwner->fChildren.insert(newOwner->fChildren.begin() + std::min(position, count), self);
    }
    // The object's own record is made while fOwner still names the old owner, so that undo can
    // return to it.
    MarkChanged();
    fOwner = newOwner;
    OwnerChanged(newOwner);
}

void ModelObject::MarkChanged() {
    const std::shared_ptr<Model> model = GetModel();
    LUM_ASSERT(model != nullptr);
    if (!model) return;
    // The recorder keeps the state as it is now, hence the call before any change; outside a
    // transaction nothing is recorded and the check fails.
    const bool inTransaction = model->GetChangeRecorder().RecordChange(shared_from_this());
    LUM_ASSERT(inTransaction);
}

std::shared_ptr<IModelObjectHierarchySnapshot> ModelObject::TakeHierarchySnapshot() const {
    return std::make_shared<ModelObjectHierarchySnapshot>(fOwner.lock(), GetChildren());
}

// Restores this object's side only and records nothing: the owners and children of a move need
// their own snapshots restored for both sides to agree. OwnerChanged runs last, when owner and
// children are both in place, and only if the owner differs.
void ModelObject::RestoreHierarchySnapshot(const std::shared_ptr<IModelObjectHierarchySnapshot>& snapshot) {
    const auto& hierarchy = static_cast<const ModelObjectHierarchySnapshot&>(*snapshot);
    const std::shared_ptr<ModelObject> before = fOwner.lock();
    fOwner = hierarchy.Owner();
    fChildren.assign(hierarchy.Children().begin(), hierarchy.Children().end());
    if (hierarchy.Owner() != before) OwnerChanged(hierarchy.Owner());
}
