/*
 * Persists a recording with its two corners; Read must take the fields in exactly the order Write
 * puts them.
 */
#include "graphics/displaylist/AnchoredDisplayList.h"

#include "numerics/geometry/PersistGeometry.h"

void AnchoredDisplayList::Write(PersistOStream& out) const {
    out.WriteVersion(kPersistVersion);
    // Throws while a write stream of the list is outstanding, when the version is already in
    // `out`.
    fList->Save(out);
    WriteVector2(out, fFirst);
    WriteVector2(out, fSecond);
}

std::shared_ptr<AnchoredDisplayList> AnchoredDisplayList::Read(PersistIStream& in) {
    if (const PersistObjectVersion version = in.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    auto list = std::make_shared<DisplayList>();
    list->Load(in);
    Vector2 first, second;
    ReadVector2(in, first);
    ReadVector2(in, second);
    return std::make_shared<AnchoredDisplayList>(std::move(list), first, second);
}
