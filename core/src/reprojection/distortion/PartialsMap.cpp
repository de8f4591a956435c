#include "reprojection/distortion/PartialsMap.h"

#include "evaluation/full/IFullProjection.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "projection/derivatives/NewtonPolynomial.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/WaitForEvent.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

bool MapPair::IsValid() const noexcept {
    return latitude >= -lum::kHalfPi && latitude <= lum::kHalfPi && longitude >= -lum::kPi && longitude <= lum::kPi;
}

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using Array = TiledArray<MapPair>;

// Parts of the partials stage: rows a task.
constexpr std::uint32_t kPartialsRows = 40;
// The longest window of a Newton polynomial.
constexpr int kWindow = 5;
static_assert(kWindow == 5, "NewtonDerivative takes up to five samples");
// The largest error of the polynomial partials, relative to the gradient they give and
// magnified as the distortion measures magnify it, that is used; beyond it the analyzer's
// partials are taken. The measures then lie within about 3e-7 of the exact ones (relative).
constexpr double kTolerance = 2e-7;
// How far from a pole the partials of a point at it are taken (radians): the latitude's
// rounding changes the parallel's radius there by a relative 2e-8.
constexpr double kOffPole = 1e-8;

// The per-worker resources and the count of free ones. A task holds an entry from Acquire to
// Release; the semaphore counts the entries in the vector.
class ContextPool {
public:
    struct Entry {
        IRangeMap::SharedContext context;
        std::shared_ptr<PartialsCallback> callback;
    };

    void Add(Entry entry) {
        {
            const std::lock_guard<platform::CriticalSection> lock(fLock);
            fEntries.push_back(std::move(entry));
        }
        fSemaphore.Release();
    }

    // Waits for a free entry; the wait wakes on a release and looks at the cancel flag every
    // 10 ms, throwing cancel_exception when it is set.
    Entry Acquire() {
        Thread::WaitForEvent(fSemaphore);
        const std::lock_guard<platform::CriticalSection> lock(fLock);
        Entry entry = std::move(fEntries.back());
        fEntries.pop_back();
        ++fInUse;
        return entry;
    }

    void Release(Entry entry) noexcept {
        {
            const std::lock_guard<platform::CriticalSection> lock(fLock);
            fEntries.push_back(std::move(entry));
            --fInUse;
        }
        fSemaphore.Release();
    }

private:
    platform::CriticalSection fLock;
    std::vector<Entry> fEntries;
    std::uint32_t fInUse = 0;
    platform::Semaphore fSemaphore{0, 0x7fffffff};
};

// An entry taken for a task's run with its projection's range test on; both given back however
// the run ends.
class HeldEntry {
public:
    explicit HeldEntry(ContextPool& pool) : fPool(pool), fEntry(pool.Acquire()) {
        fProjection = fEntry.context->BoundedProjection();
        fPrevious = fProjection->EnableRangeTest(true);
    }
    ~HeldEntry() {
        fProjection->EnableRangeTest(fPrevious);
        fProjection.reset();
        fPool.Release(std::move(fEntry));
    }
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;

    IRangeMap::Context& Context() const noexcept { return *fEntry.context; }
    IFullProjection& Projection() const noexcept { return *fProjection; }
    PartialsCallback& Callback() const noexcept { return *fEntry.callback; }

private:
    ContextPool& fPool;
    ContextPool::Entry fEntry;
    std::shared_ptr<IFullProjection> fProjection;
    bool fPrevious = false;
};

// The grid's placement on the map plane, read once from the range map.
struct Grid {
    double x0, dx, y0, dy;
    std::uint32_t width, height;
};

// One grid row back to the sphere.
class InvertParts final : public task_base {
public:
    InvertParts(std::uint32_t rowsLeft, const Grid& grid, Array& array, const IRangeMap::Class& rangeMap, ContextPool& pool)
        : fRowsLeft(rowsLeft), fGrid(grid), fArray(array), fRangeMap(rangeMap), fPool(pool) {}

protected:
    void run() override {
        CheckCancelled();
        const HeldEntry held(fPool);
        const std::uint32_t row = fRowsLeft - 1;
        const double y = fGrid.y0 + (fGrid.height - fRowsLeft) * fGrid.dy;
        Array::RowCursor cursor(fArray, 0, row);
        for (std::uint32_t column = 0; column < fGrid.width; ++column, ++cursor) {
            const double x = fGrid.x0 + column * fGrid.dx;
            Spherical s(kNaN, kNaN, 0);
            fRangeMap.PointToSpherical(held.Context(), Vector2(x, y), &s);
            *cursor = MapPair{x, y, s.latitude, s.longitude};
            CheckCancelled();
        }
    }

private:
    std::uint32_t fRowsLeft;
    Grid fGrid;
    Array& fArray;
    const IRangeMap::Class& fRangeMap;
    ContextPool& fPool;
};

