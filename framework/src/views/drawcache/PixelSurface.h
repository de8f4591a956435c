#pragma once
// The surfaces the views paint thread-rendered items with, in place of a window system's bitmaps:
// PixelSurface holds 32-bit premultiplied blue, green, red, alpha pixels, top-down, rows width x 4
// bytes apart; IDrawTarget is the device a view paints on (the window shell implements it over
// its own device, SurfaceTarget over a PixelSurface for tests and off-screen drawing). All
// drawing composites source over destination with the source's per-pixel alpha.

#include <cstdint>
#include <vector>

class PixelSurface {
public:
    // Zero-filled (transparent black); a zero size has no pixels.
    PixelSurface(std::int32_t width, std::int32_t height);

    std::int32_t Width() const noexcept { return fWidth; }
    std::int32_t Height() const noexcept { return fHeight; }
    std::int32_t RowBytes() const noexcept { return fWidth * 4; }
    std::uint32_t* Pixels() noexcept { return fPixels.data(); }
    const std::uint32_t* Pixels() const noexcept { return fPixels.data(); }
    // Pixel (x, y) as 0xAARRGGBB; both must be inside.
    std::uint32_t At(std::int32_t x, std::int32_t y) const { return fPixels[static_cast<std::size_t>(y) * fWidth + x]; }
    void Set(std::int32_t x, std::int32_t y, std::uint32_t pixel) { fPixels[static_cast<std::size_t>(y) * fWidth + x] = pixel; }

private:
    std::int32_t fWidth, fHeight;
    std::vector<std::uint32_t> fPixels;
};

// An integer rectangle in device pixels, right and bottom exclusive.
struct DeviceRect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const noexcept { return x1 <= x0 || y1 <= y0; }
    bool operator==(const DeviceRect&) const = default;
};

class IDrawTarget {
public:
    virtual ~IDrawTarget() = default;
    // The part of the device that painting may change.
    virtual DeviceRect ClipBox() = 0;
    // Composites the source rectangle (sx, sy, sw, sh) onto (x, y, w, h), stretched when the
    // sizes differ (each target pixel takes the source pixel under its centre), clipped.
    virtual void AlphaBlend(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const PixelSurface& source,
                            std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) = 0;
    // Fills with opaque black, clipped.
    virtual void FillBlack(const DeviceRect& rect) = 0;
};

// A target over a surface of its own, clipped to the surface and to an optional clip box.
class SurfaceTarget final : public IDrawTarget {
public:
    explicit SurfaceTarget(PixelSurface& surface) : fSurface(surface), fClip{0, 0, surface.Width(), surface.Height()} {}
    void SetClip(const DeviceRect& clip);

    DeviceRect ClipBox() override { return fClip; }
    void AlphaBlend(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const PixelSurface& source,
                    std::int32_t sx, std::int32_t sy, std::int32_t sw, std::int32_t sh) override;
    void FillBlack(const DeviceRect& rect) override;

    // How many AlphaBlend calls stretched their source (sizes differ) and how many were 1:1.
    std::int32_t StretchedBlends() const noexcept { return fStretched; }
    std::int32_t ExactBlends() const noexcept { return fExact; }

private:
    PixelSurface& fSurface;
    DeviceRect fClip;
    std::int32_t fStretched = 0, fExact = 0;
};
