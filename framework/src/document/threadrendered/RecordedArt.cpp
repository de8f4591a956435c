/*
 * Carries drawn art from drawing calls to pixels. Record captures the calls in a display list,
 * Anchor ties that list to a rectangle, CreateImage supplies the tiled image and Rasterize draws
 * the one into the other. PixelsForPoints gives the side lengths for such an image. The functions
 * keep no state between calls.
 */
#include "document/threadrendered/RecordedArt.h"

#include "document/units/Units.h"
#include "graphics/optimizing/OptimizingGraphicsPortRecorder.h"
#include "graphics/rasterize/DisplayListUtils.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/angles/Rounding.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/settings/SpecialSettings.h"

#include <string>

std::shared_ptr<DisplayList> RecordedArt::Record(const std::function<void(const std::shared_ptr<IGraphicsPort>&)>& draw) {
    auto list = std::make_shared<DisplayList>();
    {
        // The block drops this function's hold on the port before the list is returned, so the
        // port is gone by then unless `draw` kept a reference.
        auto port = std::make_shared<OptimizingGraphicsPortRecorder>(list);
        port->set_defaults();
        draw(port);
    }
    return list;
}

std::shared_ptr<ITiledMipMappedImage> RecordedArt::CreateLayerImage(std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel,
                                                                   std::int64_t pixelWidth, std::int64_t pixelHeight) {
    std::shared_ptr<ITiledMipMappedImage> image;
    // The test must come before the casts: a width of 4294967306 would otherwise wrap to 10 and
    // give a small image. A size out of range leaves `image` empty and so ends in the same error
    // as a failed Create.
    if (pixelWidth > 0 && pixelHeight > 0 && pixelWidth <= 0xFFFFFFFF && pixelHeight <= 0xFFFFFFFF)
        image = TiledMipMappedImages::Create(bytesPerSample, samplesPerPixel, static_cast<std::uint32_t>(pixelWidth),
                                             static_cast<std::uint32_t>(pixelHeight));
    if (!image)
        throw Formatting::Exception(UTF8String("Cannot create a layer image of ^1 x ^2 pixels"),
                                    UTF8String(std::to_string(pixelWidth)), UTF8String(std::to_string(pixelHeight)));
    return image;
}

std::shared_ptr<ITiledMipMappedImage> RecordedArt::CreateImage(std::int32_t pixelWidth, std::int32_t pixelHeight) {
    return CreateLayerImage(1, 4, pixelWidth, pixelHeight);
}

std::shared_ptr<AnchoredDisplayList> RecordedArt::Anchor(std::shared_ptr<DisplayList> list, const Rect2& bounds) {
    return std::make_shared<AnchoredDisplayList>(std::move(list), Vector2(bounds.x0, bounds.y0), Vector2(bounds.x1, bounds.y1));
}

void RecordedArt::Rasterize(const std::shared_ptr<AnchoredDisplayList>& list, const std::shared_ptr<ITiledMipMappedImage>& image) {
    DisplayListUtils::Instance().RasterizeToTiledImage(list, image->GetBaseImage(), true);
}

std::int32_t RecordedArt::PixelsForPoints(double points) {
    const double limit = SpecialSettings::DocumentMaxLinearPoints();
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(points >= 0 && points <= limit))
        throw Formatting::Exception(UTF8String("The art is too large: ^1 points (at most ^2)"),
                                    Formatting::UnitValue(points), Formatting::UnitValue(limit));
    // 10.5 gives 10 and 11.5 gives 12. A side of 0.4 passes here as 0, which CreateLayerImage then
    // refuses.
    return static_cast<std::int32_t>(Math::RoundHalfEven(points));
}
