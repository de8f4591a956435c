/*
 * Stores, restores and updates the named layer entries that a churn is made of. Writing and
 * reading mirror each other step by step: a presence flag precedes each optional part, and a
 * version word is checked before the data it describes is read. WriteBase depends on the subclass,
 * whose IsEntryComplete decides whether an entry's pictures go along, and it works on copies so
 * that saving does not strip the live entries.
 */
#include "document/churn/Churn.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

namespace {

constexpr PersistObjectVersion kEntryVersion = 0x3000000;
constexpr PersistObjectVersion kEntriesVersion = 0x3000000;
constexpr PersistObjectVersion kRasterPartVersion = 0x3000000;
constexpr PersistObjectVersion kVectorPartVersion = 0x3000001;
// The fewest bytes an entry takes in an untyped stream: version, a name's version, header and
// length, two flags. Bounds an entry count read from a stream.
constexpr std::uint64_t kMinEntryBytes = 4 + 4 + 4 + 8 + 1 + 1;

// Consumes the version word, so it must be called exactly where the writer put one.
void Expect(PersistIStream& stream, PersistObjectVersion expected) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != expected) PersistIStream::RaiseUnexpectedVersion(v);
}

bool ReadFlag(PersistIStream& stream) {
    bool flag = false;
    stream.ReadBool(flag);
    return flag;
}

}  // namespace

// ---- entries -----------------------------------------------------------------------------------

void ChurnEntry::Write(PersistOStream& stream) const {
    stream.WriteVersion(kEntryVersion);
    stream.WriteUTF8String(name);
    stream.WriteBool(raster != nullptr);
    if (raster) {
        stream.WriteVersion(kRasterPartVersion);
        const auto& image = raster->GetImage();
        // A part without an image is not the same as no part: it is stored as a true flag followed
        // by a false one, and Read rebuilds that difference.
        stream.WriteBool(image != nullptr);
        if (image) TiledMipMappedImageUtils::WriteImage(image, stream);
    }
    stream.WriteBool(vector != nullptr);
    if (vector) {
        stream.WriteVersion(kVectorPartVersion);
        const auto& list = vector->GetDisplayList();
        stream.WriteBool(list != nullptr);
        if (list) list->Write(stream);
    }
}

ChurnEntry ChurnEntry::Read(PersistIStream& stream) {
    Expect(stream, kEntryVersion);
    ChurnEntry entry;
    stream.ReadUTF8String(entry.name);
    if (ReadFlag(stream)) {
        Expect(stream, kRasterPartVersion);
        std::shared_ptr<ITiledMipMappedImage> image;
        if (ReadFlag(stream)) image = TiledMipMappedImageUtils::ReadImage(stream);
        entry.raster = std::make_shared<PageItemLayerRasterPart>(std::move(image));
    }
    if (ReadFlag(stream)) {
        Expect(stream, kVectorPartVersion);
        std::shared_ptr<AnchoredDisplayList> list;
        if (ReadFlag(stream)) list = AnchoredDisplayList::Read(stream);
        entry.vector = std::make_shared<PageItemLayerVectorPart>(std::move(list));
    }
    return entry;
}

// ---- the churn ---------------------------------------------------------------------------------

Churn::Churn(const std::shared_ptr<Churn>& predecessor) : fChangeCount(predecessor ? predecessor->fChangeCount + 1 : 0) {}

Churn::Churn(PersistIStream& stream) {
    Expect(stream, kVersion);
    stream.ReadUInt64(fChangeCount);
    stream.ReadBool(fStopped);
    Expect(stream, kEntriesVersion);
    std::uint32_t count = 0;
    stream.ReadUInt32(count);
    // Checked before the loop so that a corrupt count cannot drive it: 1000 entries need at least
    // 22000 bytes still available. A 32-bit count times 22 cannot overflow 64 bits.
    if (std::uint64_t{count} * kMinEntryBytes > stream.BytesAvailable()) stream.RaiseReadPastEnd();
    for (std::uint32_t i = 0; i < count; ++i) fEntries.push_back(ChurnEntry::Read(stream));
}

Churn::~Churn() = default;

// The result points into the entry list, so adding an entry may leave it dangling.
const ChurnEntry* Churn::FindEntry(const UTF8String& name) const {
    for (const ChurnEntry& entry : fEntries)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool Churn::UpdateEntry(std::size_t index, const ChurnEntry& entry) {
    ChurnEntry& current = fEntries[index];
    // Compares pointers, not pixels: a picture that grew inside the same part counts as unchanged,
    // and so does an entry that differs in name alone.
    if (current.raster == entry.raster && current.vector == entry.vector) return false;
    current = entry;
    return true;
}

void Churn::WriteBase(PersistOStream& stream) {
    stream.WriteVersion(kVersion);
    stream.WriteUInt64(fChangeCount);
    stream.WriteBool(fStopped);
    const bool embed = stream.GetAttribute("embedImages") == "true";
    std::vector<ChurnEntry> written;
    written.reserve(fEntries.size());
    for (std::size_t i = 0; i < fEntries.size(); ++i) {
        // Judged first and copied after: the judgement takes over the job's results, and the
        // parts written are the ones it judged.
        const bool complete = embed && IsEntryComplete(i);
        written.push_back(fEntries[i]);
        // Drops the parts from the copy only; the shared pointers in the live entry still hold
        // them.
        if (!complete) written.back().ClearParts();
    }
    stream.WriteVersion(kEntriesVersion);
    stream.WriteUInt32(static_cast<std::uint32_t>(written.size()));
    for (const ChurnEntry& entry : written) entry.Write(stream);
}

// The same check as Expect, offered to subclasses because Expect is local to this source.
void Churn::ReadOwnVersion(PersistIStream& stream, PersistObjectVersion expected) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != expected) PersistIStream::RaiseUnexpectedVersion(v);
}
