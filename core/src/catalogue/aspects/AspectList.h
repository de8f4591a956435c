#pragma once
// The aspects of one projection: an ordered list of factories, each entry with alternative
// factories filed under 16-bit version codes (768 for the one alternative of the catalogue), and
// Build, which picks the entry that best fits a user's centre and datum. Entries are only ever
// appended, in the order a descriptor adds its aspects.
//
// Filled while the registry builds its descriptors and only read afterwards. The positional
// queries move a cursor (stored atomically, so concurrent readers do not race); a caller that
// walks the list with First and Next must not interleave other positional queries on the same
// list. Build does not read the cursor.

#include "catalogue/factories/IProjectionFactory.h"
#include "projectionbase/ProjectionCenter.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AspectDatum;
class Datum;

class AspectList {
public:
    using Factory = std::shared_ptr<IProjectionFactory>;

    AspectList() = default;
    AspectList(const AspectList&) = delete;
    AspectList& operator=(const AspectList&) = delete;
    virtual ~AspectList() = default;

    // Adds an entry at the end and moves the cursor to it; returns its index.
    virtual std::uint32_t Append(Factory factory);
    // Files `factory` under `version` at entry `index` (replacing one filed there); ignored when
    // there is no such entry. The cursor stays.
    virtual void AddVersion(std::uint64_t index, std::uint16_t version, Factory factory);
    // The main factory of the first or last entry (the cursor moves there); empty for an empty
    // list.
    virtual Factory First();
    virtual Factory Last();
    // The entry after or before the cursor (the cursor moves there); empty, the cursor staying,
    // when there is no cursor or no such entry.
    virtual Factory Next();
    virtual Factory Previous();
    // The main factory of entry `index` (the cursor moves there); empty when there is none.
    virtual Factory At(std::uint64_t index);
    // Version 0: At(index); another version: the alternative filed under it at that entry, or
    // empty. The cursor moves to the entry when it exists.
    virtual Factory AtVersion(std::uint64_t index, std::uint16_t version);
    // The versions filed at entry `index`, ascending (the cursor moves there); empty when there
    // is no such entry.
    virtual std::vector<std::uint16_t> Versions(std::uint64_t index);
    virtual std::uint32_t Count() const { return static_cast<std::uint32_t>(fEntries.size()); }

    // The factory of the entry that best fits `user` and a datum: the datum is a copy of
    // `source` for datum mode 1 or 2 and the sphere "Sphere: GRS 1980 authalic" for every other
    // mode. Entries are compared in order, the first criterion on which two differ deciding: the
    // imposed centre's latitude, then its rotation, matching the user's; the datum fitting; the
    // datum fitting first-best; the kind being the one Classify asks for. The walk stops at an
    // entry that matches in every respect. A non-zero `version` that the chosen factory does not
    // have picks the entry's alternative filed under it, when there is one. Empty for an empty
    // list.
    Factory Build(const ProjectionCenter& user, const Datum& source, std::int32_t datumMode, std::uint16_t version);

    // The aspect kind a user centre asks for: 1 on the equator without rotation, 2 on the
    // equator turned by +-pi/2, 0 at a pole, 3 elsewhere without rotation, otherwise 4.
    static std::int32_t Classify(const ProjectionCenter& user) noexcept;

private:
    struct Entry {
        Factory factory;
        std::map<std::uint16_t, Factory> versions;
    };

    Entry* EntryAt(std::uint64_t index);

    std::vector<Entry> fEntries;
    std::atomic<std::int64_t> fCursor{-1};  // -1: no cursor
};

// Whether `datum` fits `requirement`; `secondBest` is set when a sphere stands in for an
// ellipsoidal requirement. A sphere fits codes 0 and 1 (the latter second best); an ellipsoid
// fits code 1, and code 2 when it equals the held datum; nothing else fits.
bool DatumFitsAspect(const Datum& datum, const AspectDatum& requirement, bool& secondBest);

// True when the kinds are equal, or the centres are equal and one of the kinds is custom (5) or
// parametric (6).
bool SameAspect(std::int32_t kindA, const ProjectionCenter& centerA, std::int32_t kindB, const ProjectionCenter& centerB) noexcept;
