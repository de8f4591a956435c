/*
 * Ranks the points of a line or ring by a weight computed from each point and its two neighbours,
 * and removes the lightest first. The points form a doubly linked list of indices, while an
 * ordered multimap holds the weights, with each queued entry keeping its place there. Removing a
 * point relinks its neighbours and weighs them again, so list and map stay in step.
 */
#include "numerics/generalize/AreaHeap.h"

#include <cmath>
#include <limits>

namespace Generalization {

AreaHeap::AreaHeap(std::span<const Vector2> points, const AreaFunction& weight) : fWeight(weight) {
    const std::size_t n = points.size();
    fClosed = n >= 1 && points.front() == points.back();
    // A closing point equal to the first is dropped: 5 points with the last repeating the first
    // give 4 entries, indices 0 to 3.
    const std::size_t m = fClosed ? n - 1 : n;
    fEntries.resize(m);
    for (std::size_t i = 0; i < m; ++i) fEntries[i].point = points[i];
    if (m <= 2) {
        for (Entry& e : fEntries) e.previous = e.next = kNone;
        return;
    }
    const std::int64_t last = static_cast<std::int64_t>(m) - 1;
    for (std::int64_t i = 1; i < last; ++i) {
        fEntries[i].previous = i - 1;
        fEntries[i].next = i + 1;
        Queue(i);
    }
    fEntries[0].next = 1;
    fEntries[last].previous = last - 1;
    if (fClosed) {
        fEntries[0].previous = last;
        fEntries[last].next = 0;
        // Queue reads both neighbours, so the ring must be joined first.
        Queue(0);
        Queue(last);
    } else {
        fEntries[0].previous = kNone;
        fEntries[last].next = kNone;
    }
}

void AreaHeap::Queue(std::int64_t i) {
    Entry& e = fEntries[i];
    const double w = fWeight.Evaluate(fEntries[e.previous].point, e.point, fEntries[e.next].point);
    // Inserting at the end of the equal range keeps equal weights in the order they were queued.
    e.place = fWeights.insert(fWeights.upper_bound(w), {w, i});
    e.queued = true;
}

void AreaHeap::Dequeue(std::int64_t i) {
    Entry& e = fEntries[i];
    // Ends of an open line are never queued and hold no valid place to erase.
    if (!e.queued) return;
    fWeights.erase(e.place);
    e.queued = false;
}

void AreaHeap::RemovePoint(std::int64_t i) {
    const std::int64_t p = fEntries[i].previous, q = fEntries[i].next;
    if (p != kNone) fEntries[p].next = q;
    if (q != kNone) fEntries[q].previous = p;
    Dequeue(i);
    fEntries[i].previous = fEntries[i].next = kNone;
    for (const std::int64_t j : {p, q}) {
        if (j == kNone) continue;
        Dequeue(j);
        if (fEntries[j].previous != kNone && fEntries[j].next != kNone) Queue(j);
    }
    // Two ends left joined only to each other are no line any more.
    if (p != kNone && q != kNone && fEntries[p].previous == kNone && fEntries[q].next == kNone && fEntries[p].next == q) {
        fEntries[p].next = kNone;
        fEntries[q].previous = kNone;
    }
}

void AreaHeap::RemoveBelow(double threshold) {
    while (!fWeights.empty() && fWeights.begin()->first < threshold) RemovePoint(fWeights.begin()->second);
}

bool AreaHeap::IsRemoved(std::int64_t i) const {
    return fEntries[i].previous == kNone && fEntries[i].next == kNone;
}

double AreaHeap::LeastWeight() const {
    return fWeights.empty() ? std::numeric_limits<double>::quiet_NaN() : fWeights.begin()->first;
}

}  // namespace Generalization
