#include "map/vector/SegmentCleaning.h"

#include "runtime/angles/Angle.h"

#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace VectorLayer {

namespace {

// Thomas Wang's 64-bit integer mix: packed points differ in scattered bits, and the hash maps
// need every bit to reach the low ones.
struct CleaningWordHash {
    std::size_t operator()(std::uint64_t k) const noexcept {
        k = ~k + (k << 21);
        k ^= k >> 24;
        k *= 265;
        k ^= k >> 14;
        k *= 21;
        k ^= k >> 28;
        k += k << 31;
        return static_cast<std::size_t>(k);
    }
};

// The words 1 to 7 are codes, not points; the join index keeps its deleted-slot marker there.
constexpr std::uint64_t kJoinDeletedKey = 7;
bool IsPointWord(PackedSpherical p) { return p.Word() > kJoinDeletedKey || p.Word() == 0; }

double CleaningDistance2(const Spherical& a, const Spherical& b) {
    const double dlat = a.latitude - b.latitude;
    const double dlon = Angle::NormalizedRadians(a.longitude - b.longitude);
    return dlat * dlat + dlon * dlon;
}

// An endpoint in the list of its cell: the entries of one cell are chained in the order they
// were added, so that the cell index holds two numbers per cell (no list to copy when it grows).
struct EndpointEntry {
    PackedSpherical* segment;  // the segment's first point
    std::size_t size;
    bool start;
    bool active;
    std::uint32_t next;  // the cell's next entry, kNoEntry after its last
    PackedSpherical& Point() const { return start ? segment[0] : segment[size - 1]; }
    PackedSpherical Other() const { return start ? segment[size - 1] : segment[0]; }
};
constexpr std::uint32_t kNoEntry = UINT32_MAX;

struct CellList {
    std::uint32_t first, last;
};

// The cell index is an open-addressed table grown as the sparse one grows (the same load
// factors, probing and starting size), so that it is walked in the same order and the same
// endpoints snap; its array is made once per growth, where the sparse table reallocates a group
// at every insertion. Its empty key has low bits set under a latitude field: neither a point nor a
// code, and no cell of one.
using CellIndex = google::dense_hash_map<std::uint64_t, CellList, CleaningWordHash>;
constexpr std::uint64_t kNoCell = ~std::uint64_t{0};
CellIndex MakeCellIndex() {
    CellIndex cells;
    cells.set_empty_key(kNoCell);
    cells.max_load_factor(0.8f);
    cells.min_load_factor(0.32f);
    return cells;
}
// The join index is only ever asked for exact ends (never walked), so its table's order does not
// matter: the open-addressed table, whose lookups cost a fraction of the sparse one's. Its empty
// key is a code word, which JoinSegment never enters (nor the deleted-slot marker).
using JoinIndex = google::dense_hash_map<std::uint64_t, std::size_t, CleaningWordHash>;
constexpr std::uint64_t kJoinEmptyKey = 2;

void SnapEndpoints(SegmentSet& segments, std::size_t firstSegment, std::size_t lastSegment, double tol) {
    const double cell = 16 * tol;
    const double tol2 = tol * tol;
    std::vector<EndpointEntry> entries;
    entries.reserve(2 * (lastSegment - firstSegment));
    CellIndex cells = MakeCellIndex();
    for (std::size_t i = firstSegment; i < lastSegment; ++i) {
        const std::span<PackedSpherical> segment = segments.Points(i);
        if (segment.empty()) continue;
        for (const bool start : {true, false}) {
            const std::uint64_t key = PackedSpherical::Quantize(start ? segment.front() : segment.back(), cell).Word();
            // A word that is the table's empty key is no point: it snaps to nothing.
            if (key == kNoCell) continue;
            const auto index = static_cast<std::uint32_t>(entries.size());
            entries.push_back({segment.data(), segment.size(), start, true, kNoEntry});
            const auto [found, added] = cells.insert({key, CellList{index, index}});
            if (!added) {
                entries[found->second.last].next = index;
                found->second.last = index;
            }
        }
    }
    for (const auto& [ownKey, list] : cells) {
        for (std::uint32_t own = list.first; own != kNoEntry; own = entries[own].next) {
            EndpointEntry& e = entries[own];
            if (!e.active) continue;
            const Spherical P = PackedSpherical::Unpack(e.Point());
            const double phi = P.latitude, lambda = P.longitude;
            const auto cellOf = [cell](double latitude, double longitude) {
                return PackedSpherical::Quantize(PackedSpherical::Pack(latitude, Angle::NormalizedRadians(longitude)), cell)
                    .Word();
            };
            std::uint64_t candidates[9];
            int count = 0;
            candidates[count++] = ownKey;
            const std::uint64_t sides[4] = {cellOf(phi + tol, lambda), cellOf(phi, lambda + tol),
                                            cellOf(phi - tol, lambda), cellOf(phi, lambda - tol)};
            bool taken[4];
            for (int i = 0; i < 4; ++i) {
                taken[i] = sides[i] != ownKey;
                if (taken[i]) candidates[count++] = sides[i];
            }
            if (taken[0] && taken[1]) candidates[count++] = cellOf(phi + tol, lambda + tol);
            if (taken[1] && taken[2]) candidates[count++] = cellOf(phi - tol, lambda + tol);
            if (taken[2] && taken[3]) candidates[count++] = cellOf(phi - tol, lambda - tol);
            if (taken[3] && taken[0]) candidates[count++] = cellOf(phi + tol, lambda - tol);

            EndpointEntry* best = nullptr;
            double bestD = std::numeric_limits<double>::infinity(), replaced = bestD;
            int improvements = 0;
            for (int c = 0; c < count; ++c) {
                // In its own cell an endpoint looks only at the entries after itself.
                std::uint32_t from = e.next;
                if (c > 0) {
                    const auto found = cells.find(candidates[c]);
                    if (found == cells.end()) continue;
                    from = found->second.first;
                }
                for (std::uint32_t k = from; k != kNoEntry; k = entries[k].next) {
                    EndpointEntry& candidate = entries[k];
                    if (!candidate.active || &candidate == &e) continue;
                    const double D = CleaningDistance2(P, PackedSpherical::Unpack(candidate.Point()));
                    const double W = CleaningDistance2(PackedSpherical::Unpack(candidate.Other()), P);
                    if (D < bestD && D <= tol2 && W > D) {
                        replaced = bestD;
                        bestD = D;
                        best = &candidate;
                        ++improvements;
                    }
                }
            }
            if (best && (improvements == 1 || bestD == 0 || bestD < 0.1 * replaced)) {
                best->Point() = e.Point();
                best->active = false;
                e.active = false;
            }
        }
    }
}

// Joins segment `s` with the segment indexed at either of its ends, and the result on with the
// next, until no end is shared; the absorbed segments are cleared.
void JoinSegment(SegmentSet& segments, JoinIndex& index, std::size_t s) {
    std::vector<PackedSpherical> joined;
    for (;;) {
        const std::span<const PackedSpherical> S = segments.Points(s);
        if (S.empty() || S.front() == S.back()) return;
        const PackedSpherical first = S.front(), last = S.back();
        if (!IsPointWord(first) || !IsPointWord(last)) return;
        const auto a = index.find(first.Word());
        const auto b = index.find(last.Word());
        if (a == index.end() && b == index.end()) {
            index[first.Word()] = s;
            index[last.Word()] = s;
            return;
        }
        std::size_t t;
        PackedSpherical other;
        // S's points without its end that T already has, in T's direction, go before or after T.
        if (a != index.end()) {
            t = a->second;
            const bool closesT = b != index.end() && b->second == t;
            const std::span<const PackedSpherical> T = segments.Points(t);
            if (T.front() == first) {
                other = T.back();
                joined.assign(S.rbegin(), S.rend() - 1);
                joined.insert(joined.end(), T.begin(), T.end());
                segments.Replace(t, joined);
            } else {
                other = T.front();
                segments.Append(t, S.subspan(1));
            }
            index.erase(first.Word());
            if (closesT) {
                index.erase(last.Word());
                segments.Clear(s);
                return;
            }
            index.erase(other.Word());
        } else {
            t = b->second;
            const std::span<const PackedSpherical> T = segments.Points(t);
            if (T.back() == last) {
                other = T.front();
                joined.assign(S.rbegin() + 1, S.rend());
                segments.Append(t, joined);
            } else {
                other = T.back();
                joined.assign(S.begin(), S.end() - 1);
                joined.insert(joined.end(), T.begin(), T.end());
                segments.Replace(t, joined);
            }
            index.erase(other.Word());
            index.erase(last.Word());
        }
        segments.Clear(s);
        s = t;
    }
}

}  // namespace

