#pragma once
// The stored form of a map's database list, shared by the map settings and the new-map
// preferences: the stream's vector layout (container tag 1, version 0x3000000, element tag 0,
// 8-byte count, elements-tagged byte 1 from this writer) with each record in its own format
// (DatabaseAttr::Class::Write). A stored typing byte of 0 reads the records untagged.

#include "mapdata/record/DatabaseAttr.h"
#include "runtime/persist/PersistStream.h"

#include <vector>

// The database records travel as self-describing records inside the vector layout.
template <>
struct PersistTraits<DatabaseAttr::Class> {
    static constexpr PersistTypeID kTag = PersistTag::kNone;
    static constexpr bool kElementsTagged = true;
    // A record is at least its version word; bounds a count read from a stream.
    static constexpr std::uint64_t kMinBytes = 4;
    static void Write(PersistOStream& s, const DatabaseAttr::Class& v) { v.Write(s); }
    static void Read(PersistIStream& s, DatabaseAttr::Class& v) { v.Read(s); }
};

namespace DatabaseList {

void Write(PersistOStream& stream, const std::vector<DatabaseAttr::Class>& databases);
// Replaces `databases` only when the whole list has been read; a wrong tag (the stream's
// type-mismatch error), a version other than 0x3000000 or a failed record changes nothing.
void Read(PersistIStream& stream, std::vector<DatabaseAttr::Class>& databases);

}  // namespace DatabaseList
