/*
 * Stores a projection centre as a class identifier, a version word and three doubles, and reads
 * them back in that order.
 */
#include "projectionbase/ProjectionCenter.h"

#include "runtime/persist/IPersistable.h"
#include "runtime/persist/PersistStream.h"

namespace {
const ClassID kClassID = "ProjectionCenter";
constexpr PersistObjectVersion kVersion = 0x3000001;
}  // namespace

ProjectionCenter::ProjectionCenter(PersistIStream& stream) {
    IPersistable::ExpectClassID(kClassID, stream);
    if (const PersistObjectVersion version = stream.ReadVersion(); version != kVersion)
        PersistIStream::RaiseUnexpectedVersion(version);
    stream.ReadDouble(fLatitude).ReadDouble(fLongitude).ReadDouble(fRotation);
}

void ProjectionCenter::Write(PersistOStream& stream) const {
    stream.WriteClassID(kClassID).WriteVersion(kVersion);
    // The values go out unchecked, so an unset centre is written as three NaNs.
    stream.WriteDouble(fLatitude).WriteDouble(fLongitude).WriteDouble(fRotation);
}
