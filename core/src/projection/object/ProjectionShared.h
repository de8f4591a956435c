#pragma once
// What a projection object shares with every copy made of it: the inversion sample (a 2-degree
// grid of 16200 spherical points with their forward images, the unmappable ones dropped) and the
// density tree over it, from which numeric inverters start their searches, and the cover of the
// map's image with which they refuse targets off the map (made by the first inverter that refuses
// one, from its own projection: copies map alike). The object that
// creates the state owns it; each copy holds a client referring to the same state, so a copy of
// a copy still reaches the first object's sample.
//
// The sample is computed once, on the first request, in parallel on the process-wide pool, each
// worker evaluating its own clone of the projection that asks. It is never computed from the
// owner: a copy may outlive the object it was copied from, while the asking projection is alive
// for the length of its own request.

#include "projection/inversion/DensityTree.h"
#include "projection/inversion/OrderedPair.h"
#include "projection/inversion/TransformationInverter.h"
#include "runtime/threads/task_base.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class IProjection;

class ProjectionShared {
public:
    virtual ~ProjectionShared() = default;

    // The density tree of the sample, owned by the state and alive as long as it. The first call
    // samples clones of `asker`, which must be a copy of the owner (or the owner) and stay alive
    // during the call. Exactly one caller builds; others wait for it. A build cancelled through
    // the caller's cancel flag or a task's ends in cancel_exception; a task that fails otherwise
    // ends it in ProjectionError 3. Either way nothing is kept and the next call builds again.
    virtual const DensityTree* GetDensityTree(const IProjection& asker) = 0;
    // The image cover of the numeric inverters of the owner and all its copies, owned by the state.
    virtual SharedImageCover& GetCover() noexcept = 0;

    // A new state of `owner`, unbuilt. The owner is not kept alive by it.
    static std::shared_ptr<ProjectionShared> Create(const IProjection& owner);
    // A client of `state`: its requests go to `state`, so all clients use one sample.
    static std::shared_ptr<ProjectionShared> AddClient(std::shared_ptr<ProjectionShared> state);
};

class ProjectionSharedImpl final : public ProjectionShared {
public:
    // The sample grid: latitudes -89 .. 89 and longitudes -179 .. 179 degrees in steps of 2.
    static constexpr std::size_t kSampleCount = 16200;

    explicit ProjectionSharedImpl(const IProjection& owner) noexcept : fOwner(&owner) {}
    const DensityTree* GetDensityTree(const IProjection& asker) override;
    SharedImageCover& GetCover() noexcept override { return fCover; }

    // The projection whose state this is (not a share: it may be gone).
    const IProjection* GetOwner() const noexcept { return fOwner; }
    // The samples kept after the build (0 before).
    std::size_t GetSampleCount() const;

private:
    void Build(const IProjection& asker);

    std::atomic<std::int32_t> fBuilt{0};
    mutable std::mutex fLock;
    const IProjection* fOwner;
    std::vector<OrderedPair> fPairs;
    std::unique_ptr<DensityTree> fTree;
    SharedImageCover fCover;
};

class ProjectionSharedClient final : public ProjectionShared {
public:
    explicit ProjectionSharedClient(std::shared_ptr<ProjectionShared> state) noexcept : fState(std::move(state)) {}
    const DensityTree* GetDensityTree(const IProjection& asker) override { return fState->GetDensityTree(asker); }
    SharedImageCover& GetCover() noexcept override { return fState->GetCover(); }
    const std::shared_ptr<ProjectionShared>& GetState() const noexcept { return fState; }

private:
    std::shared_ptr<ProjectionShared> fState;
};

// One unit of the parallel sampling: the forward images of the pairs [first, end) under one
// projection clone, testing the task's cancel flag before each pair. Writes only its own range.
class OrderedPairSetup final : public task_base {
public:
    OrderedPairSetup(std::vector<OrderedPair>& pairs, std::size_t first, std::size_t end, const IProjection& projection) noexcept
        : fPairs(&pairs), fFirst(first), fEnd(end), fProjection(&projection) {}

protected:
    void run() override;

private:
    std::vector<OrderedPair>* fPairs;
    std::size_t fFirst;
    std::size_t fEnd;
    const IProjection* fProjection;
};

// The start points of a projection's numeric inverter: the tree of its shared state, sampled
// from the projection itself (which owns the inverter and so outlives this factory).
class DTFactory final : public DensityTreeFactory {
public:
    DTFactory(std::shared_ptr<ProjectionShared> shared, const IProjection& projection) noexcept
        : fShared(std::move(shared)), fProjection(&projection) {}
    const DensityTree* GetTree() const override { return fShared->GetDensityTree(*fProjection); }
    SharedImageCover* GetCover() const override { return &fShared->GetCover(); }

private:
    std::shared_ptr<ProjectionShared> fShared;
    const IProjection* fProjection;
};

// The same for a full projection, whose numeric inverter inverts the whole chain.
class FPDTFactory final : public DensityTreeFactory {
public:
    FPDTFactory(std::shared_ptr<ProjectionShared> shared, const IProjection& fullProjection) noexcept
        : fShared(std::move(shared)), fFullProjection(&fullProjection) {}
    const DensityTree* GetTree() const override { return fShared->GetDensityTree(*fFullProjection); }
    SharedImageCover* GetCover() const override { return &fShared->GetCover(); }

private:
    std::shared_ptr<ProjectionShared> fShared;
    const IProjection* fFullProjection;
};
