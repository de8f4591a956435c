#pragma once
// ImageModelRaster<bits, alpha>: the raster image model (IImageModel.h) over a PixelMap<bits>,
// for bits per pixel 8, 16, 24, 32, 40, 48 or 64, with (alpha 1) or without (alpha 0) an alpha
// sample last in each pixel. Samples lie from the least significant end of the pixel:
//
//   instance       pixel (samples from the low end)                               tile
//   <8, a>         one 8-bit channel: grey, tint or alpha                           64 x 64
//   <16, 0>        one 16-bit channel                                               64 x 32
//   <16, 1>        8-bit grey or tint, 8-bit alpha                                  64 x 32
//   <24, a>        three 8-bit channels                                             32 x 32
//   <32, a>        three 8-bit channels and 8-bit alpha; four 8-bit inks;           32 x 32
//                  or 16-bit grey and 16-bit alpha
//   <40, a>        four 8-bit inks and 8-bit alpha                                  32 x 16
//   <48, a>        three 16-bit channels                                            32 x 16
//   <64, a>        three 16-bit channels and 16-bit alpha                           32 x 16
//
// Pixels are packed and unpacked by the colour space's model as PixelColor.h gives it (with the
// instance's alpha flag where the packing takes one). The model is also its own graphics state
// (CGraphicsState, a virtual base, starting at S = D) and keeps the three stacks of saved
// states, pen records and matrices. Its size, format, space, units, pixel map and tiled view
// never change.

#include "imaging/color/ColorModel.h"
#include "imaging/graphicsstate/CGraphicsState.h"
#include "imaging/model/IImageModel.h"
#include "imaging/pixelmap/PixelMap.h"

#include <cstdint>
#include <memory>
#include <vector>

template <unsigned Bits, unsigned Alpha>
class ImageModelRaster : public virtual IImageModel, public virtual CGraphicsState {
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32 || Bits == 40 || Bits == 48 || Bits == 64,
                  "no image model of this depth");
    static_assert(Alpha <= 1, "the alpha flag is 0 or 1");

public:
    // An all-zero image of width x height pixels in `space` with `bitsPerSample` bits per
    // sample, its tiled view of Bits div bitsPerSample samples per pixel, and a new graphics
    // state. Throws ImageModelError kIncoherentColorModel for an empty space and
    // kIllegalBitCount for bits per sample 0 or above Bits, before allocating anything; the
    // pixel map's CantAllocate passes through.
    ImageModelRaster(std::uint32_t width, std::uint32_t height, std::shared_ptr<const IColorSpace> space,
                     std::uint8_t bitsPerSample, Vector2 unitVector, DistanceUnits unitLength);
    // The 32-bit image with alpha over a pixel map made by the caller, which the model then
    // shares (`map` must not be empty); 8 bits per sample and no tiled view (GetTiledImage is
    // empty). Throws kIncoherentColorModel for an empty space.
    ImageModelRaster(std::shared_ptr<PixelMap<32>> map, std::shared_ptr<const IColorSpace> space, Vector2 unitVector,
                     DistanceUnits unitLength)
        requires(Bits == 32 && Alpha == 1);
    ~ImageModelRaster() override = default;

    // A new share of the pixel map.
    virtual std::shared_ptr<PixelMap<Bits>> GetPixelMap() const;

    void GetUnits(Vector2& unitVector, DistanceUnits& length) const override;
    Vector2 GetDeviceUnitVector() const override;
    std::uint32_t GetWidth() const override { return fPixelMap->Width(); }
    std::uint32_t GetHeight() const override { return fPixelMap->Height(); }
    std::shared_ptr<const IColorSpace> GetColorSpace() const override { return fColorSpace; }
    std::uint8_t GetSampleCount() const override { return fSampleCount; }
    std::uint8_t GetBitsPerSample() const override { return fBitsPerSample; }
    std::uint8_t GetBitsPerPixel() const override { return fBitsPerPixel; }
    bool HasAlpha() const override { return Alpha != 0; }
    std::shared_ptr<ITiledImage> GetTiledImage() const override { return fTiledView; }
    std::shared_ptr<IGraphicsState> GetGraphicsState() const override;
    void SetGraphicsState(std::shared_ptr<IGraphicsState> state) override;

    void SaveState() override;
    void RestoreState() override;
    void SavePenState() override;
    void RestorePenState() override;
    void SaveMatrix() override;
    void RestoreMatrix() override;

    void LineBy(double dx, double dy) override;
    void LineBy(Vector2 offset) override;
    void LineTo(double x, double y) override;
    void LineTo(Vector2 point) override;
    void EllipseAtCurrentPoint(double rx, double ry, double angle) override;
    void Ellipse(Vector2 centre, double rx, double ry, double angle) override;
    void RectangleAtCurrentPoint(double width, double height, double angle) override;
    void Rectangle(Vector2 centre, double width, double height, double angle) override;
    void StrokePath(std::shared_ptr<IPlanePath::IReadable> path) override;
    void StrokePolygon(std::shared_ptr<IPlanePolygon> polygon) override;

    bool GetPixel(IColor& color, Vector2 point) const override;
    std::shared_ptr<IColor> GetPixelColor(Vector2 point) const override;
    void SetPixel(const IColor& color, std::int32_t x, std::int32_t y) override;
    void StorePixel(const IColor& color, std::int32_t x, std::int32_t y) override;
    void BlendPixel(const IColor& color, std::int32_t x, std::int32_t y) override;

private:
    // The two-vertex polygon of a line, handed to StrokePolygon.
    void StrokeLine(Vector2 from, Vector2 to);
    // The pixel under a user point: S, then rounding half to even in 64 bits, so that neither
    // NaN nor a distant point lands inside. False outside the image.
    bool PixelUnder(Vector2 point, std::uint32_t& x, std::uint32_t& y) const noexcept;
    bool Inside(std::int32_t x, std::int32_t y) const noexcept {
        return x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < fPixelMap->Width() &&
               static_cast<std::uint32_t>(y) < fPixelMap->Height();
    }

    std::vector<GraphicsStateRaster> fStateStack;
    std::vector<PenStateRaster> fPenStack;
    std::vector<GraphicsMatrix> fMatrixStack;
    DistanceUnits fUnitLength;
    Vector2 fUnitVector;
    std::shared_ptr<const IColorSpace> fColorSpace;
    // The space's model and the sample count, read once: spaces never change.
    ColorModel fKind;
    std::uint8_t fSampleCount = 0;
    std::uint8_t fBitsPerSample;
    std::uint8_t fBitsPerPixel = Bits;
    std::shared_ptr<PixelMap<Bits>> fPixelMap;
    std::shared_ptr<ITiledImage> fTiledView;
};

extern template class ImageModelRaster<8, 0>;
extern template class ImageModelRaster<8, 1>;
extern template class ImageModelRaster<16, 0>;
extern template class ImageModelRaster<16, 1>;
extern template class ImageModelRaster<24, 0>;
extern template class ImageModelRaster<24, 1>;
extern template class ImageModelRaster<32, 0>;
extern template class ImageModelRaster<32, 1>;
extern template class ImageModelRaster<40, 0>;
extern template class ImageModelRaster<40, 1>;
extern template class ImageModelRaster<48, 0>;
extern template class ImageModelRaster<48, 1>;
extern template class ImageModelRaster<64, 0>;
extern template class ImageModelRaster<64, 1>;
