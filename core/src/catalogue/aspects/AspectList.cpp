/*
 * Keeps the ordered factories of a projection and chooses one for a user's centre and datum. The
 * positional queries go through EntryAt, which checks the index and moves the shared cursor. Build
 * rates entries one at a time with Rate, which asks DatumFitsAspect about the datum, and holds on
 * to the best so far. Because Build fetches entries with At, it moves the cursor too, so a walk
 * with First and Next cannot continue across it.
 */
#include "catalogue/aspects/AspectList.h"

#include "catalogue/factories/Aspect.h"
#include "earth/Datum.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace {

using lum::kHalfPi;

bool IsCustomOrParametric(std::int32_t kind) noexcept { return kind == Aspect::kCustom || kind == Aspect::kParametric; }

// How well one factory fits the user's centre and the working datum.
struct Rating {
    std::int32_t kind = 0;
    ProjectionCenter center;
    bool latitudeMatch = false;
    bool rotationMatch = false;
    bool fits = false;
    bool secondBest = false;
};

Rating Rate(const IProjectionFactory& factory, const ProjectionCenter& user, const Datum& datum) {
    const std::shared_ptr<const Aspect> aspect = factory.GetAspect();
    Rating r;
    r.kind = aspect->GetKind();
    // An aspect may impose its own centre or take up the user's, so the two matches below compare
    // what it answers with what was asked, exactly and without tolerance.
    r.center = aspect->GetCenter(user, *factory.GetDefaultValues());
    r.latitudeMatch = r.center.GetLatitude() == user.GetLatitude();
    r.rotationMatch = r.center.GetRotation() == user.GetRotation();
    r.fits = DatumFitsAspect(datum, *aspect->GetAspectDatum(), r.secondBest);
    return r;
}

}  // namespace

// ---- positional queries ----

AspectList::Entry* AspectList::EntryAt(std::uint64_t index) {
    // Tested before the cursor is stored, so a failed lookup leaves the cursor alone. The pointer
    // returned points into the vector and holds only until the next Append.
    if (index >= fEntries.size()) return nullptr;
    fCursor.store(static_cast<std::int64_t>(index), std::memory_order_relaxed);
    return &fEntries[index];
}

std::uint32_t AspectList::Append(Factory factory) {
    const auto index = static_cast<std::uint32_t>(fEntries.size());
    fEntries.push_back({std::move(factory), {}});
    fCursor.store(index, std::memory_order_relaxed);
    return index;
}

void AspectList::AddVersion(std::uint64_t index, std::uint16_t version, Factory factory) {
    if (index < fEntries.size()) fEntries[index].versions[version] = std::move(factory);
}

AspectList::Factory AspectList::First() {
    const Entry* entry = EntryAt(0);
    return entry ? entry->factory : nullptr;
}

AspectList::Factory AspectList::Last() {
    const Entry* entry = fEntries.empty() ? nullptr : EntryAt(fEntries.size() - 1);
    return entry ? entry->factory : nullptr;
}

AspectList::Factory AspectList::Next() {
    const std::int64_t cursor = fCursor.load(std::memory_order_relaxed);
    // Without this test a cursor of -1 would step to entry 0.
    if (cursor < 0) return nullptr;
    const Entry* entry = EntryAt(static_cast<std::uint64_t>(cursor) + 1);
    return entry ? entry->factory : nullptr;
}

AspectList::Factory AspectList::Previous() {
    const std::int64_t cursor = fCursor.load(std::memory_order_relaxed);
    // Stops both a missing cursor and the first entry. Past it the index is in range, since
    // entries are never removed, so the result of EntryAt needs no null test.
    if (cursor <= 0) return nullptr;
    return EntryAt(static_cast<std::uint64_t>(cursor) - 1)->factory;
}

AspectList::Factory AspectList::At(std::uint64_t index) {
    const Entry* entry = EntryAt(index);
    return entry ? entry->factory : nullptr;
}

AspectList::Factory AspectList::AtVersion(std::uint64_t index, std::uint16_t version) {
    const Entry* entry = EntryAt(index);
    if (!entry) return nullptr;
    if (version == 0) return entry->factory;
    const auto found = entry->versions.find(version);
    return found == entry->versions.end() ? nullptr : found->second;
}

std::vector<std::uint16_t> AspectList::Versions(std::uint64_t index) {
    std::vector<std::uint16_t> versions;
    if (const Entry* entry = EntryAt(index))
        for (const auto& [version, factory] : entry->versions) versions.push_back(version);
    return versions;
}

