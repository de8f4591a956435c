#include "projections/experimental/PartialsField.h"

#include "numerics/methods/NumericalMethods.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/derivatives/NewtonPolynomial.h"
#include "projections/experimental/Conifer.h"
#include "projections/experimental/GradientAngle.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Experimental {

namespace {


// The derivative at xs[0] of the quintic through six samples.
double FieldQuinticSlope(const double* xs, const double* ys) { return NewtonPolynomial::FirstDerivative<6>(xs, ys); }

}  // namespace

TargetPartials ModifiedPartials(IProjectionAnalyzer& analyzer, const Spherical& point, const ContinuousMap& map) {
    const IProjectionAnalyzer::FirstOrder base = analyzer.Partials(point);
    const bool pole = point.latitude == lum::kHalfPi;
    const double k = pole ? EisenlohrConifer::kPoleScale : analyzer.TissotAB(point).a;
    const double d = map.Value(k);
    const double e = pole ? lum::kHalfPi : GradientAngle(analyzer, point);
    const double mu = lum::Atan2(base.phi.y, base.phi.x).ToScalar();
    double se, ce;
    lum::SinCos(e, se, ce);
    const double alpha = lum::Atan2(se / d, d * ce).ToScalar();
    const double beta = lum::Atan2(-ce / d, d * se).ToScalar();
    const double d2 = d * d, id2 = 1 / d2, c2 = ce * ce - se * se;
    const double t = lum::Sqrt((c2 * (d2 - id2) + d2 + id2) / 2);
    const double u = lum::Sqrt(((d2 + id2) - c2 * (d2 - id2)) / 2);
    const double w = analyzer.CosLatitude(point);
    double sa, ca, sb, cb;
    lum::SinCos(mu - e + alpha, sa, ca);
    lum::SinCos(mu - e + beta, sb, cb);
    return {t * ca, u * w * cb, t * sa, u * w * sb};
}

PartialsField::PartialsField(IProjectionAnalyzer& analyzer, const ContinuousMap& map, std::uint32_t steps)
    : fSteps(steps), fStep(Grid::kSpan / steps) {
    const std::uint32_t N = steps;
    fRows.reserve(N + 1);
    for (std::uint32_t i = 0; i <= N; ++i) {
        const double c = lum::Cos(i * fStep);
        fRows.push_back({1, c, 1, 1 / c});
    }
    fCells.reserve(static_cast<std::size_t>(N + 1) * (2 * N + 1));
    for (std::uint32_t i = 0; i <= N; ++i) {
        for (std::uint32_t j = 0; j <= 2 * N; ++j) {
            const Spherical p(i * fStep, j * fStep, 0);
            double t = GradientAngle(analyzer, p);
            if (t != t) t = 0;
            double st, ct;
            lum::SinCos(t, st, ct);
            const TargetPartials m = ModifiedPartials(analyzer, p, map);
            fCells.push_back({m.xPhi, m.yPhi, m.xLambda, m.yLambda, (ct - st) / (st + ct),
                              lum::Sqrt(m.xPhi * m.xPhi + m.yPhi * m.yPhi) * fRows[i].inverseMeridian});
        }
    }
}

std::size_t PartialsField::CellIndex(std::int64_t i, std::int64_t j) const {
    if (i < 0 || i > static_cast<std::int64_t>(fSteps)) throw Error(Error::kRowIndex);
    if (j < 0 || j > 2 * static_cast<std::int64_t>(fSteps)) throw Error(Error::kColumnIndex);
    return static_cast<std::size_t>(j + (2 * static_cast<std::int64_t>(fSteps) + 1) * i);
}

PartialsField::Mixed PartialsField::MixedDerivatives(std::int64_t i, std::int64_t j) const {
    const std::int64_t N = fSteps;
    double xs[6], a[6], b[6];
    Mixed result{};
    // Along the row: columns E - 6 .. E - 1, column j first.
    const std::int64_t E = std::min<std::int64_t>(std::max<std::int64_t>(j + 3, 6), 2 * N + 1);
    const auto fill = [&](std::int64_t self, std::int64_t end, auto&& value) {
        int n = 1;
        xs[0] = self * fStep;
        value(self, a[0], b[0]);
        for (std::int64_t k = end - 6; k < end; ++k) {
            if (k == self) continue;
            if (n == 6) throw Error(self == i ? Error::kRowIndex : Error::kColumnIndex);
            xs[n] = k * fStep;
            value(k, a[n], b[n]);
            ++n;
        }
    };
    fill(j, E, [&](std::int64_t k, double& x, double& y) {
        const Cell& c = fCells[CellIndex(i, k)];
        x = c.xPhi;
        y = c.yPhi;
    });
    result.xPhiByLambda = FieldQuinticSlope(xs, a);
    result.yPhiByLambda = FieldQuinticSlope(xs, b);
    // Along the column: rows E' - 6 .. E' - 1, row i first.
    const std::int64_t F = std::min<std::int64_t>(std::max<std::int64_t>(i + 3, 6), N + 1);
    fill(i, F, [&](std::int64_t k, double& x, double& y) {
        const Cell& c = fCells[CellIndex(k, j)];
        x = c.xLambda;
        y = c.yLambda;
    });
    result.xLambdaByPhi = FieldQuinticSlope(xs, a);
    result.yLambdaByPhi = FieldQuinticSlope(xs, b);
    return result;
}

