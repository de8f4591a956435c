#pragma once
// The numerical core of the test projection: at every node of a latitude-longitude grid the
// partial derivatives of an equal-area target map derived from a conformal base map
// (ModifiedPartials), and relaxation passes that turn each node's local map towards integrability
// (its cross derivatives agreeing).
//
// Grid: rows i = 0 .. N at latitude i h, columns j = 0 .. 2N at longitude j h, h = Phi / N (Phi
// just short of pi/2, Grid). N is 1024 in the test projection's own use, fewer in tests. A cell
// keeps its row by index, so a cell takes 48 bytes: the full grid's 2,100,225 cells take 101 MB,
// and a relaxation pass holds a second array of them (202 MB at the peak).

#include "numerics/methods/ScalarFunction.h"
#include "projections/experimental/GridIntegration.h"
#include "runtime/exceptions/CodedError.h"

#include <array>
#include <cstdint>
#include <vector>

class IProjectionAnalyzer;
struct Spherical;

namespace Experimental {

// The target map's partial derivatives at a point.
struct TargetPartials {
    double xPhi, xLambda, yPhi, yLambda;
};

// The local map that stretches by d = map(k) and shrinks by 1 / d along the directions the base
// map's gradient angle e sets (k the base map's largest scale factor; at the pole exactly k = 3 +
// 2 sqrt 2 and e = pi/2), turned to follow the base map's meridian: its determinant is -cos phi
// (area-true, the base map's handedness). ContinuousMap's error when the map cannot answer.
TargetPartials ModifiedPartials(IProjectionAnalyzer& analyzer, const Spherical& point, const ContinuousMap& map);

class PartialsField {
public:
    struct Row {
        double meridian, parallel, inverseMeridian, inverseParallel;  // 1, cos phi, 1, 1 / cos phi
    };
    struct Cell {
        double xPhi, yPhi, xLambda, yLambda;
        double balance;         // (cos t - sin t) / (cos t + sin t), t the base map's gradient angle (0 where NaN)
        double meridianLength;  // |(x_phi, y_phi)| times the row's third value
    };
    // The four mixed derivatives at a node.
    struct Mixed {
        double xPhiByLambda, xLambdaByPhi, yPhiByLambda, yLambdaByPhi;
    };

    class Error : public lum::CodedError<Error> {
    public:
        enum : std::int32_t { kRowIndex = 0, kColumnIndex = 1 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kRowIndex, "PartialsField: Row index error"},
            {kColumnIndex, "PartialsField: Column index error"},
        };
        static constexpr const char* kUnknownText = "PartialsField: unknown error";
    };

    // Builds every node from the analyzer (borrowed, one thread) and the stretch map; `steps` is N.
    PartialsField(IProjectionAnalyzer& analyzer, const ContinuousMap& map, std::uint32_t steps = Grid::kSteps);

    // j + (2N + 1) i; error 0 for a row outside 0 .. N (checked first), 1 for a column outside 0 .. 2N.
    std::size_t CellIndex(std::int64_t i, std::int64_t j) const;
    // The derivatives of the quintics through six nodes along the row (x_phi, y_phi by lambda) and
    // along the column (x_lambda, y_lambda by phi): from three before to two after the node, the
    // six end nodes near an edge.
    Mixed MixedDerivatives(std::int64_t i, std::int64_t j) const;

    Cell& At(std::int64_t i, std::int64_t j) { return fCells[CellIndex(i, j)]; }
    const Cell& At(std::int64_t i, std::int64_t j) const { return fCells[CellIndex(i, j)]; }
    const Row& RowAt(std::int64_t i) const { return fRows[static_cast<std::size_t>(i)]; }
    std::uint32_t Steps() const noexcept { return fSteps; }
    double Step() const noexcept { return fStep; }
    std::size_t CellCount() const noexcept { return fCells.size(); }
    // Replaces the cells (a relaxation pass's result, of the same size).
    void SwapCells(std::vector<Cell>& cells) noexcept { fCells.swap(cells); }

private:
    std::vector<Cell> fCells;
    std::vector<Row> fRows;
    std::uint32_t fSteps;
    double fStep;
};

// One node's orientation: Apply(x) turns both columns of the node's saved partials so that the
// latitude column points at angle x (the determinant is kept); Evaluate(x) applies x and answers
// the squared integrability defect (C - D)^2 + (A - B)^2 there.
class Orienter final : public ScalarFunction {
public:
    Orienter(PartialsField& field, std::int64_t i, std::int64_t j);
    double Evaluate(double x) const override;
    void Apply(double x) const;
    double ReferenceAngle() const noexcept { return fTheta0; }

private:
    PartialsField& fField;
    std::int64_t fRow, fColumn;
    PartialsField::Cell& fCell;
    double fTheta0;
    double fXPhi, fYPhi, fXLambda, fYLambda;
};

struct RelaxationResult {
    double mean;                           // of the area ratios m counted
    double deviation;                      // their sample standard deviation (0 for fewer than two)
    std::array<std::uint64_t, 19> counts;  // defects by decade from 1e-4 (counter 4 holds 0 too);
                                           // counter 18 also the nodes without a ratio or defect
};

// One pass: every node judged against the unchanged field is turned half way to the orientation
// that minimises its defect; the turned nodes replace the field's together at the end. Writes
// "Buckets: " and the 19 counts to standard error (and a line for a minimum at the bracket's end
// or a zero area ratio). An index or map error ends the pass with the field unchanged; so does the
// thread's cancellation.
RelaxationResult RelaxPartialsField(PartialsField& field);

}  // namespace Experimental