// ---- choosing an aspect ----

std::int32_t AspectList::Classify(const ProjectionCenter& user) noexcept {
    const double latitude = user.GetLatitude(), rotation = user.GetRotation();
    if (latitude == 0) {
        if (rotation == 0) return Aspect::kEquatorial;
        if (std::fabs(rotation) == kHalfPi) return Aspect::kTransverse;
        return Aspect::kFullyOblique;
    }
    // Tested before the rotation, so a rotated centre at a pole is still polar. The comparison is
    // exact: a latitude just short of the pole is oblique.
    if (std::fabs(latitude) == kHalfPi) return Aspect::kPolar;
    if (rotation == 0) return Aspect::kOblique;
    return Aspect::kFullyOblique;
}

AspectList::Factory AspectList::Build(const ProjectionCenter& user, const Datum& source, std::int32_t datumMode,
                                      std::uint16_t version) {
    const std::uint32_t n = Count();
    if (n == 0) return nullptr;
    const std::shared_ptr<const Datum> working =
        (datumMode == 1 || datumMode == 2) ? source.Clone() : std::make_shared<Datum>(Datum::DefaultSphere());
    const Datum& datum = *working;
    const std::int32_t asked = Classify(user);
    const auto exact = [&](const Rating& r) { return SameAspect(r.kind, r.center, asked, user); };

    Factory best = At(0);
    // The first entry is taken unconditionally, so a list with entries gives a factory even when
    // none of them fits.
    Rating b = Rate(*best, user, datum);
    std::uint32_t bestIndex = 0;
    for (std::uint32_t i = 1; i < n; ++i) {
        if (b.latitudeMatch && b.rotationMatch && b.fits && !b.secondBest && exact(b)) break;
        Factory candidate = At(i);
        const Rating k = Rate(*candidate, user, datum);
        // The first criterion on which the two differ decides; ties keep the earlier entry.
        bool wins;
        // A candidate ahead on latitude or rotation but second best on the datum loses at once,
        // and the later criteria are not consulted. On an ellipsoid, a candidate ahead on fit wins
        // only if the entry held so far already has the asked aspect.
        if (k.latitudeMatch != b.latitudeMatch)
            wins = k.latitudeMatch && !k.secondBest;
        else if (k.rotationMatch != b.rotationMatch)
            wins = k.rotationMatch && !k.secondBest;
        else if (k.fits != b.fits)
            wins = k.fits && (datum.IsSphere() || exact(b));
        else if (k.secondBest != b.secondBest)
            wins = !k.secondBest;
        else
            wins = k.kind != b.kind && k.kind == asked;
        if (wins) {
            // The factory, its rating and its index change together: later candidates are compared
            // with b, and the version lookup uses bestIndex.
            best = std::move(candidate);
            b = k;
            bestIndex = i;
        }
    }
    if (version != 0 && version != best->GetVersion()) {
        // When no alternative is filed under the version, the chosen factory stands.
        if (Factory alternative = AtVersion(bestIndex, version)) best = std::move(alternative);
    }
    return best;
}

bool DatumFitsAspect(const Datum& datum, const AspectDatum& requirement, bool& secondBest) {
    const std::int32_t code = requirement.GetKind();
    bool heldEquals = false;
    if (code == AspectDatum::kCustom) {
        const auto* custom = dynamic_cast<const CustomAspectDatum*>(&requirement);
        heldEquals = custom && custom->GetDatum()->Equals(datum);
    }
    // Cleared before any return, so a value left in the caller's variable cannot pass for a
    // result.
    secondBest = false;
    if (datum.IsSphere()) {
        if (code == AspectDatum::kSphere) return true;
        if (code == AspectDatum::kEllipsoid) {
            secondBest = true;
            return true;
        }
    } else if (datum.IsEllipsoid()) {
        if (code == AspectDatum::kEllipsoid) return true;
        if (code == AspectDatum::kCustom) return heldEquals;
    }
    return false;
}

bool SameAspect(std::int32_t kindA, const ProjectionCenter& centerA, std::int32_t kindB, const ProjectionCenter& centerB) noexcept {
    // Classify never answers custom or parametric, so for those kinds the centre decides: a custom
    // aspect centred at (0, 0, 0) counts as the equatorial one asked for by that centre.
    return kindA == kindB || (centerA.Equals(centerB) && (IsCustomOrParametric(kindA) || IsCustomOrParametric(kindB)));
}
