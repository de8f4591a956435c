#pragma once
// The persisted table of line styles of a map: a complete default style and partial styles keyed
// by style names ("Graticule/Parallel/Tropic"). A name's effective style lays the entries of its
// ancestors, top down, and its own over the default; visibility is the conjunction along that
// lineage, so a hidden ancestor hides everything below it. Names compare without regard to ASCII
// case. Tables are shared as constant values; an edit works on a copy.

#include "graphics/linestyles/LineStyle.h"
#include "mapdata/styles/Path.h"
#include "runtime/persist/IPersistable.h"

#include <map>
#include <memory>
#include <set>

class LineStyles : public IPersistable {
public:
    // The body this version writes; tables of kPreviousVersion read as the built-in table.
    static constexpr std::uint32_t kVersion = 0x3000002;
    static constexpr std::uint32_t kPreviousVersion = 0x3000001;
    static inline const ClassID kClassID = "LineStyles";

    using Entries = std::map<Path, LineStyle>;  // Path orders without regard to case

    // The built-in table: black solid lines of width 0.75 and the graticule, boundary and
    // drainage entries.
    LineStyles();
    // Reads a body as Persist writes it (the class identifier already read). A version word the
    // reader does not know, in the body or a style record, raises the unexpected-version error; a
    // wrong type tag on a typed stream, the type-mismatch error. Of entries whose names differ
    // only in case, the first read is kept.
    explicit LineStyles(PersistIStream& in);
    LineStyles(const LineStyles&) = default;
    LineStyles& operator=(const LineStyles&) = default;

    ClassID GetClassID() const override { return kClassID; }
    void Persist(PersistOStream& out) const override;

    // Adds the 21 built-in style names, in their menu order, to `names`; a name already there
    // keeps its spelling. Coverage names come from the coverage lists, not from here.
    static void StyleNames(std::set<Path>& names);

    // The effective style of a name; the default for a name with no entry on its lineage.
    LineStyle Resolve(const Path& path) const;
    // The entry's own partial style into `style`; false, `style` untouched, without an entry.
    bool Find(const Path& path, LineStyle& style) const;
    // Stores the entry; an entry of the same name in other letter case keeps its key.
    void Set(const Path& path, const LineStyle& style);
    // Removes the entry of the name: 1, or 0 when there was none.
    std::size_t Remove(const Path& path);
    // Removes the entry of the name and every entry below it.
    void RemoveMatching(const Path& path);
    std::shared_ptr<LineStyles> Clone() const { return std::make_shared<LineStyles>(*this); }
    // Whether the graticule's entries ("Graticule" and below) resolve to different alphas.
    bool GraticuleAlphasDiffer() const;

    const LineStyle& GetDefault() const { return fDefault; }
    void SetDefault(const LineStyle& style) { fDefault = style; }
    const Entries& GetEntries() const { return fEntries; }

    friend bool operator==(const LineStyles& a, const LineStyles& b);

private:
    LineStyle fDefault;
    Entries fEntries;
};
