/*
 * Samples a projection's forward mapping over a grid on the first request and answers later ones
 * from the finished tree. Clients pass requests on until one reaches the object that holds the
 * sample. The built flag is set last, so a throw during the build leaves it at 0.
 */
#include "projection/object/ProjectionShared.h"

#include "projection/object/IProjection.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>

namespace {

using lum::kRadiansPerDegree;

}  // namespace

std::shared_ptr<ProjectionShared> ProjectionShared::Create(const IProjection& owner) {
    return std::make_shared<ProjectionSharedImpl>(owner);
}

std::shared_ptr<ProjectionShared> ProjectionShared::AddClient(std::shared_ptr<ProjectionShared> state) {
    return std::make_shared<ProjectionSharedClient>(std::move(state));
}

const DensityTree* ProjectionSharedImpl::GetDensityTree(const IProjection& asker) {
    // Pairs with the release store below: a thread that reads 1 here also sees the finished tree,
    // without taking the lock.
    if (fBuilt.load(std::memory_order_acquire) == 1) return fTree.get();
    const std::lock_guard<std::mutex> lock(fLock);
    // Checked again, because another thread may have finished the build while this one waited.
    if (fBuilt.load(std::memory_order_relaxed) == 0) {
        Build(asker);
        fBuilt.store(1, std::memory_order_release);
    }
    return fTree.get();
}

std::size_t ProjectionSharedImpl::GetSampleCount() const {
    return fBuilt.load(std::memory_order_acquire) == 1 ? fPairs.size() : 0;
}

void ProjectionSharedImpl::Build(const IProjection& asker) {
    fTree.reset();
    // A build that threw leaves its pairs here, and without this the grid would be appended to
    // them.
    fPairs.clear();
    if (fPairs.capacity() < kSampleCount) fPairs.reserve(kSampleCount);
    for (int latitude = -89; latitude <= 89; latitude += 2) {
        for (int longitude = -179; longitude <= 179; longitude += 2) {
            const Spherical point(latitude * kRadiansPerDegree, longitude * kRadiansPerDegree, 0);
            fPairs.emplace_back(point, Vector2::NaN());
        }
    }

    // Equal contiguous ranges, one per worker, each evaluated with a clone of its own: clones
    // share nothing that a forward evaluation writes.
    thread_pool& pool = thread_pool::Instance();
    const std::size_t workers = std::max(1u, pool.ThreadCount());
    const std::size_t n = fPairs.size();
    std::vector<std::shared_ptr<IProjection>> clones;
    clones.reserve(workers);
    parallel_job job(pool);
    for (std::size_t i = 0; i < workers; ++i) {
        clones.push_back(asker.Clone());
        // The task keeps only a pointer to its clone, so the clones must outlive the wait. With 7
        // workers the first two ranges are [0, 2314) and [2314, 4628), and the last ends at 16200.
        job.AddTask(std::make_shared<OrderedPairSetup>(fPairs, i * n / workers, (i + 1) * n / workers, *clones.back()));
    }
    job.Start();
    job.Wait();
    switch (job.GetState()) {
    case parallel_job::kDone: break;
    case parallel_job::kFailed: throw ProjectionError(ProjectionError::kCalculationFailed);
    default: throw cancel_exception();
    }

    // Erasing moves pairs and shrinking may reallocate them, so both come after the tasks end and
    // before the tree is made.
    std::erase_if(fPairs, [](const OrderedPair& pair) { return !pair.IsValid(); });
    fPairs.shrink_to_fit();
    fTree = std::make_unique<DensityTree>(fPairs);
}

void OrderedPairSetup::run() {
    for (std::size_t i = fFirst; i < fEnd; ++i) {
        CheckCancelled();
        OrderedPair& pair = (*fPairs)[i];
        pair.plane = fProjection->Forward(pair.sphere);
    }
}
