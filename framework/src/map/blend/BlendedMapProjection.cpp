#include "map/blend/BlendedMapProjection.h"

#include "map/blend/BlendOutlineTracing.h"

#include "evaluation/full/FullProjection.h"
#include "runtime/math/Constants.h"
#include "projectionbase/ProjectionError.h"
#include "runtime/persist/PersistStream.h"

namespace BlendedProjection {

namespace {

// A source of the blend: the map's whole projection nested in a full projection of its own, so
// that the blend's clones never share it with the map, and refusing what the map's user boundary
// leaves out (the blend maps only what both maps show).
std::shared_ptr<const IFullProjection> SourceOf(const MapParameters& map) {
    if (!map.fFullProjection) throw ProjectionError(ProjectionError::kMissingDependency);
    const std::shared_ptr<IFullProjection> shown = map.fFullProjection->CloneFull();
    shown->EnableRangeTest(true);
    return FullProjection::Create(shown, shown->GetDatum());
}

const MapParameters& BlockOf(const BlendComponents::Block& block) {
    const auto* map = dynamic_cast<const MapParameters*>(&block);
    if (!map) throw ProjectionError(ProjectionError::kIncompatibleParameters);
    return *map;
}

}  // namespace

std::shared_ptr<Class> Create(const MapParameters& a, const MapParameters& b, const ProjectionCenter& center, double p) {
    const std::shared_ptr<const IFullProjection> sourceB = SourceOf(b);
    const std::shared_ptr<const IFullProjection> sourceA = SourceOf(a);
    auto blend = std::make_shared<Class>(p, 1.0, center, std::make_shared<MapParameters>(a),
                                         std::make_shared<MapParameters>(b), sourceA, sourceB);
    std::vector<SphericalRing> ringsA, ringsB;
    for (const auto& [map, rings] : {std::pair<const MapParameters*, std::vector<SphericalRing>*>{&a, &ringsA}, {&b, &ringsB}}) {
        BoundaryInspector inspector(*rings, *map);
        for (const DrawnPath& path : DrawMapEdge(*map)) inspector.Record(path);
        if (!inspector.Inspect()) return nullptr;
    }
    if (ringsA.size() != ringsB.size()) throw Error(Error::kIncompatibleProjections);
    // Pixels per plane unit of the blend, from the two maps' pixels per degree.
    const double f = ((1 - p) * a.fScale + p * b.fScale) * lum::kDegreesPerRadian;
    blend->SetBoundary(OutlineOfRings(MergeOutlines(ProjectRings(ringsA, *blend), ProjectRings(ringsB, *blend), f)));
    return blend;
}

BlendComponents::SharedBlock MapBlendComponents::ReadRebuilt(PersistIStream& stream) const {
    auto block = std::make_shared<MapParameters>();
    block->Read(stream);
    block->RebuildKeepingExtent();
    return block;
}

void MapBlendComponents::Write(PersistOStream& stream, const Block& block) const { BlockOf(block).Write(stream); }

std::shared_ptr<IProjection> MapBlendComponents::MakeBlend(const SharedBlock& first, const SharedBlock& second,
                                                           const ProjectionCenter& center, double weight) const {
    if (!first || !second) throw ProjectionError(ProjectionError::kMissingDependency);
    std::shared_ptr<Class> blend = Create(BlockOf(*first), BlockOf(*second), center, weight);
    if (!blend) throw Error(Error::kIncompatibleProjections);
    return blend;
}

std::pair<BlendComponents::SharedBlock, BlendComponents::SharedBlock> MapBlendComponents::Components(
    const IProjection& blend) const {
    const auto* blended = dynamic_cast<const Class*>(&blend);
    if (!blended) throw ProjectionError(ProjectionError::kIncompatibleParameters);
    const auto blocks = blended->GetSourceSettings();
    return {std::make_shared<MapParameters>(BlockOf(*blocks.first)), std::make_shared<MapParameters>(BlockOf(*blocks.second))};
}

namespace {

// The map layer provides the blends' components to every specification from the start.
const bool kBlendedMapComponentsInstalled = [] {
    BlendComponents::Install(std::make_shared<MapBlendComponents>());
    return true;
}();

}  // namespace

}  // namespace BlendedProjection
