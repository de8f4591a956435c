#pragma once
// What a projection specification needs of the map settings to read and write a blended
// projection, whose two components are whole map-settings records. The map settings stand above
// the projection framework, so they install an implementation here when the program starts;
// without one a specification holding a blend is neither read nor written (ProjectionError 1).

#include "evaluation/blend/BlendSourceBlock.h"

#include <memory>
#include <utility>

class IProjection;
class PersistIStream;
class PersistOStream;
class ProjectionCenter;

class BlendComponents {
public:
    // One component: a map-parameter block of the map settings, opaque here.
    using Block = BlendSourceBlock;
    using SharedBlock = std::shared_ptr<Block>;

    virtual ~BlendComponents() = default;

    // Reads one map-settings record into a new block and rebuilds its projections, the block's
    // rebuilding flag set for the duration of the rebuild.
    virtual SharedBlock ReadRebuilt(PersistIStream& stream) const = 0;
    // Writes the block as a map-settings record.
    virtual void Write(PersistOStream& stream, const Block& block) const = 0;
    // The blended projection of the two blocks' projections about `center`, the second weighted
    // by `weight` (0..1).
    virtual std::shared_ptr<IProjection> MakeBlend(const SharedBlock& first, const SharedBlock& second,
                                                   const ProjectionCenter& center, double weight) const = 0;
    // Fresh copies of a blended projection's two component blocks.
    virtual std::pair<SharedBlock, SharedBlock> Components(const IProjection& blend) const = 0;

    // Installs the process's implementation (an empty pointer removes it); any thread.
    static void Install(std::shared_ptr<const BlendComponents> components);
    // The installed implementation, or an empty pointer.
    static std::shared_ptr<const BlendComponents> Installed();
};
