#include "map/vector/SegmentCleaning.h"

#include "runtime/angles/Angle.h"

#include <sparsehash/dense_hash_map>
#include <sparsehash/sparse_hash_map>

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
    SegmentPoints* segment;
    bool start;
    bool active;
    std::uint32_t next;  // the cell's next entry, kNoEntry after its last
    PackedSpherical& Point() const { return start ? segment->front() : segment->back(); }
    PackedSpherical Other() const { return start ? segment->back() : segment->front(); }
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
using JoinIndex = google::sparse_hash_map<std::uint64_t, SegmentPoints*, CleaningWordHash>;

void SnapEndpoints(const std::vector<SegmentPoints*>& group, double tol) {
    const double cell = 16 * tol;
    const double tol2 = tol * tol;
    std::vector<EndpointEntry> entries;
    entries.reserve(2 * group.size());
    CellIndex cells = MakeCellIndex();
    for (SegmentPoints* segment : group) {
        if (segment->empty()) continue;
        for (const bool start : {true, false}) {
            const std::uint64_t key = PackedSpherical::Quantize(start ? segment->front() : segment->back(), cell).Word();
            // A word that is the table's empty key is no point: it snaps to nothing.
            if (key == kNoCell) continue;
            const auto index = static_cast<std::uint32_t>(entries.size());
            entries.push_back({segment, start, true, kNoEntry});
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

void JoinSegment(JoinIndex& index, SegmentPoints* s) {
    for (;;) {
        if (s->empty() || s->front() == s->back()) return;
        const PackedSpherical first = s->front(), last = s->back();
        if (!IsPointWord(first) || !IsPointWord(last)) return;
        const auto a = index.find(first.Word());
        const auto b = index.find(last.Word());
        if (a == index.end() && b == index.end()) {
            index[first.Word()] = s;
            index[last.Word()] = s;
            return;
        }
        SegmentPoints* t;
        PackedSpherical other;
        if (a != index.end()) {
            t = a->second;
            const bool closesT = b != index.end() && b->second == t;
            if (t->front() == first) {
                other = t->back();
                SegmentPoints joined(s->rbegin(), s->rend() - 1);
                joined.insert(joined.end(), t->begin(), t->end());
                t->swap(joined);
            } else {
                other = t->front();
                t->insert(t->end(), s->begin() + 1, s->end());
            }
            index.erase(first.Word());
            if (closesT) {
                index.erase(last.Word());
                s->clear();
                return;
            }
            index.erase(other.Word());
        } else {
            t = b->second;
            if (t->back() == last) {
                other = t->front();
                t->insert(t->end(), s->rbegin() + 1, s->rend());
            } else {
                other = t->back();
                SegmentPoints joined(s->begin(), s->end() - 1);
                joined.insert(joined.end(), t->begin(), t->end());
                t->swap(joined);
            }
            index.erase(other.Word());
            index.erase(last.Word());
        }
        s->clear();
        s = t;
    }
}

}  // namespace

double EstimateCleaningTolerance(SegmentMap::const_iterator first, SegmentMap::const_iterator last) {
    std::size_t count = 0;
    double sumLatitude = 0, sumLongitude = 0;
    double smallest2 = std::numeric_limits<double>::infinity();
    for (auto it = first; it != last; ++it) {
        const SegmentPoints& points = *it->second;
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

void CleanCoverageGroup(SegmentMap::iterator first, SegmentMap::iterator last) {
    std::vector<SegmentPoints*> group;
    for (auto it = first; it != last; ++it) group.push_back(it->second.get());
    const double tol = EstimateCleaningTolerance(first, last);
    // A tolerance that is no number (points that are codes) snaps nothing.
    if (tol >= 0) SnapEndpoints(group, tol);
    JoinIndex index;
    index.set_deleted_key(kJoinDeletedKey);
    for (SegmentPoints* segment : group) JoinSegment(index, segment);
}

void CleanVectorSegments(SegmentMap& segments) {
    for (auto first = segments.begin(); first != segments.end();) {
        auto last = first;
        while (last != segments.end() && last->first == first->first) ++last;
        CleanCoverageGroup(first, last);
        first = last;
    }
    std::erase_if(segments, [](const SegmentMap::value_type& entry) { return !entry.second || entry.second->empty(); });
}

}  // namespace VectorLayer
