/*
 * Turns the map's two projections, an optional boundary and a crop into a grid of cell codes.
 * RangeStateFactory keeps its own clones, and Create clones them again, crops the copies and
 * builds a range map from them; RangeState then answers from that map alone.
 */
#include "map/rangestate/RangeState.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "evaluation/full/IFullProjection.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/formatting/Formatting.h"

// The cast widens the product before multiplying: in 32 bits, n = 65536 would wrap to 0.
void RangeState::ComputeStates(std::vector<std::uint8_t>& states) const {
    fMap->GetCodes(states);
    states.resize(std::size_t{fMap->Size()} * fMap->Size());
}

void RangeState::CellOfPoint(Vector2 point, int& column, int& row) const { fMap->PlaneToPixel(point, column, row); }

Vector2 RangeState::PointOfCell(std::uint32_t column, std::uint32_t row) const { return fMap->PixelToPlane(column, row); }

std::uint32_t RangeState::GridSize() const { return fMap->Size(); }

RangeStateFactory::RangeStateFactory(const IFullProjection& first, const IFullProjection& second,
                                     std::shared_ptr<const SphericalTransform> rotation)
    : fFirst(first.CloneFull()), fSecond(second.CloneFull()), fRotation(std::move(rotation)) {}

std::shared_ptr<IRangeState> RangeStateFactory::Create(std::uint32_t n, const std::shared_ptr<const UserPathSpec>& boundary,
                                                       bool boundaryMovesWithCenter, const Rect2& crop) const {
    std::shared_ptr<const UserPath> path;
    // The path stays null without a boundary. A null rotation leads to MakeUserPathForRange even
    // when the boundary should move with the centre.
    if (boundary) path = boundaryMovesWithCenter && fRotation ? boundary->MakeUserPath(*fRotation) : boundary->MakeUserPathForRange();
    const std::shared_ptr<IFullProjection> first = fFirst->CloneFull(), second = fSecond->CloneFull();
    // Both crops are set before the range map is made, because CropRectangle below works from
    // first.
    first->SetCropRectangle(crop);
    second->SetCropRectangle(crop);
    const std::shared_ptr<IRangeMap::Class> map =
        IRangeMap::RangeMap::MakeForRangeState(first, second, path, n, IRangeMap::CropRectangle(*first));
    auto finitized = std::dynamic_pointer_cast<const IRangeMap::IFinitized>(map);
    if (!finitized) throw Formatting::Exception("RangeStateFactory::Create: the range map has no cells.");
    return std::make_shared<RangeState>(std::move(finitized));
}
