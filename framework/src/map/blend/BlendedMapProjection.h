#pragma once
// The blended projection of two maps, made from their parameter blocks, and the map layer's
// BlendComponents, through which a projection specification reads, writes and rebuilds a blend
// (installed when the program starts).

#include "evaluation/blend/BlendedProjection.h"
#include "map/settings/MapParameters.h"

#include <memory>

namespace BlendedProjection {

// The blend of the maps `a` (weight 1 - p) and `b` (weight p) about `center`: both maps' full
// projections (built) cloned as the sources, copies of both blocks kept, scale 1, and the outline
// traced from both maps' outlines. Empty when either map's outline cannot be traced; Error 2 when
// the two trace different numbers of rings; IntRangeError for p outside [0, 1]; errors of the
// full projections and the datum blend pass through.
std::shared_ptr<Class> Create(const MapParameters& a, const MapParameters& b, const ProjectionCenter& center, double p);

// The map layer's BlendComponents: blocks are MapParameters.
class MapBlendComponents final : public BlendComponents {
public:
    SharedBlock ReadRebuilt(PersistIStream& stream) const override;
    void Write(PersistOStream& stream, const Block& block) const override;
    // Create; an empty result is Error 2.
    std::shared_ptr<IProjection> MakeBlend(const SharedBlock& first, const SharedBlock& second,
                                           const ProjectionCenter& center, double weight) const override;
    // Copies of the blend's two blocks (a blend made elsewhere is ProjectionError 2).
    std::pair<SharedBlock, SharedBlock> Components(const IProjection& blend) const override;
};

}  // namespace BlendedProjection
