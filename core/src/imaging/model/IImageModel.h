#pragma once
// IImageModel: a raster image in memory, a rectangle of pixels of one pixel format in one
// colour space, with the graphics state (IGraphicsState.h) through which callers address it in
// their own coordinates. Pixels are filled one at a time with SetPixel and BlendPixel and read
// with GetPixel and GetPixelColor; the line, ellipse, rectangle and path operations change no
// pixel (they build their shapes in device coordinates and stop there).
//
// ImageModelRaster<bits, alpha> (ImageModelRaster.h) is the only implementation. A model is
// held by shared pointer; its graphics state and its stacks belong to one thread at a time,
// while the accessors from GetUnits to GetTiledImage (GetDeviceUnitVector excepted) read values
// fixed at construction and may be called from any thread. The pixel operations may run on
// several threads at once as long as no two write pixels of one storage word (four 8-bit or two
// 16-bit pixels share one) at the same time; they take no lock and allocate nothing
// (GetPixelColor allocates the colour it returns).

#include "runtime/exceptions/CodedError.h"
#include "imaging/graphicsstate/IGraphicsState.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/units/DistanceUnits.h"

#include <cstdint>
#include <exception>
#include <memory>

class IColor;
class IColorSpace;
class IPlanePolygon;
class ITiledImage;
namespace IPlanePath {
class IReadable;
}

