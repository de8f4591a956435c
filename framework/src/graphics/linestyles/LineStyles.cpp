/*
 * Holds a default style and partial styles by path, and works out the style of a name by
 * overlaying the entries along its lineage on the default. Resolve does this anew on each call and
 * GraticuleAlphasDiffer compares its results, whereas Find, Set and the removals deal with the
 * entries as stored. Persist and the stream constructor mirror each other field by field, and the
 * older layout yields the built-in table. A static initialiser at the end registers the factory
 * that creates a table from a stream.
 */
#include "graphics/linestyles/LineStyles.h"

#include "mapdata/styles/BuiltInPaths.h"
#include "runtime/persist/PersistStream.h"

namespace {

// Colour and alpha as levels out of 255.
LineStyle Levels(int red, int green, int blue, int alpha, float width) {
    // The LineStyle constructor rounds to the same levels, so 225 comes back as 225/255, about
    // 0.882. It leaves the dashes unset: such an entry takes its pattern from the styles above it
    // and overrides everything else.
    return LineStyle(static_cast<float>(red / 255.0), static_cast<float>(green / 255.0),
                     static_cast<float>(blue / 255.0), width, static_cast<float>(alpha / 255.0));
}

LineStyle Dashed(LineStyle style, std::vector<float> dashes) {
    style.SetDashes(dashes);
    return style;
}

void MakeBuiltIn(LineStyle& defaults, LineStyles::Entries& entries) {
    defaults = LineStyle(0, 0, 0, 0.75f, 1, {});
    entries.clear();
    entries[StylePath::kMapBoundary] = Levels(0, 0, 0, 255, 2);
    entries[StylePath::kGraticule] = Levels(225, 225, 225, 225, 0.5f);
    entries[StylePath::kGraticulePrimeMeridian] = Levels(77, 77, 77, 225, 1);
    entries[StylePath::kGraticulePolarCircle] = Dashed(Levels(70, 0, 255, 225, 0.5f), {3, 3});
    entries[StylePath::kGraticuleTropic] = Dashed(Levels(178, 0, 0, 225, 0.5f), {3, 3});
    entries[StylePath::kGraticuleEquator] = Levels(204, 0, 0, 225, 1);
    entries[StylePath::kCoverageDrainage] = Levels(0, 0, 204, 255, 0.5f);
    entries[StylePath::kCoverageGraticule] = Levels(225, 225, 225, 225, 0.5f);
}

// The container header of the entries: tag 4 (typed), version, key and value tags, count, and
// whether the entries carry tags.
void WriteEntriesHeader(PersistOStream& out, std::uint64_t count) {
    // The order and widths here are the format: ReadEntriesHeader takes the fields back in the
    // same sequence, the count as eight bytes and the flag as one.
    out.WriteTypeTag(PersistTag::kMap);
    out.WriteVersion(kPersistVersion);
    out.WriteTypeTag(PersistTag::kNone);
    out.WriteTypeTag(PersistTag::kNone);
    out.WriteBytes(&count, sizeof count);
    const std::uint8_t tagged = 1;
    out.WriteBytes(&tagged, 1);
}

// Reads the header and returns the count; `tagged` tells whether the entries carry tags.
std::uint64_t ReadEntriesHeader(PersistIStream& in, PersistTypeID keyTag, bool& tagged) {
    in.ExpectTypeTag(PersistTag::kMap);
    if (const std::uint32_t v = in.ReadVersion(); v != kPersistVersion) PersistIStream::RaiseUnexpectedVersion(v);
    in.ExpectTypeTag(keyTag);
    in.ExpectTypeTag(PersistTag::kNone);
    std::uint64_t count = 0;
    in.ReadBytes(&count, sizeof count);
    std::uint8_t flag = 0;
    in.ReadBytes(&flag, 1);
    tagged = flag != 0;
    return count;
}

}  // namespace

LineStyles::LineStyles() {
    MakeBuiltIn(fDefault, fEntries);
}

LineStyles::LineStyles(PersistIStream& in) {
    const std::uint32_t version = in.ReadVersion();
    if (version != kVersion && version != kPreviousVersion) PersistIStream::RaiseUnexpectedVersion(version);
    LineStyle defaults;
    // Read in both versions because it precedes the entries, but kept only in the current one.
    defaults.Read(in);
    bool tagged = false;
    // Every entry consumes bytes of the stream, so a hostile count ends in the stream's
    // read-past-end error rather than in a large allocation.
    const std::uint64_t count =
        ReadEntriesHeader(in, version == kVersion ? PersistTag::kNone : PersistTag::kUInt32, tagged);
    // Has to stay alive through both loops, as the header's flag governs how the entries behind it
    // are read.
    PersistIStream::TypeTagGuard guard(in, !tagged);
    if (version == kVersion) {
        fDefault = defaults;
        for (std::uint64_t i = 0; i < count; ++i) {
            Path path;
            path.Read(in);
            LineStyle style;
            style.Read(in);
            fEntries.emplace(path, style);  // a name met before in other case keeps the first
        }
    } else {
        // The previous layout keyed its entries by numbers that mean nothing any more: they are
        // read past and the table starts over from the built-in one.
        for (std::uint64_t i = 0; i < count; ++i) {
            // Each pair must still be consumed, or the stream would stand in the middle of this
            // body for whatever is read next.
            std::uint32_t key = 0;
            in.ReadUInt32(key);
            LineStyle style;
            style.Read(in);
        }
        MakeBuiltIn(fDefault, fEntries);
    }
}