// Up to 40 rows of partials, placed pixel by pixel.
class ComputePartialsParts final : public task_base {
public:
    ComputePartialsParts(std::uint32_t rowCount, std::uint32_t rowsLeft, const GraphicsMatrix& matrix,
                         double pixelsPerDegree, const Grid& grid, const IRangeMap::Class& rangeMap, const Array& array,
                         ContextPool& pool)
        : fRowCount(rowCount), fRowsLeft(rowsLeft), fMatrix(matrix), fPixelsPerDegree(pixelsPerDegree), fGrid(grid),
          fRangeMap(rangeMap), fArray(array), fPool(pool) {}

protected:
    void run() override {
        CheckCancelled();
        const HeldEntry held(fPool);
        for (std::uint32_t k = 0; k < fRowCount; ++k) {
            const std::uint32_t row = fRowsLeft - 1 - k;
            for (std::uint32_t column = 0; column < fGrid.width; ++column) {
                PlaceCell(held, column, row);
                CheckCancelled();
            }
        }
    }

private:
    bool Valid(std::uint32_t column, std::uint32_t row) const noexcept { return fArray.At(column, row)->IsValid(); }

    void PlaceCell(const HeldEntry& held, std::uint32_t column, std::uint32_t row) const {
        const MapPair cell = fArray.Get(column, row);
        Spherical p(cell.latitude, cell.longitude, 0);
        const double coverage = fRangeMap.Coverage(Vector2(cell.x, cell.y));
        Matrix22 jacobian(kNaN, kNaN, kNaN, kNaN);
        bool inverse = true;
        std::uint32_t pc = column, pr = row;
        bool found = cell.IsValid();
        if (!found) {
            const std::uint32_t w = fGrid.width, h = fGrid.height;
            if (column + 1 < w && Valid(column + 1, row)) {
                pc = column + 1;
                found = true;
            } else if (column > 0 && Valid(column - 1, row)) {
                pc = column - 1;
                found = true;
            } else if (row > 0 && Valid(column, row - 1)) {
                pr = row - 1;
                found = true;
            } else if (row + 1 < h && Valid(column, row + 1)) {
                pr = row + 1;
                found = true;
            }
            if (found) {
                const MapPair& n = *fArray.At(pc, pr);
                p = Spherical(n.latitude, n.longitude, 0);
            }
        }
        if (found) jacobian = CellPartials(held, pc, pr, p, inverse);
        held.Callback().Place(coverage, column, row, jacobian, p, Vector2(cell.x, cell.y), Spherical(kNaN, kNaN, 0),
                              inverse);
    }

    // The partials at cell (pc, pr), whose point p is valid; p becomes the point they are taken
    // at.
    Matrix22 CellPartials(const HeldEntry& held, std::uint32_t pc, std::uint32_t pr, Spherical& p,
                          bool& inverse) const {
        // Near a pole the inverse grid is too coarse a sample. At the pole itself the parallel's
        // radius and the longitude's partials both vanish and their ratio, the parallel scale,
        // is lost to rounding: the partials are taken a hair off the pole, where they are the
        // pole's to far below the scales' tolerance wherever the map is smooth there.
        const double fromPole = lum::kHalfPi - std::fabs(p.latitude);
        if (fPixelsPerDegree * lum::kDegreesPerRadian * fromPole < 3) {
            if (fromPole < kOffPole) p.latitude = std::copysign(lum::kHalfPi - kOffPole, p.latitude);
            return AnalyzerPartials(held, p, inverse);
        }
        Estimate phiX, lambdaX, phiY, lambdaY;
        Derivatives(pc, fGrid.width, [&](std::uint32_t i) { return *fArray.At(i, pr); }, phiX, lambdaX, true);
        Derivatives(pr, fGrid.height, [&](std::uint32_t i) { return *fArray.At(pc, i); }, phiY, lambdaY, false);
        if (!Trusted(phiX, phiY, lambdaX, lambdaY)) return AnalyzerPartials(held, p, inverse);
        inverse = true;
        return Matrix22(lambdaX.value, lambdaY.value, phiX.value, phiY.value);
    }

