#include "numerics/graticule/Graticule.h"

#include "runtime/angles/Angle.h"
#include "runtime/persist/PersistStream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Graticule {

namespace {

constexpr double kPolarCircle = 66.56083;
constexpr double kTropic = 23.439167;

// The spacing below which a family of lines over a full turn would exceed the cap.
constexpr double kSmallestSpacing = 360.0 / kMaxLinesPerFamily;

// Refuses a family of regular lines from `origin` by `spacing` up to (below) `high` and down to
// `low` that would not advance from one line to the next (also a spacing of 0 or below, possible
// only with stored values) or would need more lines than the cap. Returns a bound on the number
// of its lines.
std::size_t CheckFamily(double origin, double spacing, double low, double high) {
    if (spacing != spacing || origin != origin) return 1;  // at most the line at the origin
    const double steps = std::max(0.0, (high - origin) / spacing) + std::max(0.0, (origin - low) / spacing);
    if (spacing <= 0 || !(steps <= kMaxLinesPerFamily) || origin + spacing == origin || origin - spacing == origin)
        throw IPersistable::Error("Graticule: the spacing of the lines is too small to draw them.");
    return static_cast<std::size_t>(steps) + 2;
}

// One of the excluded or additional lists, ready for lookups by bisection, so that drawing costs
// about lines × log(list length) instead of lines × list length. The lines come out exactly as a
// scan of the list in its stored order gives them: a value is excluded when it equals an element
// (so 0 and -0 match, NaN matches nothing), and the additional values between two lines come in
// list order. Lists built through the setters are sorted and are used as they are; a stored list
// may be in any order and hold repeats and NaN, and is then sorted into a copy once per MakeLines.
class ListLookup {
public:
    explicit ListLookup(const std::vector<double>& list) : fList(list) {
        const auto outOfOrder = [](double a, double b) { return !(a <= b); };  // NaN included
        fSorted = std::adjacent_find(list.begin(), list.end(), outOfOrder) == list.end() &&
                  !(list.size() == 1 && std::isnan(list.front()));
        if (fSorted) return;
        fEntries.reserve(list.size());
        for (std::size_t place = 0; place < list.size(); ++place)
            if (!std::isnan(list[place])) fEntries.push_back({list[place], place});
        std::sort(fEntries.begin(), fEntries.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
    }

    bool Contains(double value) const {
        if (fSorted) {
            const auto it = std::lower_bound(fList.begin(), fList.end(), value);
            return it != fList.end() && *it == value;
        }
        const auto it = std::lower_bound(fEntries.begin(), fEntries.end(), value,
                                         [](const Entry& e, double v) { return e.value < v; });
        return it != fEntries.end() && it->value == value;
    }

    // How many values lie strictly between low and high.
    std::size_t CountBetween(double low, double high) const {
        if (!(low < high)) return 0;
        if (fSorted) {
            const auto first = std::upper_bound(fList.begin(), fList.end(), low);
            return static_cast<std::size_t>(std::lower_bound(first, fList.end(), high) - first);
        }
        const auto first = std::upper_bound(fEntries.begin(), fEntries.end(), low,
                                            [](double v, const Entry& e) { return v < e.value; });
        const auto last = std::lower_bound(first, fEntries.end(), high,
                                           [](const Entry& e, double v) { return e.value < v; });
        return static_cast<std::size_t>(last - first);
    }

    // Calls append(value) for every value strictly between low and high, in list order.
    template <class Append>
    void ForEachBetween(double low, double high, Append append) const {
        if (!(low < high)) return;
        if (fSorted) {
            const auto first = std::upper_bound(fList.begin(), fList.end(), low);
            const auto last = std::lower_bound(first, fList.end(), high);
            for (auto it = first; it != last; ++it) append(*it);
            return;
        }
        const auto first = std::upper_bound(fEntries.begin(), fEntries.end(), low,
                                            [](double v, const Entry& e) { return v < e.value; });
        const auto last = std::lower_bound(first, fEntries.end(), high,
                                           [](const Entry& e, double v) { return e.value < v; });
        fPlaces.clear();
        for (auto it = first; it != last; ++it) fPlaces.push_back(it->place);
        std::sort(fPlaces.begin(), fPlaces.end());
        for (const std::size_t place : fPlaces) append(fList[place]);
    }

private:
    struct Entry {
        double value;
        std::size_t place;  // index in the list
    };
    const std::vector<double>& fList;
    bool fSorted;                 // ascending (repeats allowed) and free of NaN
    std::vector<Entry> fEntries;  // the list by value, when it is not fSorted
    mutable std::vector<std::size_t> fPlaces;
};

}  // namespace

std::shared_ptr<Class> Create(double parallelSpacing, double meridianSpacing) {
    return std::make_shared<Impl>(parallelSpacing, meridianSpacing);
}

Impl::Impl(double parallelSpacing, double meridianSpacing) {
    SetDefaults();
    fParallelSpacing = parallelSpacing;
    fMeridianSpacing = meridianSpacing;
}

void Impl::SetDefaults() {
    fParallelSpacing = 30;
    fMeridianSpacing = 30;
    fParallelOrigin = 0;
    fMeridianOrigin = 0;
    fPrimeMeridian = 0;
    fNorthPrimary = {false, 3, 30};
    fSouthPrimary = {false, 3, 30};
    fSouthSecondary = {false, 1, 15};
    fNorthSecondary = {false, 1, 15};
    fDrawPolarCircles = false;
    fDrawTropics = false;
    fDrawParallels = true;
    fDrawMeridians = true;
}

void Impl::SetParallelSpacing(double degrees) {
    if (degrees <= 0) throw IPersistable::Error("Graticule: the spacing of the lines must be greater than 0.");
    if (degrees < kSmallestSpacing) throw IPersistable::Error("Graticule: the spacing of the lines is too small to draw them.");
    fParallelSpacing = degrees;
}

void Impl::SetMeridianSpacing(double degrees) {
    if (degrees <= 0) throw IPersistable::Error("Graticule: the spacing of the lines must be greater than 0.");
    if (degrees < kSmallestSpacing) throw IPersistable::Error("Graticule: the spacing of the lines is too small to draw them.");
    fMeridianSpacing = degrees;
}

void Impl::SetRule(PruningRule& rule, bool enabled, std::uint32_t count, double degrees) {
    if (!(degrees >= 0 && degrees < 180))
        throw IPersistable::Error("Graticule: the pruning distance must be at least 0 and less than 180 degrees.");
    if (count > kMaxPruningCount)
        throw IPersistable::Error("Graticule: the pruning count must not be greater than 65535.");
    rule = {enabled, count, degrees};
}

void Impl::MoveBetween(std::vector<double>& from, std::vector<double>& to, double value) {
    const auto in = std::lower_bound(to.begin(), to.end(), value);
    if (in == to.end() || *in != value) to.insert(in, value);
    const auto out = std::lower_bound(from.begin(), from.end(), value);
    if (out != from.end() && *out == value) from.erase(out);
}

void Impl::ClearLists() {
    fExcludedParallels.clear();
    fExcludedMeridians.clear();
    fAdditionalParallels.clear();
    fAdditionalMeridians.clear();
}

bool Impl::Equals(const Class& other) const {
    const auto* o = dynamic_cast<const Impl*>(&other);
    if (!o) return false;
    return fNorthPrimary == o->fNorthPrimary && fSouthPrimary == o->fSouthPrimary &&
           fNorthSecondary == o->fNorthSecondary && fSouthSecondary == o->fSouthSecondary &&
           fExcludedParallels == o->fExcludedParallels && fExcludedMeridians == o->fExcludedMeridians &&
           fAdditionalParallels == o->fAdditionalParallels && fAdditionalMeridians == o->fAdditionalMeridians &&
           fParallelSpacing == o->fParallelSpacing && fMeridianSpacing == o->fMeridianSpacing &&
           fParallelOrigin == o->fParallelOrigin && fMeridianOrigin == o->fMeridianOrigin &&
           fPrimeMeridian == o->fPrimeMeridian && fDrawTropics == o->fDrawTropics &&
           fDrawPolarCircles == o->fDrawPolarCircles && fDrawParallels == o->fDrawParallels &&
           fDrawMeridians == o->fDrawMeridians;
}

namespace {

// Where a meridian of the given index ends towards one pole under the pruning rules, as a
// distance from that pole (0: it reaches the pole), and which rule cut it (0 none, 1 primary,
// 2 secondary).
int Prune(const PruningRule& primary, const PruningRule& secondary, std::uint32_t index, double& distance) {
    distance = 0;
    if (!primary.enabled) return 0;
    const std::uint32_t p = primary.count;
    if (primary.degrees != 0 && (p == 0 || index % p != 0)) {
        distance = primary.degrees;
        return 1;
    }
    // Among the meridians the primary rule keeps, every q-th reaches the pole. A primary count
    // of 0 can only get here with a primary distance of 0, which keeps every meridian.
    const std::uint32_t q = secondary.count;
    const std::uint32_t kept = p == 0 ? index : index / p;
    if (secondary.enabled && secondary.degrees != 0 && !(q != 0 && kept % q == 0)) {
        distance = secondary.degrees;
        return 2;
    }
    return 0;
}

}  // namespace

void Impl::AppendMeridian(std::vector<Meridian>& list, double relativeLongitude, std::int32_t kind,
                          std::uint32_t index) const {
    double longitude = fPrimeMeridian + relativeLongitude;
    Angle::NormalizeDegrees(longitude);
    const std::int32_t prime = relativeLongitude == 0 ? 1 : 0;
    if (kind == 1) {  // additional meridians are never pruned
        list.emplace_back(longitude, -90.0, 90.0, kind, prime, 0);
        return;
    }
    double north, south;
    const int n = Prune(fNorthPrimary, fNorthSecondary, index, north);
    const int s = Prune(fSouthPrimary, fSouthSecondary, index, south);
    std::int32_t code = n;
    if (s == 1) code = n == 0 ? 1 : 3;
    if (s == 2) code = n == 1 ? 3 : 2;
    list.emplace_back(longitude, south - 90, 90 - north, kind, prime, code);
}

Lines Impl::MakeLines() const {
    Lines lines{std::make_shared<std::vector<Parallel>>(), std::make_shared<std::vector<Meridian>>()};

    if (fDrawMeridians) {
        const std::size_t regular = CheckFamily(fMeridianOrigin, fMeridianSpacing, -180, 180);
        std::vector<Meridian>& list = *lines.meridians;
        const ListLookup excluded(fExcludedMeridians), added(fAdditionalMeridians);
        // Additional lines come only from between the outermost lines and their neighbours.
        list.reserve(regular + added.CountBetween(std::min(-180.0, fMeridianOrigin) - fMeridianSpacing,
                                                  std::max(180.0, fMeridianOrigin) + fMeridianSpacing));
        const auto additional = [&](double m) { AppendMeridian(list, m, 1, 0); };
        std::uint32_t i = 0;
        for (double a = fMeridianOrigin; a < 180; ++i) {
            if (!excluded.Contains(a)) AppendMeridian(list, a, 0, i);
            const double next = a + fMeridianSpacing;
            added.ForEachBetween(a, next, additional);
            a = next;
        }
        i = 0;
        for (double c = fMeridianOrigin; c >= -180; ++i) {
            if (c != fMeridianOrigin && !excluded.Contains(c)) AppendMeridian(list, c, 0, i);
            const double next = c - fMeridianSpacing;
            added.ForEachBetween(next, c, additional);
            c = next;
        }
    }

    if (fDrawParallels) {
        const std::size_t regular = CheckFamily(fParallelOrigin, fParallelSpacing, -90, 90);
        std::vector<Parallel>& list = *lines.parallels;
        const ListLookup excluded(fExcludedParallels), added(fAdditionalParallels);
        list.reserve(regular + 4 +  // tropics and polar circles
                     added.CountBetween(std::min(-90.0, fParallelOrigin) - fParallelSpacing,
                                        std::max(90.0, fParallelOrigin) + fParallelSpacing));
        const auto add = [&](double latitude, std::int32_t kind) {
            list.emplace_back(latitude, kind, latitude == 0 ? 1 : 0);
        };
        const auto additional = [&](double t) { add(t, 1); };
        for (double b = fParallelOrigin; b < 90;) {
            if (!excluded.Contains(b)) add(b, 0);
            const double next = b + fParallelSpacing;
            added.ForEachBetween(b, next, additional);
            b = next;
        }
        for (double c = fParallelOrigin; c > -90;) {
            if (c != fParallelOrigin && !excluded.Contains(c)) add(c, 0);
            const double next = c - fParallelSpacing;
            added.ForEachBetween(next, c, additional);
            c = next;
        }
        if (fDrawPolarCircles) {
            list.emplace_back(kPolarCircle, 2, 2);
            list.emplace_back(-kPolarCircle, 2, 2);
        }
        if (fDrawTropics) {
            list.emplace_back(kTropic, 2, 3);
            list.emplace_back(-kTropic, 2, 3);
        }
    }
    return lines;
}

namespace {

void WriteList(PersistOStream& stream, const std::vector<double>& list) {
    stream.WriteUInt32(static_cast<std::uint32_t>(list.size()));
    for (const double value : list) stream.WriteDouble(value);
}

// Values are read one by one, so a hostile count ends at the stream's end, not in a huge
// allocation.
void ReadList(PersistIStream& stream, std::vector<double>& list) {
    std::uint32_t count;
    stream.ReadUInt32(count);
    list.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        double value;
        stream.ReadDouble(value);
        list.push_back(value);
    }
}

std::uint32_t ReadCount(PersistIStream& stream) {
    std::uint16_t count;
    stream.ReadUInt16(count);
    return count;
}

bool ReadFlag(PersistIStream& stream) {
    std::uint8_t flag;
    stream.ReadUInt8(flag);
    return flag != 0;
}

}  // namespace

