/*
 * Copies, compares and stores the record of one attached database. Copying clones the datum and
 * everything else goes through swap: assignment and Read both build a complete second record first
 * and exchange it in as the last step. Write and Read must keep the same field order, since the
 * stream carries no field names.
 */
#include "mapdata/record/DatabaseAttr.h"

#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistStream.h"

#include <utility>

namespace DatabaseAttr {

Class::Class(const Class& other)
    : fLink(other.fLink),
      fActive(other.fActive),
      fKind(other.fKind),
      fFiltering(other.fFiltering),
      fDatum(other.fDatum ? other.fDatum->Clone() : nullptr),
      fCoverageMode(other.fCoverageMode),
      fCoverage(other.fCoverage) {}

Class& Class::operator=(const Class& other) {
    // The clone is made before this record is touched, so an exception from it changes nothing,
    // and assigning a record to itself works.
    Class copy(other);
    swap(copy);
    return *this;
}

void Class::swap(Class& other) noexcept {
    using std::swap;
    swap(fLink, other.fLink);
    swap(fActive, other.fActive);
    swap(fKind, other.fKind);
    swap(fFiltering, other.fFiltering);
    swap(fDatum, other.fDatum);
    swap(fCoverageMode, other.fCoverageMode);
    swap(fCoverage, other.fCoverage);
}

bool operator==(const Class& a, const Class& b) {
    // A datum on one side only makes both halves false, so such records differ.
    const bool datumsEqual = a.fDatum && b.fDatum ? a.fDatum->Equals(*b.fDatum) : !a.fDatum && !b.fDatum;
    return a.fLink == b.fLink && a.fActive == b.fActive && a.fKind == b.fKind && a.fFiltering == b.fFiltering &&
           a.fCoverageMode == b.fCoverageMode && datumsEqual && a.fCoverage == b.fCoverage;
}

void Class::Write(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    fLink.Write(stream);
    stream.WriteBool(fActive);
    stream.WriteUInt8(static_cast<std::uint8_t>(fKind));
    stream.WriteBool(fFiltering);
    // This flag tells Read whether an object follows, as a missing datum writes nothing else.
    stream.WriteBool(fDatum != nullptr);
    if (fDatum) fDatum->WriteWithClassID(stream);
    stream.WriteUInt8(static_cast<std::uint8_t>(fCoverageMode));
    stream.WriteUTF8String(fCoverage);
}

void Class::Read(PersistIStream& stream) {
    const std::uint32_t version = stream.ReadVersion();
    if (version != kVersion && version != kVersionWithoutCoverage) PersistIStream::RaiseUnexpectedVersion(version);
    Class read;
    read.fLink.Read(stream);
    stream.ReadBool(read.fActive);
    std::uint8_t byte = 0;
    stream.ReadUInt8(byte);
    // The kind decides how every layer treats the file: a byte that names no kind is damage, not
    // a kind to carry along.
    if (byte > kMetricLineDatabase)
        throw Formatting::Exception(
            UTF8String("Error reading object stream.  Found database kind(^1) but expected database kind(0..4)."),
            Formatting::Unsigned(byte));
    read.fKind = byte;
    stream.ReadBool(read.fFiltering);
    bool hasDatum = false;
    stream.ReadBool(hasDatum);
    if (hasDatum) {
        std::unique_ptr<IPersistable> object(IPersistable::ConstructFromStream(stream));
        if (auto* datum = dynamic_cast<Datum*>(object.get())) {
            // Ownership moves only after the cast succeeds. Otherwise `object` still owns the
            // foreign object and deletes it, and fDatum stays empty.
            object.release();
            read.fDatum.reset(datum);
        }
    }
    // The older form is filled in from the kind and path read above: a vector record for roads.shp
    // gets mode 1, one for world.mcam keeps the defaults.
    if (version == kVersion) {
        stream.ReadUInt8(byte);
        read.fCoverageMode = byte;
        stream.ReadUTF8String(read.fCoverage);
    } else if (read.fKind == kVectorDatabase && !File::HasExtension(read.fLink.fPath, "mcam")) {
        read.fCoverageMode = kAssignedCoverage;
        read.fCoverage = StylePath::kCoverageUnspecified.GetString();
    }
    swap(read);
}

}  // namespace DatabaseAttr
