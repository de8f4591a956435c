#pragma once
// The receiver to which a page item hands its pictures for export (ILumPageItem::RenderImage).
// The exporters implement it and compose the page from its calls.

#include "numerics/geometry/Rect2.h"

#include <memory>

class ITiledImage;
class AnchoredDisplayList;

class LayerSink {
public:
    virtual ~LayerSink() = default;
    // One layer: the rectangle it covers in document coordinates, its picture (level 0 of the
    // layer's mip-mapped image) and its recorded drawing (may be empty).
    virtual void AddLayer(const Rect2& area, std::shared_ptr<ITiledImage> picture,
                          std::shared_ptr<AnchoredDisplayList> drawing) = 0;
};
