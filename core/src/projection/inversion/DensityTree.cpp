#include "projection/inversion/DensityTree.h"

#include <algorithm>
#include <array>
#include <cmath>

DensityTree::DensityTree(const std::vector<OrderedPair>& samples) : fSamples(samples), fOrder(samples.size()) {
    for (std::uint64_t i = 0; i < fOrder.size(); ++i) fOrder[i] = i;
    fRoot.first = 0;
    fRoot.end = fOrder.size();
    // The bounding box of every plane point (a NaN coordinate is passed over).
    for (const OrderedPair& s : fSamples) {
        if (s.plane.x < fRoot.left) fRoot.left = s.plane.x;
        if (s.plane.x > fRoot.right) fRoot.right = s.plane.x;
        if (s.plane.y < fRoot.bottom) fRoot.bottom = s.plane.y;
        if (s.plane.y > fRoot.top) fRoot.top = s.plane.y;
    }
    Split(fRoot);
    fPlanes.reserve(fOrder.size());
    for (const std::uint64_t index : fOrder) fPlanes.push_back(fSamples[index].plane);
}

DensityTree::~DensityTree() = default;

void DensityTree::Split(Node& node) {
    ++fCurrentDepth;
    fMaximumDepth = std::max(fMaximumDepth, fCurrentDepth);
    const std::uint64_t count = node.end - node.first;
    if (count > fLeafCapacity) {
        double sx = 0, sxx = 0, sy = 0, syy = 0;
        for (std::uint64_t i = node.first; i < node.end; ++i) {
            const Vector2& p = fSamples[fOrder[i]].plane;
            sx += p.x;
            sxx += p.x * p.x;
            sy += p.y;
            syy += p.y * p.y;
        }
        const double m = static_cast<double>(count);
        const bool acrossX = m * sxx - sx * sx > m * syy - sy * sy;  // y on ties and NaN
        const auto coordinate = [&](std::uint64_t index) { return acrossX ? fSamples[index].plane.x : fSamples[index].plane.y; };
        // Sorted by the coordinate; the index breaks ties, so the order never depends on the sort.
        std::sort(fOrder.begin() + node.first, fOrder.begin() + node.end, [&](std::uint64_t a, std::uint64_t b) {
            const double ca = coordinate(a), cb = coordinate(b);
            return ca < cb || (ca == cb && a < b);
        });
        const std::uint64_t middle = (node.first + node.end) / 2;
        const double split = (coordinate(fOrder[middle]) + coordinate(fOrder[(node.first + node.end - 1) / 2])) / 2;

        node.leftChild = std::make_unique<Node>();
        node.rightChild = std::make_unique<Node>();
        Node& low = *node.leftChild;
        Node& high = *node.rightChild;
        low.first = node.first, low.end = middle;
        high.first = middle, high.end = node.end;
        low.left = high.left = node.left;
        low.right = high.right = node.right;
        low.top = high.top = node.top;
        low.bottom = high.bottom = node.bottom;
        if (acrossX) low.right = high.left = split;
        else low.top = high.bottom = split;
        Split(low);
        Split(high);
    }
    --fCurrentDepth;
}

// Written without branches on the point's position: a search meets boxes on every side of its
// target, and mispredicted branches would cost more than the arithmetic.
inline double DensityTree::BoxDistance(const Node& node, const Vector2& p) noexcept {
    const bool withinX = p.x >= node.left && p.x <= node.right;
    const bool withinY = p.y >= node.bottom && p.y <= node.top;
    const auto square = [](double v) { return v * v; };
    const double dy = std::min(square(p.y - node.top), square(p.y - node.bottom));
    const double dx = std::min(square(p.x - node.left), square(p.x - node.right));
    // 0 inside; the distance across the one side (or two) that the point lies beyond.
    return (withinX ? 0.0 : dx) + (withinY ? 0.0 : dy);
}

void DensityTree::Search(const Node& root, const Vector2& target, const StartSearchState& state, double& bestDistance,
                         std::uint64_t& bestIndex) const {
    // Depth first, the nearer child first (the right one on ties), each child only while its box
    // lies nearer than the best sample so far. The farther children wait on a stack with their
    // distances, which are compared when their turn comes. Each level leaves at most one, and
    // as every split halves its range, no tree over 2^64 samples is 64 levels deep.
    struct Pending {
        const Node* node;
        double distance;
    };
    std::array<Pending, 64> pending;
    std::size_t count = 0;
    const Node* node = &root;
    for (;;) {
        while (node->leftChild) {
            const double dl = BoxDistance(*node->leftChild, target);
            const double dr = BoxDistance(*node->rightChild, target);
            // Chosen by selection rather than by a branch, which would go either way at random.
            const bool leftFirst = dl < dr;
            pending[count++] = {leftFirst ? node->rightChild.get() : node->leftChild.get(), leftFirst ? dr : dl};
            const double nearer = leftFirst ? dl : dr;
            if (!(bestDistance > nearer)) {
                node = nullptr;
                break;
            }
            node = leftFirst ? node->leftChild.get() : node->rightChild.get();
        }
        if (node) {
            for (std::uint64_t i = node->first; i < node->end; ++i) {
                const Vector2& p = fPlanes[i];
                const double d = (p.y - target.y) * (p.y - target.y) + (p.x - target.x) * (p.x - target.x);
                // A tried sample is passed over; only one that would win needs the look-up.
                if (d < bestDistance && std::find(state.tried.begin(), state.tried.end(), fOrder[i]) == state.tried.end()) {
                    bestDistance = d;
                    bestIndex = fOrder[i];
                }
            }
        }
        do {
            if (count == 0) return;
            --count;
        } while (!(bestDistance > pending[count].distance));
        node = pending[count].node;
    }
}

Spherical DensityTree::FindStartOutward(const Vector2& target, StartSearchState& state) const {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) return {kNaN, kNaN, 0};
    state.ForgetOtherTarget(target);
    // Compared as cross products, |p - t|^2 |q + t|^2 < |q - t|^2 |p + t|^2, to divide nowhere.
    double bestNear = std::numeric_limits<double>::infinity(), bestFar = 1;
    std::uint64_t bestIndex = 0;
    for (std::uint64_t i = 0; i < fPlanes.size(); ++i) {
        const Vector2& p = fPlanes[i];
        const double near = (p - target).LengthSquared(), far = (p + target).LengthSquared();
        if (near * bestFar < bestNear * far && std::find(state.tried.begin(), state.tried.end(), fOrder[i]) == state.tried.end()) {
            bestNear = near;
            bestFar = far;
            bestIndex = fOrder[i];
        }
    }
    return Choose(bestIndex, target, state);
}

Spherical DensityTree::FindStart(const Vector2& target, StartSearchState& state) const {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) return {kNaN, kNaN, 0};
    state.ForgetOtherTarget(target);
    double bestDistance = std::numeric_limits<double>::infinity();
    std::uint64_t bestIndex = 0;
    Search(fRoot, target, state, bestDistance, bestIndex);
    return Choose(bestIndex, target, state);
}

Spherical DensityTree::Choose(std::uint64_t index, const Vector2& target, StartSearchState& state) const {
    state.lastChosen = index;
    state.hasLastTarget = true;
    state.lastTarget = target;
    // With every sample tried the search finds none and sample 0 stands; a tree without samples
    // has no sample 0, and answers a point that no inverter accepts.
    if (fSamples.empty()) return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0};
    const Spherical& s = fSamples[index].sphere;
    return {s.latitude, s.longitude, s.height};
}