void SegmentSet::Add(const Path& coverage, std::span<const PackedSpherical> points) {
    const std::size_t first = fPoints.size();
    fPoints.insert(fPoints.end(), points.begin(), points.end());
    Keep(coverage, first);
}

void SegmentSet::SortByCoverage() {
    std::stable_sort(fSegments.begin(), fSegments.end(),
                     [](const Segment& a, const Segment& b) { return a.coverage < b.coverage; });
}

void SegmentSet::Replace(std::size_t i, std::span<const PackedSpherical> points) {
    // Written after everything else in the joined storage: it may move, and `points` may lie in it.
    fScratch.assign(points.begin(), points.end());
    Segment& segment = fSegments[i];
    segment.joined = true;
    segment.first = fJoined.size();
    segment.size = fScratch.size();
    fJoined.insert(fJoined.end(), fScratch.begin(), fScratch.end());
}

void SegmentSet::Append(std::size_t i, std::span<const PackedSpherical> more) {
    // Taken first: `more` may lie in the joined storage, which may move below.
    const std::vector<PackedSpherical> added(more.begin(), more.end());
    const Segment& segment = fSegments[i];
    // A segment that does not end the joined storage moves to its end first, so that a chain of
    // joins onto one segment grows it where it stands.
    if (!segment.joined || segment.first + segment.size != fJoined.size()) Replace(i, Points(i));
    fJoined.insert(fJoined.end(), added.begin(), added.end());
    fSegments[i].size += added.size();
}

