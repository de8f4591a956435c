#pragma once
// Name lists: ordered lists of texts (the choices of a parameter, recently used paths, string
// lists of placed images) as the streams store them. A name list is the stream's vector of
// UTF8String:
//   typed only: container tag (1), then tag 17; the version word 0x3000000; typed only: tag 21;
//   the count as 8 untagged bytes; the elements-tagged byte (1 when written); each text as
//   WriteUTF8String writes it (with its tags while the stream is typed and the byte is 1).
// Empty and repeated texts are kept, in order.

#include "runtime/persist/PersistStream.h"

#include <vector>

using NameList = std::vector<UTF8String>;

// The list under container tag 1.
PersistOStream& WriteNameList(PersistOStream& stream, const NameList& names);
// The same layout under the caller's container tag.
PersistOStream& WriteNameList(PersistOStream& stream, const NameList& names, PersistTypeID containerTag);

// Replaces `names` by the stored list. A typed stream must hold the container tag (1 here) and
// tag 21, else the type-mismatch error; a version word other than 0x3000000, of the list or of a
// text, is the unexpected-version error. A count the stream cannot hold ends in the stream's
// read-past-end error before anything is allocated. A stored byte 0 means the texts carry no
// tags: they are read untyped, and the stream's typed flag is restored afterwards, also when an
// error ends the read. If the header fails, `names` is untouched; if a text fails, `names`
// holds the texts before it.
PersistIStream& ReadNameList(PersistIStream& stream, NameList& names);
PersistIStream& ReadNameList(PersistIStream& stream, NameList& names, PersistTypeID containerTag);
