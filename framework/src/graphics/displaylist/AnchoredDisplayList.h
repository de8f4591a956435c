#pragma once
// A recorded drawing together with the rectangle of drawing coordinates it covers, and the two
// parts a layer keeps of its rendering: the image and the drawing it was rasterised from. All are
// built once and never changed; holders share them by reference, so copying a holder never copies
// an image or a recording.

#include "graphics/displaylist/DisplayList.h"
#include "numerics/geometry/Vector2.h"

#include <memory>

class ITiledMipMappedImage;

class AnchoredDisplayList {
public:
    // `first` maps onto the first (top-left) pixel of the target image, `second` onto the far
    // (bottom-right) end; both in the drawing's own coordinates.
    AnchoredDisplayList(std::shared_ptr<DisplayList> list, const Vector2& first, const Vector2& second)
        : fList(std::move(list)), fFirst(first), fSecond(second) {}

    const std::shared_ptr<DisplayList>& GetDisplayList() const { return fList; }
    const Vector2& GetFirstCorner() const { return fFirst; }
    const Vector2& GetSecondCorner() const { return fSecond; }

    // Version 0x3000000, the list's persisted form, the first corner, the second corner.
    void Write(PersistOStream& out) const;
    // Reads what Write wrote into a new list; another version raises the unexpected-version error.
    static std::shared_ptr<AnchoredDisplayList> Read(PersistIStream& in);

private:
    std::shared_ptr<DisplayList> fList;
    Vector2 fFirst;
    Vector2 fSecond;
};

// The layer's image.
class PageItemLayerRasterPart {
public:
    explicit PageItemLayerRasterPart(std::shared_ptr<ITiledMipMappedImage> image) : fImage(std::move(image)) {}
    const std::shared_ptr<ITiledMipMappedImage>& GetImage() const { return fImage; }

private:
    std::shared_ptr<ITiledMipMappedImage> fImage;
};

// The layer's recorded drawing with the rectangle that maps it onto the image.
class PageItemLayerVectorPart {
public:
    explicit PageItemLayerVectorPart(std::shared_ptr<AnchoredDisplayList> list) : fList(std::move(list)) {}
    const std::shared_ptr<AnchoredDisplayList>& GetDisplayList() const { return fList; }

private:
    std::shared_ptr<AnchoredDisplayList> fList;
};