void Impl::Persist(PersistOStream& stream) const {
    stream.WriteVersion(kVersion);
    WriteList(stream, fExcludedParallels);
    WriteList(stream, fExcludedMeridians);
    WriteList(stream, fAdditionalParallels);
    WriteList(stream, fAdditionalMeridians);
    for (const double value : {fParallelSpacing, fMeridianSpacing, fParallelOrigin, fMeridianOrigin, fPrimeMeridian,
                               fNorthPrimary.degrees, fSouthPrimary.degrees, fSouthSecondary.degrees,
                               fNorthSecondary.degrees})
        stream.WriteDouble(value);
    // Counts above 16 bits are refused when they are set, so nothing is lost here.
    for (const std::uint32_t count : {fNorthPrimary.count, fSouthPrimary.count, fNorthSecondary.count,
                                      fSouthSecondary.count})
        stream.WriteUInt16(static_cast<std::uint16_t>(count));
    for (const bool flag : {fDrawPolarCircles, fDrawTropics, fDrawParallels, fDrawMeridians, fNorthPrimary.enabled,
                            fNorthSecondary.enabled, fSouthPrimary.enabled, fSouthSecondary.enabled})
        stream.WriteUInt8(flag ? 1 : 0);
}

Impl* Impl::Read(PersistIStream& stream) {
    const PersistObjectVersion version = stream.ReadVersion();
    if (version != kVersion) PersistIStream::RaiseUnexpectedVersion(version);
    auto graticule = std::make_unique<Impl>(30, 30);
    ReadList(stream, graticule->fExcludedParallels);
    ReadList(stream, graticule->fExcludedMeridians);
    ReadList(stream, graticule->fAdditionalParallels);
    ReadList(stream, graticule->fAdditionalMeridians);
    for (double* value : {&graticule->fParallelSpacing, &graticule->fMeridianSpacing, &graticule->fParallelOrigin,
                          &graticule->fMeridianOrigin, &graticule->fPrimeMeridian, &graticule->fNorthPrimary.degrees,
                          &graticule->fSouthPrimary.degrees, &graticule->fSouthSecondary.degrees,
                          &graticule->fNorthSecondary.degrees})
        stream.ReadDouble(*value);
    for (std::uint32_t* count : {&graticule->fNorthPrimary.count, &graticule->fSouthPrimary.count,
                                 &graticule->fNorthSecondary.count, &graticule->fSouthSecondary.count})
        *count = ReadCount(stream);
    for (bool* flag : {&graticule->fDrawPolarCircles, &graticule->fDrawTropics, &graticule->fDrawParallels,
                       &graticule->fDrawMeridians, &graticule->fNorthPrimary.enabled,
                       &graticule->fNorthSecondary.enabled, &graticule->fSouthPrimary.enabled,
                       &graticule->fSouthSecondary.enabled})
        *flag = ReadFlag(stream);
    return graticule.release();
}

namespace {
struct Registration {
    Registration() {
        IPersistable::RegisterClass(Impl::kClassID, [](PersistIStream& stream) -> IPersistable* {
            return Impl::Read(stream);
        });
    }
} gRegistration;
}  // namespace

}  // namespace Graticule