    // The analyzer's exact forward partials at p, plane units per radian, into map-plane units
    // by the matrix's linear part.
    Matrix22 AnalyzerPartials(const HeldEntry& held, const Spherical& p, bool& inverse) const {
        const IProjectionAnalyzer::FirstOrder f = held.Projection().GetAnalyzer()->Partials(p);
        const double a = fMatrix[0].x, b = fMatrix[0].y, c = fMatrix[1].x, d = fMatrix[1].y;
        const double xPhi = a * f.phi.x + c * f.phi.y, yPhi = b * f.phi.x + d * f.phi.y;
        const double xLambda = a * f.lambda.x + c * f.lambda.y, yLambda = b * f.lambda.x + d * f.lambda.y;
        inverse = false;
        return Matrix22(xLambda, xPhi, yLambda, yPhi);
    }

    // A derivative and a bound on its error.
    struct Estimate {
        double value;
        double error;
    };

    // Whether the polynomial gradients of latitude and longitude are close enough to the
    // inverse's for every distortion measure to keep its tolerance. The forward partials are
    // their inverse matrix, which magnifies a gradient's error relative to its length by up to
    // 1 / sin theta, theta the angle between the two gradients (at which meridian and parallel
    // cross): each error must stay below kTolerance sin theta of its gradient's length, that is
    // error |other gradient| < kTolerance |det|. A NaN error fails, and so does a singular pair.
    static bool Trusted(const Estimate& phiX, const Estimate& phiY, const Estimate& lambdaX,
                        const Estimate& lambdaY) noexcept {
        const double det = lambdaX.value * phiY.value - lambdaY.value * phiX.value;
        const double bound = kTolerance * kTolerance * det * det;
        const double phiError = phiX.error + phiY.error, lambdaError = lambdaX.error + lambdaY.error;
        return phiError * phiError * (lambdaX.value * lambdaX.value + lambdaY.value * lambdaY.value) < bound &&
               lambdaError * lambdaError * (phiX.value * phiX.value + phiY.value * phiY.value) < bound;
    }

    // p'(t[0]) of the polynomial through the first N samples, with its error estimated from the
    // `extra` samples after them (none, one or two): the term each would add to the polynomial,
    // the larger of them. That term's size is the error of p' to first order; taken on either
    // side of the window it does not vanish where a derivative of the inverse happens to cross
    // zero at one end. With no extra sample the polynomial's own last term stands in (larger: it
    // is the error of the polynomial one sample shorter), and a window of two cells has none.
    // One cell gives derivative 0 and no estimate. A NaN or infinite error is NaN.
    template <int N>
    static Estimate NewtonDerivative(const double* t, const double* y, int extra) noexcept {
        if constexpr (N < 2) {
            return {0, kNaN};
        } else {
            double table[N];
            NewtonPolynomial::Coefficients<N>(t, y, table);
            double value = table[1], product = 1, term = kNaN;
            for (int k = 2; k < N; ++k) {
                product *= t[0] - t[k - 1];
                term = product * table[k];
                value += term;
            }
            product *= t[0] - t[N - 1];
            double error = extra == 0 ? std::fabs(term) : 0;
            for (int e = N; e < N + extra; ++e) {
                // The divided difference of the first N samples and this one.
                double next = y[e];
                for (int k = 0; k < N; ++k) next = (next - table[k]) / (t[e] - t[k]);
                error = std::max(error, std::fabs(next * product));
            }
            return {value, std::isfinite(error) ? error : kNaN};
        }
    }

    static Estimate NewtonDerivative(int n, const double* t, const double* y, int extra) noexcept {
        switch (n) {
        case 2: return NewtonDerivative<2>(t, y, extra);
        case 3: return NewtonDerivative<3>(t, y, extra);
        case 4: return NewtonDerivative<4>(t, y, extra);
        case 5: return NewtonDerivative<5>(t, y, extra);
        default: return NewtonDerivative<1>(t, y, extra);
        }
    }

    // Samples across the antimeridian: their longitudes onto one side.
    static void Unwrap(double* lambda, int n) noexcept {
        double low = lambda[0], high = lambda[0];
        for (int k = 1; k < n; ++k) {
            low = std::min(low, lambda[k]);
            high = std::max(high, lambda[k]);
        }
        if (high - low > 5.5)
            for (int k = 0; k < n; ++k)
                if (lambda[k] < 0) lambda[k] += lum::kTwoPi;
    }

