#include "graphics/displaylist/AnchoredDisplayList.h"

void AnchoredDisplayList::Write(PersistOStream& out) const {
    out.WriteVersion(kPersistVersion);
    fList->Save(out);
    out.WriteVector2(fFirst);
    out.WriteVector2(fSecond);
}

std::shared_ptr<AnchoredDisplayList> AnchoredDisplayList::Read(PersistIStream& in) {
    if (const PersistObjectVersion version = in.ReadVersion(); version != kPersistVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    auto list = std::make_shared<DisplayList>();
    list->Load(in);
    Vector2 first, second;
    in.ReadVector2(first);
    in.ReadVector2(second);
    return std::make_shared<AnchoredDisplayList>(std::move(list), first, second);
}