class IImageModel : public virtual IGraphicsState {
public:
    class ImageModelError : public lum::CodedError<ImageModelError> {
    public:
        enum : std::int32_t { kIllegalBitCount = 0, kIncoherentColorModel = 1 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kIllegalBitCount, "ImageModelError: illegalBitCount"},
            {kIncoherentColorModel, "ImageModelError: incoherentColorModel"},
        };
        static constexpr const char* kUnknownText = "ImageModelError: unknown error";
    };

    // A new model of the pixel format that holds `space`'s channels plus alpha at the requested
    // bits per channel (below 8 counted as 8, above 16 as 16): bits per pixel = (channels + 1) x
    // bits rounded up to a multiple of 8, at most 64 (56 is stored in 64); bits per sample = the
    // smaller of the bits and bits per pixel div samples. Always an instance with alpha:
    //   grey (1 channel)        up to 8 bits <16, 1>;  13..16 <32, 1> (the request per sample)
    //   RGB, CIELab, CIE XYZ    up to 8 bits <32, 1>;  13..16 <64, 1> (the request per sample)
    //   CMYK                    up to 8 bits <40, 1>
    // Every other combination (grey or three channels at 9..12 bits, CMYK above 8, spot at any
    // depth) would be a format whose pixels cannot hold the space's colours and read them back,
    // and an empty space has no colours at all: those throw ImageModelError
    // kIncoherentColorModel. A pixel map that cannot be had throws its CantAllocate error.
    static std::shared_ptr<IImageModel> Create(std::uint32_t width, std::uint32_t height,
                                               std::shared_ptr<const IColorSpace> space, std::uint8_t bitsPerChannel,
                                               Vector2 unitVector, DistanceUnits unitLength);

    // The unit vector given at construction; `length` keeps its own unit and receives the
    // model's unit length in it (the number itself when the unit kinds agree).
    virtual void GetUnits(Vector2& unitVector, DistanceUnits& length) const = 0;
    // The unit vector mapped through S, translation included.
    virtual Vector2 GetDeviceUnitVector() const = 0;
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    virtual std::shared_ptr<const IColorSpace> GetColorSpace() const = 0;
    // The space's colour channels, plus 1 with alpha.
    virtual std::uint8_t GetSampleCount() const = 0;
    virtual std::uint8_t GetBitsPerSample() const = 0;
    virtual std::uint8_t GetBitsPerPixel() const = 0;
    virtual bool HasAlpha() const = 0;
    // The tiled view made at construction (the same object every time), of bits per pixel div
    // bits per sample samples per pixel; empty for a model built over a given pixel map.
    virtual std::shared_ptr<ITiledImage> GetTiledImage() const = 0;
    // A new, independent copy of the graphics state (S and the pen record; colours shared).
    virtual std::shared_ptr<IGraphicsState> GetGraphicsState() const = 0;
    // Takes the pen record of `state` through its getters and its device matrix, so that
    // GetGraphicsState then SetGraphicsState changes nothing. `state` must not be empty.
    virtual void SetGraphicsState(std::shared_ptr<IGraphicsState> state) = 0;

    // Three independent last-in-first-out stacks: whole states (pen record and S), pen records
    // and matrices. A restore takes the newest entry of its own stack and replaces what it
    // holds whole; a restore from an empty stack changes nothing.
    virtual void SaveState() = 0;
    virtual void RestoreState() = 0;
    virtual void SavePenState() = 0;
    virtual void RestorePenState() = 0;
    virtual void SaveMatrix() = 0;
    virtual void RestoreMatrix() = 0;

    // Shapes, in user coordinates; they read the current point but never move it, and change
    // no pixel. Lines and rectangles go to StrokePolygon as polygons (a line from the current
    // point: two vertices; a rectangle turned clockwise by the angle, in a y-up frame, about
    // its centre: five, closed), ellipses to StrokePath as one-segment paths (semi-axes turned
    // counter-clockwise by the angle, radians).
    virtual void LineBy(double dx, double dy) = 0;
    virtual void LineBy(Vector2 offset) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void LineTo(Vector2 point) = 0;
    virtual void EllipseAtCurrentPoint(double rx, double ry, double angle) = 0;
    virtual void Ellipse(Vector2 centre, double rx, double ry, double angle) = 0;
    virtual void RectangleAtCurrentPoint(double width, double height, double angle) = 0;
    virtual void Rectangle(Vector2 centre, double width, double height, double angle) = 0;
    // Flattens every segment in device coordinates, in path order, and paints nothing. An
    // unfinished path throws IPlanePath::Error (PathNeverFinished); a set cancel flag ends it
    // with cancel_exception; the curves' errors pass through. Pixels and state stay untouched.
    virtual void StrokePath(std::shared_ptr<IPlanePath::IReadable> path) = 0;
    // Drops the polygon; paints nothing.
    virtual void StrokePolygon(std::shared_ptr<IPlanePolygon> polygon) = 0;

    // Fills the colour's own record, by its own model, from the pixel under the user point
    // (mapped through S and rounded half to even). False, with the colour untouched, outside
    // the image or for a NaN coordinate. Throws PixelToColorError (code 0) when the colour's
    // model cannot take this format's pixels.
    virtual bool GetPixel(IColor& color, Vector2 point) const = 0;
    // A new colour of the model's space from the pixel under the point; empty outside the
    // image or where the format has no unpacking for the space's model.
    virtual std::shared_ptr<IColor> GetPixelColor(Vector2 point) const = 0;
    // Replaces pixel (x, y) (column from the left, row from the top) by the colour packed for
    // the format. The colour's channels are taken as they stand: it must already be in the
    // model's space; a model the packing does not handle stores 0. A pixel outside the image
    // is ignored.
    virtual void SetPixel(const IColor& color, std::int32_t x, std::int32_t y) = 0;
    // SetPixel without marking the pixel's tile changed: the caller marks the tiles it wrote
    // afterwards (ITiledImage::MarkTileChanged of GetTiledImage). For threads that each fill a
    // rectangle pixel by pixel, which would otherwise contend for the shared words of the
    // tiles' marks at every pixel.
    virtual void StorePixel(const IColor& color, std::int32_t x, std::int32_t y) = 0;
    // Composes the packed, premultiplied colour over pixel (x, y) by the source-over rule of
    // the format (PixelFormat.h): 16-bit grey and alpha, 32-bit grey-and-alpha or RGBA, 40-bit
    // CMYK and alpha, 64-bit RGBA. The formats without alpha, and the 8-, 24- and 48-bit ones,
    // which have no such rule, store what SetPixel stores. A pixel outside the image is
    // ignored.
    virtual void BlendPixel(const IColor& color, std::int32_t x, std::int32_t y) = 0;

    ~IImageModel() override = default;
};