    // d(phi)/dt and d(lambda)/dt along one grid line at index `centre`, t the cells' x (along a
    // row) or y (along a column): the Newton polynomials through the window's cells, their errors
    // estimated with the valid cells just beyond the window's ends.
    template <class CellAt>
    static void Derivatives(std::uint32_t centre, std::uint32_t extent, CellAt cellAt, Estimate& dPhi,
                            Estimate& dLambda, bool alongRow) {
        if (centre >= 3 && centre + 3 < extent) {
            MapPair cells[7];
            bool valid = true;
            for (int k = 0; k < 7; ++k) {
                cells[k] = cellAt(centre - 3 + k);
                valid = valid && cells[k].IsValid();
            }
            if (valid) return EvenDerivatives(cells, dPhi, dLambda, alongRow);
        }
        WindowDerivatives(centre, extent, cellAt, dPhi, dLambda, alongRow);
    }

    // The same where the seven cells centre - 3 .. centre + 3 are valid: the window is the five
    // in the middle and the outer two estimate the error. The grid's steps are equal, so the
    // polynomials' derivatives at the centre are fixed sums of the samples: p' the five-point
    // central difference, and the term that a sixth sample on either side adds the fifth
    // difference over 30 steps.
    static void EvenDerivatives(const MapPair (&cells)[7], Estimate& dPhi, Estimate& dLambda, bool alongRow) noexcept {
        double phi[7], lambda[7];
        for (int k = 0; k < 7; ++k) {
            phi[k] = cells[k].latitude;
            lambda[k] = cells[k].longitude;
        }
        Unwrap(lambda, 7);
        const double step = alongRow ? (cells[4].x - cells[2].x) / 2 : (cells[4].y - cells[2].y) / 2;
        dPhi = EvenDerivative(phi, step);
        dLambda = EvenDerivative(lambda, step);
    }

    static Estimate EvenDerivative(const double (&f)[7], double step) noexcept {
        const double value = (8 * (f[4] - f[2]) - (f[5] - f[1])) / (12 * step);
        const double below = f[5] - 5 * f[4] + 10 * f[3] - 10 * f[2] + 5 * f[1] - f[0];
        const double above = f[6] - 5 * f[5] + 10 * f[4] - 10 * f[3] + 5 * f[2] - f[1];
        const double error = std::max(std::fabs(below), std::fabs(above)) / (30 * std::fabs(step));
        return {value, std::isfinite(error) ? error : kNaN};
    }

    // The general case, near the grid's edges and invalid cells.
    template <class CellAt>
    static void WindowDerivatives(std::uint32_t centre, std::uint32_t extent, CellAt cellAt, Estimate& dPhi,
                                  Estimate& dLambda, bool alongRow) {
        const auto valid = [&](std::int64_t i) { return cellAt(static_cast<std::uint32_t>(i)).IsValid(); };
        std::int64_t first, last;
        PartialsMap::ChooseWindow(centre, extent, valid, first, last);
        double t[kWindow + 2], phi[kWindow + 2], lambda[kWindow + 2];
        int n = 0;
        const auto add = [&](std::int64_t i) {
            const MapPair cell = cellAt(static_cast<std::uint32_t>(i));
            t[n] = alongRow ? cell.x : cell.y;
            phi[n] = cell.latitude;
            lambda[n] = cell.longitude;
            ++n;
        };
        add(centre);  // the point of evaluation first
        for (std::int64_t i = first; i <= last; ++i)
            if (i != centre) add(i);
        const int window = n;
        if (first > 0 && valid(first - 1)) add(first - 1);
        if (last + 1 < extent && valid(last + 1)) add(last + 1);
        Unwrap(lambda, n);
        dPhi = NewtonDerivative(window, t, phi, n - window);
        dLambda = NewtonDerivative(window, t, lambda, n - window);
    }

    std::uint32_t fRowCount;
    std::uint32_t fRowsLeft;
    GraphicsMatrix fMatrix;
    double fPixelsPerDegree;
    Grid fGrid;
    const IRangeMap::Class& fRangeMap;
    const Array& fArray;
    ContextPool& fPool;
};