void SegmentSet::RemoveEmpty() {
    std::erase_if(fSegments, [](const Segment& segment) { return segment.size == 0; });
}

double EstimateCleaningTolerance(const SegmentSet& segments, std::size_t first, std::size_t last) {
    std::size_t count = 0;
    double sumLatitude = 0, sumLongitude = 0;
    double smallest2 = std::numeric_limits<double>::infinity();
    for (std::size_t i = first; i < last; ++i) {
        const std::span<const PackedSpherical> points = segments.Points(i);
        const std::size_t n = points.size();
        if (n < 3) continue;
        const Spherical a = PackedSpherical::Unpack(points[n / 3]);
        const Spherical b = PackedSpherical::Unpack(points[n / 3 + 1]);
        const double e = std::fabs(a.latitude - b.latitude);
        const double d = std::fabs(Angle::NormalizedRadians(a.longitude - b.longitude));
        ++count;
        sumLatitude += e;
        sumLongitude += d;
        smallest2 = std::min(smallest2, e * e + d * d);
    }
    if (count == 0) return std::numeric_limits<double>::quiet_NaN();
    double tol = (sumLatitude + sumLongitude) / (2.0 * static_cast<double>(count));
    if (tol < 0.0003) return tol;
    const double m = std::sqrt(smallest2);
    return tol > 10 * m ? tol * 0.1 : std::sqrt(m * tol);
}

void CleanCoverageGroup(SegmentSet& segments, std::size_t first, std::size_t last) {
    const double tol = EstimateCleaningTolerance(segments, first, last);
    // A tolerance that is no number (points that are codes) snaps nothing.
    if (tol >= 0) SnapEndpoints(segments, first, last, tol);
    JoinIndex index;
    index.set_empty_key(kJoinEmptyKey);
    index.set_deleted_key(kJoinDeletedKey);
    for (std::size_t i = first; i < last; ++i) JoinSegment(segments, index, i);
}

void CleanCoverageGroups(SegmentSet& segments) {
    for (std::size_t first = 0; first < segments.Count();) {
        std::size_t last = first + 1;
        while (last < segments.Count() && segments.Coverage(last) == segments.Coverage(first)) ++last;
        CleanCoverageGroup(segments, first, last);
        first = last;
    }
}

void CleanVectorSegments(SegmentSet& segments) {
    CleanCoverageGroups(segments);
    segments.RemoveEmpty();
}

}  // namespace VectorLayer
