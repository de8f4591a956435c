/*
 * Compares two snapshots by what they hold; an empty pointer or a snapshot of another class counts
 * as unequal.
 */
#include "document/model/ModelSnapshots.h"

bool ModelObjectContentSnapshot::Equals(const std::shared_ptr<IModelObjectContentSnapshot>& other) const {
    const auto* same = dynamic_cast<const ModelObjectContentSnapshot*>(other.get());
    return same && same->fBytes == fBytes;
}

bool ModelObjectHierarchySnapshot::Equals(const std::shared_ptr<IModelObjectHierarchySnapshot>& other) const {
    const auto* same = dynamic_cast<const ModelObjectHierarchySnapshot*>(other.get());
    // Pointers are compared, so two siblings that swapped places count as a change.
    return same && same->fOwner == fOwner && same->fChildren == fChildren;
}