class PartialsMapImpl final : public IPartialsMap {
public:
    PartialsMapImpl(PartialsMap::SharedProjection first, PartialsMap::SharedProjection second,
                    std::shared_ptr<const UserPath> userPath, const GraphicsMatrix& matrix, double pixelsPerDegree,
                    Vector2 extentA, Vector2 extentB, std::uint32_t width, std::uint32_t height,
                    std::shared_ptr<const IRangeMap::Class> rangeMap)
        : fFirst(std::move(first)), fSecond(std::move(second)), fUserPath(std::move(userPath)), fMatrix(matrix),
          fPixelsPerDegree(pixelsPerDegree), fExtentA(extentA), fExtentB(extentB), fWidth(width), fHeight(height),
          fRangeMap(std::move(rangeMap)), fArray(width, height) {}

    void Compute(const std::shared_ptr<PartialsCallbackGenerator>& generator) override {
        Compute(generator, thread_pool::Instance());
    }

    void Compute(const std::shared_ptr<PartialsCallbackGenerator>& generator, thread_pool& pool) override {
        fGenerator = generator;
        for (unsigned k = 0; k < pool.ThreadCount(); ++k) {
            auto context = fRangeMap->NewContext();
            auto callback = fGenerator->MakeCallback(context->BoundedProjection());
            fPool.Add({std::move(context), std::move(callback)});
        }
        // The grid has as many columns and rows as the array: no cell is addressed outside it.
        const Grid grid{fRangeMap->LeftX(), fRangeMap->PixelWidth(), fRangeMap->BottomY(), fRangeMap->PixelHeight(),
                        fWidth, fHeight};
        if (fWidth == 0 || fHeight == 0) return;
        {
            parallel_job job(pool);
            for (std::uint32_t i = 0; i < fHeight; ++i)
                job.AddTask(std::make_shared<InvertParts>(fHeight - i, grid, fArray, *fRangeMap, fPool));
            RunStage(job);
        }
        {
            parallel_job job(pool);
            for (std::uint32_t rowsLeft = fHeight; rowsLeft > 0;) {
                const std::uint32_t n = std::min(rowsLeft, kPartialsRows);
                job.AddTask(std::make_shared<ComputePartialsParts>(n, rowsLeft, fMatrix, fPixelsPerDegree, grid,
                                                                   *fRangeMap, fArray, fPool));
                rowsLeft -= n;
            }
            RunStage(job);
        }
    }

    Spherical SecondPoint() const override { return Spherical(kNaN, kNaN, 0); }
    std::uint32_t Height() const override { return fHeight; }
    std::uint32_t Width() const override { return fWidth; }
    bool UsesPixelCentres() const override { return true; }

private:
    static void RunStage(parallel_job& job) {
        job.Start();
        job.Wait();
        if (job.GetState() != parallel_job::kDone) throw cancel_exception();
    }

    PartialsMap::SharedProjection fFirst;
    PartialsMap::SharedProjection fSecond;
    std::shared_ptr<const UserPath> fUserPath;
    GraphicsMatrix fMatrix;
    double fPixelsPerDegree;
    Vector2 fExtentA;
    Vector2 fExtentB;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::shared_ptr<const IRangeMap::Class> fRangeMap;
    Array fArray;
    std::shared_ptr<PartialsCallbackGenerator> fGenerator;
    ContextPool fPool;
};

}  // namespace

std::shared_ptr<IPartialsMap> PartialsMap::Create(SharedProjection firstProjection, SharedProjection secondProjection,
                                                  std::shared_ptr<const UserPath> userPath,
                                                  const GraphicsMatrix& mapMatrix, double pixelsPerDegree,
                                                  Vector2 extentA, Vector2 extentB, std::uint32_t width,
                                                  std::uint32_t height,
                                                  std::shared_ptr<const IRangeMap::Class> rangeMap) {
    try {
        return std::make_shared<PartialsMapImpl>(std::move(firstProjection), std::move(secondProjection),
                                                 std::move(userPath), mapMatrix, pixelsPerDegree, extentA, extentB,
                                                 width, height, std::move(rangeMap));
    } catch (const TiledArrayError&) {
        throw IPartialsMap::PartialsMapError(IPartialsMap::PartialsMapError::kCannotAllocate);
    } catch (const std::bad_alloc&) {
        throw IPartialsMap::PartialsMapError(IPartialsMap::PartialsMapError::kCannotAllocate);
    }
}
