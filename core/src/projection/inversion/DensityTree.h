#pragma once
// The start points of numeric inversion: a two-dimensional tree over the plane points of a set of
// samples (spherical points with their forward images) that finds the sample nearest to a plane
// point, leaving out the samples that have already failed for that point. The tree refers to the
// samples without copying them; whoever made it (the projection's shared state) keeps them alive
// and unchanged for the tree's life. Built completely by the constructor and read-only after, so
// any number of threads may search it at once, each with its own StartSearchState.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/inversion/OrderedPair.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// What one searcher (a numeric inverter) keeps between searches.
struct StartSearchState {
    // Sample indices FindStart must not return; emptied whenever the target changes.
    std::vector<std::uint64_t> tried;
    // The index FindStart chose last; the inverter adds it to `tried` when its attempt fails.
    std::uint64_t lastChosen = 0;
    bool hasLastTarget = false;
    Vector2 lastTarget;

    // A search for a new target may return any sample again.
    void ForgetOtherTarget(const Vector2& target) {
        if (hasLastTarget && (target.x != lastTarget.x || target.y != lastTarget.y)) {
            tried.clear();
            hasLastTarget = false;
        }
    }
};

class DensityTree {
public:
    // Builds the whole tree over `samples`, which must outlive it unchanged. Nodes with more than
    // eight samples are split at the median of the coordinate of larger spread (y on ties).
    explicit DensityTree(const std::vector<OrderedPair>& samples);
    ~DensityTree();
    DensityTree(const DensityTree&) = delete;
    DensityTree& operator=(const DensityTree&) = delete;

    // The spherical point (latitude, longitude, height) of the sample whose plane point lies
    // nearest to `target`, among those not in the state's tried list; the first of equally near
    // samples of a leaf wins. The tried list is emptied first when the target differs from the
    // state's last one; the choice and the target are recorded in the state. A NaN or infinite
    // target gives (NaN, NaN, 0) and leaves the state alone. With every sample tried the answer
    // is sample 0; a tree without samples answers (NaN, NaN, 0).
    Spherical FindStart(const Vector2& target, StartSearchState& state) const;

    // The same for a target far beyond the samples' images, where the map runs out to infinity:
    // the sample nearest relative to the lengths, |p - t|^2 / |p + t|^2 (the measure the
    // inverters converge in), which unlike the plane distance prefers a sample far out in the
    // target's direction to one that is merely less far from it. Scans every sample.
    Spherical FindStartOutward(const Vector2& target, StartSearchState& state) const;
    // The plane point of the sample FindStart or FindStartOutward chose last for `state`; NaN
    // without samples.
    Vector2 GetChosenPlane(const StartSearchState& state) const noexcept {
        return state.lastChosen < fSamples.size() ? fSamples[state.lastChosen].plane : Vector2::NaN();
    }

    std::uint64_t GetSampleCount() const noexcept { return fOrder.size(); }
    // The deepest level reached while building (the root is level 1).
    std::uint64_t GetMaximumDepth() const noexcept { return fMaximumDepth; }

private:
    struct Node {
        std::uint64_t first = 0, end = 0;  // the node's range of fOrder
        double left = std::numeric_limits<double>::infinity(), top = -std::numeric_limits<double>::infinity();
        double right = -std::numeric_limits<double>::infinity(), bottom = std::numeric_limits<double>::infinity();
        std::unique_ptr<Node> leftChild, rightChild;  // both or neither
    };

    void Split(Node& node);
    void Search(const Node& node, const Vector2& target, const StartSearchState& state, double& bestDistance,
                std::uint64_t& bestIndex) const;
    static double BoxDistance(const Node& node, const Vector2& p) noexcept;
    // Records sample `index` as the choice for `target` and answers its sphere point.
    Spherical Choose(std::uint64_t index, const Vector2& target, StartSearchState& state) const;

    const std::vector<OrderedPair>& fSamples;
    std::vector<std::uint64_t> fOrder;
    // The samples' plane points in the order of fOrder, so that a leaf's points lie side by side
    // in memory rather than scattered over the samples.
    std::vector<Vector2> fPlanes;
    Node fRoot;
    std::uint64_t fLeafCapacity = 8;
    std::uint64_t fMaximumDepth = 0;
    std::uint64_t fCurrentDepth = 0;
};
