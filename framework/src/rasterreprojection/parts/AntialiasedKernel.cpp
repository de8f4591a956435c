#include "rasterreprojection/parts/AntialiasedKernel.h"

namespace Reprojection {

void Weights(const double* d2, double* weights, std::size_t n, double inverseRadiusSquared) noexcept {
    // Stretch by stretch: the distances inside the radius are gathered and weighed two side by
    // side (WeighPair), each with Weight's arithmetic in its order.
    constexpr std::size_t kMost = 16;
    alignas(16) double x[kMost + 1], w[kMost + 1];
    std::size_t at[kMost + 1];
    for (std::size_t start = 0; start < n; start += kMost) {
        const std::size_t end = std::min(n, start + kMost);
        std::size_t inside = 0;
        for (std::size_t e = start; e < end; ++e) {
            const double v = std::max(0.0, d2[e] * inverseRadiusSquared);
            weights[e] = 0;
            x[inside] = v;
            at[inside] = e;
            inside += v < 1;
        }
        x[inside] = 0;  // an odd count's partner
        for (std::size_t m = 0; m < inside; m += 2) {
            if (Antialiased::WeighPair(_mm_load_pd(x + m), w + m)) [[unlikely]] {
                for (std::size_t e = m; e < std::min(inside, m + 2); ++e) w[e] = Weight(d2[at[e]], inverseRadiusSquared);
            }
        }
        for (std::size_t m = 0; m < inside; ++m) weights[at[m]] = w[m];
    }
}

void KernelWeights(double offsetX, double offsetY, double inverseRadiusSquared, double kernel[9]) noexcept {
    double d2[9], w[9];
    std::uint8_t places[9];
    const std::size_t n = Antialiased::KernelSquares(offsetX, offsetY, inverseRadiusSquared, d2, places);
    Weights(d2, w, n, inverseRadiusSquared);
    std::fill(kernel, kernel + 9, 0.0);
    for (std::size_t m = 0; m < n; ++m) kernel[places[m]] = w[m];
}

double Weight(double d2, double inverseRadiusSquared) noexcept {
    const double x = std::max(0.0, d2 * inverseRadiusSquared);
    if (!(x < 1)) return 0;
    const double rho = std::sqrt(x);
    const auto k = static_cast<std::size_t>(40 * rho);
    // The quadratic through the profile's points k, k + 1 and k + 2, as the general table
    // interpolation takes it (the line through the last two when rho falls on the last point,
    // 0 outside them), without its search: a weight is wanted nine times a destination pixel.
    const double* xs = Antialiased::kProfileX.data() + k;
    const double* ys = Antialiased::kProfile.data() + k;
    if (rho < xs[0] || rho > xs[2]) return 0;
    return rho < xs[2] ? Antialiased::Neville<3>(xs, ys, rho) : Antialiased::Neville<2>(xs + 1, ys + 1, rho);
}

}  // namespace Reprojection
