/*
 * Stores and reloads a list of texts through the stream's sequence routines; the forms without a
 * container tag pass the vector tag on to the forms that take one.
 */
#include "runtime/persist/NameList.h"

PersistOStream& WriteNameList(PersistOStream& stream, const NameList& names) {
    return WriteNameList(stream, names, PersistTag::kVector);
}

PersistOStream& WriteNameList(PersistOStream& stream, const NameList& names, PersistTypeID containerTag) {
    return stream.WriteSequence(containerTag, names);
}

PersistIStream& ReadNameList(PersistIStream& stream, NameList& names) {
    return ReadNameList(stream, names, PersistTag::kVector);
}

PersistIStream& ReadNameList(PersistIStream& stream, NameList& names, PersistTypeID containerTag) {
    return stream.ReadSequence(containerTag, names);
}
