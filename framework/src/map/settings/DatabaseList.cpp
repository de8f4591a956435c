/*
 * Writes and reads a map's database list; Read fills a local vector first and moves it over last.
 */
#include "map/settings/DatabaseList.h"

namespace DatabaseList {

void Write(PersistOStream& stream, const std::vector<DatabaseAttr::Class>& databases) { stream.WriteVector(databases); }

void Read(PersistIStream& stream, std::vector<DatabaseAttr::Class>& databases) {
    std::vector<DatabaseAttr::Class> read;
    stream.ReadVector(read);
    databases = std::move(read);
}

}  // namespace DatabaseList
