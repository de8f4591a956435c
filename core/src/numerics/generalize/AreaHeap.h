#pragma once
// Working state of the elimination: the vertices as a doubly linked list (a ring is closed into a
// loop) and the queue of their weights, least first; of equal weights the earliest queued comes
// first. A NaN weight (a vertex on top of its next neighbour) sorts after every number, so it is
// never below a threshold. One heap serves one elimination on one thread.

#include "numerics/generalize/Generalization.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Generalization {

class AreaHeap {
public:
    static constexpr std::int64_t kNone = -1;

    // Builds the list and queues every vertex that has two neighbours. The weight function is not
    // owned and must outlive the heap. A closed ring leaves out its repeated last point.
    AreaHeap(std::span<const Vector2> points, const AreaFunction& weight);
    AreaHeap(const AreaHeap&) = delete;
    AreaHeap& operator=(const AreaHeap&) = delete;

    // Unlinks vertex i and re-weights its two neighbours; a neighbour left with one neighbour is
    // no longer queued. When only two unqueued vertices remain linked to each other, both go.
    void RemovePoint(std::int64_t i);
    // Removes the least weighted vertex while its weight is below `threshold` (taken as it is).
    void RemoveBelow(double threshold);

    bool IsClosed() const { return fClosed; }
    // Vertices in the list: n, or n - 1 for a closed ring.
    std::int64_t VertexCount() const { return static_cast<std::int64_t>(fEntries.size()); }
    // A removed vertex has neither a previous nor a next vertex.
    bool IsRemoved(std::int64_t i) const;
    bool Empty() const { return fWeights.empty(); }
    double LeastWeight() const;

private:
    // NaN after every number, so that the order stays strict and weak.
    struct WeightOrder {
        bool operator()(double a, double b) const { return a < b || (b != b && a == a); }
    };
    using Weights = std::multimap<double, std::int64_t, WeightOrder>;

    struct Entry {
        Vector2 point;
        Weights::iterator place;
        bool queued = false;
        std::int64_t previous = 0, next = 0;
    };

    void Queue(std::int64_t i);
    void Dequeue(std::int64_t i);

    bool fClosed = false;
    const AreaFunction& fWeight;
    std::vector<Entry> fEntries;
    Weights fWeights;
};

}  // namespace Generalization
