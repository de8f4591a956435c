#pragma once
// What the rasteriser's tests share: in-memory targets and their pixels, recorded drawings, and
// a random drawing that exercises everything the cairo port draws.

#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/port/IGraphicsPort.h"
#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/ImageTiling.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

// An 8-bit RGBA image of zeros in memory (tiles of 32 x 32 pixels).
inline std::shared_ptr<ITiledImage> MakeImage(std::uint32_t width, std::uint32_t height) {
    return ImageTiling::MakeForImage<32>(4, std::make_shared<PixelMap<32>>(width, height));
}

// A rectangle of an image in cairo's layout (premultiplied, blue green red alpha).
inline std::vector<std::uint8_t> Pixels(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y,
                                        std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    if (!pixels.empty())
        TiledImageUtils::TransferRectSetA(image, x, y, width, height, pixels.data(), static_cast<std::int32_t>(width * 4));
    return pixels;
}
inline std::vector<std::uint8_t> Pixels(const std::shared_ptr<ITiledImage>& image) {
    return Pixels(image, 0, 0, image->Width(), image->Height());
}

// A recording of what `draw` does to a port.
inline std::shared_ptr<DisplayList> Record(const std::function<void(IGraphicsPort&)>& draw) {
    auto list = std::make_shared<DisplayList>();
    {
        GraphicsPortRecorder recorder(list);
        draw(recorder);
    }
    return list;
}

// What a random drawing may hold.
enum DrawingKinds : unsigned {
    kStrokes = 1,  // solid polylines and curves
    kDashes = 2,   // dashed polylines and curves
    kFills = 4,    // polygons, perhaps self-intersecting
    kGroups = 8,   // transparency groups of a filled and a stroked circle under a transformation
    kText = 16,    // text in two faces, some tracked
    kAllKinds = 31,
};

// A drawing of `shapes` random shapes of the kinds in `kinds` over about (0, 0)-(width, height)
// and a margin around it.
inline void RandomDrawing(IGraphicsPort& port, std::uint32_t seed, double width, double height, int shapes,
                          unsigned kinds = kAllKinds) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(-0.1 * width, 1.1 * width), y(-0.1 * height, 1.1 * height);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto step = [&](double scale) { return std::uniform_real_distribution<double>(-scale, scale)(random); };
    port.set_defaults();
    for (int shape = 0; shape < shapes; ++shape) {
        const int kind = static_cast<int>(random() % 10);
        const unsigned bit = kind <= 2 ? kStrokes : kind == 3 ? kDashes : kind <= 6 ? kFills : kind == 7 ? kGroups : kText;
        if ((kinds & bit) == 0) continue;
        port.set_source_rgba(unit(random), unit(random), unit(random), kind == 9 ? 1.0f : 0.3f + 0.7f * unit(random));
        if (kind <= 3) {  // a stroked polyline, sometimes with curves, sometimes dashed
            port.set_line_width(0.25f + 4 * unit(random));
            if (kind == 3) port.set_dashes({1 + 6 * unit(random), 1 + 3 * unit(random)}, 2 * unit(random));
            double px = x(random), py = y(random);
            port.move_to(px, py);
            for (int i = 0, n = 2 + static_cast<int>(random() % 30); i < n; ++i) {
                const double nx = px + step(width / 8), ny = py + step(height / 8);
                if (random() % 4 == 0)
                    port.curve_to(px + step(20), py + step(20), nx + step(20), ny + step(20), nx, ny);
                else
                    port.line_to(nx, ny);
                px = nx;
                py = ny;
            }
            port.stroke();
            if (kind == 3) port.set_dashes({}, 0);
        } else if (kind <= 6) {  // a filled polygon
            port.move_to(x(random), y(random));
            for (int i = 0, n = 3 + static_cast<int>(random() % 12); i < n; ++i) port.line_to(x(random), y(random));
            port.fill();
        } else if (kind == 7) {  // a group under a transformation
            port.begin_transparency_group(random() % 3 == 0 ? 1.0f : 0.2f + 0.7f * unit(random));
            port.save();
            port.transform(GraphicsMatrix(0.8 + 0.4 * unit(random), 0.3 * step(1), 0.3 * step(1), 0.8 + 0.4 * unit(random),
                                          step(width / 10), step(height / 10)));
            port.circle(x(random), y(random), 2 + 40 * unit(random));
            port.fill();
            port.set_line_width(2);
            port.circle(x(random), y(random), 2 + 40 * unit(random));
            port.stroke();
            port.restore();
            port.end_transparency_group();
        } else {  // text
            port.set_font_face(UTF8String(random() % 2 == 0 ? "DejaVuSans" : "LiberationSerif"));
            port.set_font_size(6 + 20 * unit(random));
            port.set_tracking(random() % 2 == 0 ? 0 : 2 * unit(random) - 0.5f);
            port.show_text(x(random), y(random), UTF8String("Cartography \u00c6r\u00f8 1569"));
        }
    }
}
