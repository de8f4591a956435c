#pragma once
// PlacedImage (type name "PImage"): image files stacked as layers on the page (TIFF, JPEG,
// Photoshop, or a PDF's first-page image), each loaded by its churn's loader threads
// (PlacedImageChurn.h). The item keeps only its place and size; the layer list lives in the
// churn. New items sit at (10, 10), 60 x 60 points, without layers.
//
// Resolution is in pixels per point: a layer's pixel width / the item's width, and likewise
// in y. Every refusal is a Formatting::Exception with one of the texts below, raised before
// anything changes.
//
// Stored form: BoxedRenderedItem's, with a PlacedImageChurn.

#include "document/churn/PlacedImageChurn.h"
#include "document/pageitems/ThreadRenderedImageItem.h"

#include "imaging/tiling/TiledImage.h"

#include <cstdint>

class PixelArchive;

class PlacedImage final : public BoxedRenderedItem {
public:
    static constexpr const char* kTypeName = "PImage";

    // What probing a file tells without loading its pixels.
    struct FileDescription {
        bool isRaster = true;  // false: a PDF whose first page holds no image
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::int32_t isColor = 0;           // PDF images only
        std::int32_t bitsPerComponent = 0;  // PDF images only
        double resolutionX = 0;             // pixels per point
        double resolutionY = 0;
        std::uint32_t resolutionUnit = 0;   // 1 per inch (also for none and PDF), 2 per centimetre
    };

    PlacedImage() : BoxedRenderedItem(Vector2(10, 10), 60, 60) {}

    // Probes `path`: first as a PDF (through the installed PDF source, for a PDF name), else as
    // a raster file: its pixel size and resolution (none recorded: 72 x 72 per inch; per
    // centimetre: times 2.54), divided by 72. Errors: the file layer's; "The file is not a
    // recognized image format"; the raster loader's status ("Unsupported image color space",
    // "Unsupported image bits per sample"); the PDF source's.
    static FileDescription DescribeImageFile(const UTF8String& path);

    // Adds `path` as the top layer; a first layer sizes the item to the file's pixels at its
    // resolution (the origin stays), later ones leave the size. Refusals: "The file is already a
    // layer in the image" (the same bytes; letter case counts), "Non-raster image file not
    // supported", and the probe's errors.
    void AddLayer(const UTF8String& path);

    // The single layer's pixels per point in x and y. Refusal: "Can only get resolution for a
    // single-layer placed image" unless the churn has exactly one entry, holding an image.
    void GetResolution(double& x, double& y);
    // Resizes the item so that its single layer shows at x by y pixels per point. Refusals, in
    // this order: "Illegal resolution" (x or y not above 0); "Can only set resolution for a
    // single-layer placed image"; "This operation would make the image uselessly small" (a side
    // under one point); "This operation would make the image too large to fit in the largest
    // possible Lumora document" (a side above "document/max_linear_points", 27648).
    void SetResolution(double x, double y);
    using BoxedRenderedItem::GetResolution;

    // Reads every layer again from its file through a fresh churn; nothing without layers.
    void Redraw() override;

    // Level 0 of the single layer's image once it is loaded; empty while loaders run, or unless
    // the churn has exactly one entry with an image. The item must have a churn.
    std::shared_ptr<ITiledImage> GetSingleLayerImage();
    // Fills the single layer from a general reprojection database's pixels
    // (PlacedImageChurn::ReloadFromPixelArchive). The item must have a placed-image churn.
    void ReloadFromPixelArchive(PixelArchive& archive);

    // The current churn when it is a placed-image churn, else empty.
    std::shared_ptr<PlacedImageChurn> GetPlacedImageChurn() const;

protected:
    bool IsOwnChurn(const Churn& churn) const override;
    std::shared_ptr<Churn> ReadChurn(PersistIStream& stream) override;

private:
    // The single layer's image, or null when the item is not single-layer.
    std::shared_ptr<ITiledMipMappedImage> SingleLayerImage() const;
};
