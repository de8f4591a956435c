#pragma once
// Churn: the rendered content of one thread-rendered page item, kept, persisted and replaced as
// its rendering proceeds. It is a list of named entries in layer order, each holding the layer's
// picture (a raster part: a mip-mapped tiled image) and the recorded drawing it was made from (a
// vector part), either possibly absent. Parts never change once made; an entry changes by taking
// new part pointers, so views and a successor churn may share the parts.
//
// The base keeps the entries, the generation count (a successor's is its predecessor's plus 1)
// and the stopped flag (set when rendering was cancelled or failed; saved with the document);
// the page items' own churns derive from it and run the jobs that fill the entries (a renderer
// or loader thread), on whose results Update takes over on the UI thread.
//
// Stored form (counts are plain uint32 values):
//   base:  version 0x3000003, change count (uint64), stopped (bool), version 0x3000000,
//          entry count (uint32), the entries
//   entry: version 0x3000000, name (UTF8String), raster part present (bool) [raster part],
//          vector part present (bool) [vector part]
//   raster part: version 0x3000000, image present (bool) [version 0x3000001, the base level as a
//          stored tiled image]
//   vector part: version 0x3000001, display list present (bool) [version 0x3000000, the display
//          list's stored form, anchor (Vector2), size (Vector2)]
// Pictures are written only when the stream's attribute "embedImages" is exactly "true" and the
// entry is complete; otherwise each entry goes as its name alone and the item renders again after
// reading. Every other version word is refused with the unexpected-version error.

#include "graphics/displaylist/AnchoredDisplayList.h"

#include "runtime/encoding/UTFString.h"
#include "runtime/persist/PersistStream.h"

#include <cstdint>
#include <memory>
#include <vector>

struct ChurnEntry {
    ChurnEntry() = default;
    // A named entry with no parts.
    explicit ChurnEntry(UTF8String entryName) : name(std::move(entryName)) {}

    void SetFirstPart(std::shared_ptr<PageItemLayerRasterPart> part) { raster = std::move(part); }
    // Whether the raster part holds an image.
    bool HasImage() const noexcept { return raster && raster->GetImage(); }
    void ClearParts() {
        raster.reset();
        vector.reset();
    }

    void Write(PersistOStream& stream) const;
    static ChurnEntry Read(PersistIStream& stream);

    UTF8String name;
    std::shared_ptr<PageItemLayerRasterPart> raster;
    std::shared_ptr<PageItemLayerVectorPart> vector;
};

class Churn {
public:
    static constexpr PersistObjectVersion kVersion = 0x3000003;

    // A successor of `predecessor` (its change count plus 1), or a first churn (0) without one.
    explicit Churn(const std::shared_ptr<Churn>& predecessor);
    // Reads the stored base; the caches-stale flag starts clear.
    explicit Churn(PersistIStream& stream);
    Churn(const Churn&) = delete;
    Churn& operator=(const Churn&) = delete;
    // The subclasses stop their jobs first.
    virtual ~Churn();

    // Starts the job that fills the entries without a raster part, when nothing runs and the
    // churn is not stopped.
    virtual void Poll() = 0;
    // Update, then stops the running job and clears the parts it was filling, so that a later
    // Poll starts again; the stopped flag stays.
    virtual void AbortRendering() = 0;
    // Takes over what the job produced so far (through UpdateEntry) and forgets a job whose
    // thread ended (setting the stopped flag unless it finished); true while a job still runs.
    virtual bool Update() = 0;
    // Update, then stops the running job and sets the stopped flag.
    virtual void CancelRendering() = 0;
    // WriteBase, then the subclass's own fields.
    virtual void Write(PersistOStream& stream) = 0;
    // Update, then whether the entry's parts are final and may be stored with their pictures.
    virtual bool IsEntryComplete(std::size_t index) = 0;

    void AddEntry(ChurnEntry entry) { fEntries.push_back(std::move(entry)); }
    // The first entry of that name (header and bytes), or null.
    const ChurnEntry* FindEntry(const UTF8String& name) const;
    // When the entry at `index` holds the same two parts (by identity) as `entry`, nothing
    // changes and the result is false; otherwise it takes `entry`'s name and parts: true.
    // `index` must be valid.
    bool UpdateEntry(std::size_t index, const ChurnEntry& entry);
    // The base's stored form.
    void WriteBase(PersistOStream& stream);

    const std::vector<ChurnEntry>& Entries() const noexcept { return fEntries; }
    std::uint64_t ChangeCount() const noexcept { return fChangeCount; }
    bool IsStopped() const noexcept { return fStopped; }
    void SetStopped(bool stopped) noexcept { fStopped = stopped; }
    // Set by whoever replaces parts a view may have cached; the item that holds the churn has
    // the views drop their draw caches and clears it.
    bool CachesStale() const noexcept { return fCachesStale; }
    void SetCachesStale(bool stale) noexcept { fCachesStale = stale; }

protected:
    std::vector<ChurnEntry>& MutableEntries() noexcept { return fEntries; }
    // Reads a version word of the subclass's own part; any other than `expected` raises the
    // unexpected-version error naming it.
    static void ReadOwnVersion(PersistIStream& stream, PersistObjectVersion expected);

private:
    std::uint64_t fChangeCount = 0;
    bool fCachesStale = false;
    bool fStopped = false;
    std::vector<ChurnEntry> fEntries;
};