void LineStyles::Persist(PersistOStream& out) const {
    out.WriteVersion(kVersion);
    fDefault.Write(out);
    WriteEntriesHeader(out, fEntries.size());
    for (const auto& [path, style] : fEntries) {
        path.Write(out);
        style.Write(out);
    }
}

void LineStyles::StyleNames(std::set<Path>& names) {
    using namespace StylePath;
    for (const Path& path : {kGraticule, kGraticuleMeridian, kGraticuleMeridianAdditional, kGraticuleMeridianNormal,
                             kGraticulePrimeMeridian, kGraticuleParallel, kGraticuleParallelAdditional,
                             kGraticuleEquator, kGraticuleParallelNormal, kGraticulePolarCircle, kGraticuleTropic,
                             kMapBoundary, kMetricLineSmallCircle, kMetricLineGreatCircle, kMetricLineGeodesic,
                             kMetricLineRhumb, kMetricLinePointLocation, kMetricLineTissotEllipse,
                             kMetricLineArealIsocol, kMetricLineAngularIsocol, kMetricLineScaleIsocol}) {
        names.insert(path);
    }
}

LineStyle LineStyles::Resolve(const Path& path) const {
    LineStyle result = fDefault;
    std::vector<Path> lineage;
    path.GetLineage(lineage);
    for (const Path& name : lineage) {
        const auto found = fEntries.find(name);
        if (found == fEntries.end()) continue;
        // The entry's stored visibility counts even when it does not mark it present.
        const bool visible = result.GetVisible() && found->second.GetVisible();
        // Merge overwrites the visibility, hence its computation before and restoring after: under
        // a hidden ancestor a visible entry gives false && true = false, which Merge alone would
        // turn into true. Other attributes go to the last entry that sets them, so a width of 0.75
        // in the default and 0.5 in an ancestor gives 0.5 unless a lower entry sets another.
        result.Merge(found->second);
        result.SetVisible(visible);
    }
    return result;
}

bool LineStyles::Find(const Path& path, LineStyle& style) const {
    const auto found = fEntries.find(path);
    if (found == fEntries.end()) return false;
    style = found->second;
    return true;
}

void LineStyles::Set(const Path& path, const LineStyle& style) {
    // Replaces the whole entry: attributes absent from `style` are lost, not kept from the old
    // one.
    fEntries[path] = style;
}

std::size_t LineStyles::Remove(const Path& path) {
    return fEntries.erase(path);
}

void LineStyles::RemoveMatching(const Path& path) {
    std::erase_if(fEntries, [&](const auto& entry) { return entry.first.IsUnder(path); });
}

bool LineStyles::GraticuleAlphasDiffer() const {
    bool haveReference = false;
    float reference = 0;
    for (const auto& [path, style] : fEntries) {
        if (!path.IsUnder(StylePath::kGraticule)) continue;
        // Resolved, not stored, so an entry without an alpha of its own counts with the inherited
        // one. The built-in graticule entries all give 225/255 and so no difference; fewer than
        // two entries never differ.
        const float alpha = Resolve(path).GetAlpha();
        if (!haveReference) {
            reference = alpha;
            haveReference = true;
        } else if (alpha != reference) {
            return true;
        }
    }
    return false;
}

bool operator==(const LineStyles& a, const LineStyles& b) {
    // With equal sizes the second iterator cannot run past its end; both maps sort alike, so equal
    // tables pair up entry by entry.
    if (!(a.fDefault == b.fDefault) || a.fEntries.size() != b.fEntries.size()) return false;
    auto j = b.fEntries.begin();
    for (const auto& [path, style] : a.fEntries) {
        if (!(path == j->first) || !(style == j->second)) return false;
        ++j;
    }
    return true;
}

namespace {

const bool kRegistered = [] {
    // Runs during static initialisation; the bool exists only to give the call an initialiser to
    // sit in.
    IPersistable::RegisterClass(LineStyles::kClassID,
                                [](PersistIStream& in) -> IPersistable* { return new LineStyles(in); });
    return true;
}();

}  // namespace