Orienter::Orienter(PartialsField& field, std::int64_t i, std::int64_t j)
    : fField(field), fRow(i), fColumn(j), fCell(field.At(i, j)) {
    fTheta0 = lum::Atan2(fCell.yPhi, fCell.xPhi).ToScalar();
    fXPhi = fCell.xPhi;
    fYPhi = fCell.yPhi;
    fXLambda = fCell.xLambda;
    fYLambda = fCell.yLambda;
}

void Orienter::Apply(double x) const {
    double s, c;
    lum::SinCos(x - fTheta0, s, c);
    fCell.xPhi = c * fXPhi - s * fYPhi;
    fCell.yPhi = s * fXPhi + c * fYPhi;
    fCell.xLambda = c * fXLambda - s * fYLambda;
    fCell.yLambda = s * fXLambda + c * fYLambda;
}

double Orienter::Evaluate(double x) const {
    Apply(x);
    const PartialsField::Mixed m = fField.MixedDerivatives(fRow, fColumn);
    const double a = m.yPhiByLambda - m.yLambdaByPhi, b = m.xPhiByLambda - m.xLambdaByPhi;
    return a * a + b * b;
}

RelaxationResult RelaxPartialsField(PartialsField& field) {
    std::vector<PartialsField::Cell> next(field.CellCount());
    RelaxationResult result{};
    double sum = 0, squares = 0;
    std::uint64_t n = 0;
    const std::int64_t N = field.Steps();
    for (std::int64_t i = 0; i <= N; ++i) {
        for (std::int64_t j = 0; j <= 2 * N; ++j) {
            const PartialsField::Mixed m = field.MixedDerivatives(i, j);
            PartialsField::Cell& cell = field.At(i, j);
            const PartialsField::Cell saved = cell;
            const Orienter orienter(field, i, j);
            const double e0 = orienter.ReferenceAngle();
            try {
                const double best = NumericalMethods::Minimize(e0 - 0.5, e0, e0 + 0.5, 1e-12, orienter).first;
                if (best == e0 - 0.5 || best == e0 + 0.5) std::cerr << "Didn\xE2\x80\x99t actually find minimum.\n";
                orienter.Apply((best + e0) / 2);
                next[field.CellIndex(i, j)] = cell;
            } catch (...) {
                // The pass ends with the field as it was.
                cell = saved;
                throw;
            }
            cell = saved;
            const PartialsField::Row& row = field.RowAt(i);
            const double ratio = row.parallel * row.meridian / (cell.yPhi * cell.xLambda - cell.yLambda * cell.xPhi);
            if (ratio == 0) std::cerr << "Area failure\n";
            const double w = std::sqrt((m.xPhiByLambda - m.xLambdaByPhi) * (m.xPhiByLambda - m.xLambdaByPhi) +
                                       (m.yPhiByLambda - m.yLambdaByPhi) * (m.yPhiByLambda - m.yLambdaByPhi));
            if (!std::isfinite(ratio) || ratio == 0 || w != w) {
                ++result.counts[18];
                continue;
            }
            sum += ratio;
            squares += ratio * ratio;
            ++n;
            const double L = w == 0 ? 0 : std::log(w);
            ++result.counts[static_cast<std::size_t>(std::clamp(L / std::log(10.0) + 4, 0.0, 18.0))];
        }
    }
    result.mean = sum / n;
    result.deviation = n < 2 ? 0 : std::sqrt(std::fmax(0, n * squares - sum * sum) / (static_cast<double>(n) * (n - 1)));
    field.SwapCells(next);
    std::cerr << "Buckets: " << result.counts[0];
    for (std::size_t k = 1; k < result.counts.size(); ++k) std::cerr << ", " << result.counts[k];
    std::cerr << "\n";
    return result;
}

}  // namespace Experimental
