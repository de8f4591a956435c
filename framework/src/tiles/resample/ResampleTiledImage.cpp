/*
 * Scales a tiled image into a new one. ResampleTiledImage checks the format, has the factory make
 * the destination and picks the instantiation for the sample type and samples per pixel; Resample
 * then takes Bilinear or, for a source one pixel thin, Nearest. Both prepare their column lookup
 * once, then for each destination row read the source rows it needs with GetRect, compute into a
 * row buffer and store that with CopyTile.
 */
#include "tiles/resample/ResampleTiledImage.h"

#include "tiles/decimation/SpecialDecimation.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/persist/Progress.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace TiledImageUtils {

namespace {

// The next pixel, source[index + 1], gets the remaining 256 - weight: a weight of 64 mixes a
// quarter of source[index] with three quarters of its neighbour.
struct Entry {
    std::uint32_t index;
    std::int32_t weight;  // of source[index], in 256ths; outside 0..256 where it extrapolates
};

std::vector<Entry> Table(std::uint32_t sourceSize, std::uint32_t destinationSize) {
    std::vector<Entry> table;
    table.reserve(destinationSize);
    SpecialDecimation::ComputeGoodMapping(sourceSize, destinationSize, [&](std::uint32_t index, double fraction) {
        // Truncation goes toward zero on both sides: 0.3 gives 76, -0.3 gives -76. Bilinear looks
        // entries up by destination position, so they have to arrive one a position, in ascending
        // order.
        table.push_back({index, static_cast<std::int32_t>(std::trunc(fraction * 256))});
    });
    return table;
}

template <class Sample, unsigned SPP>
void Bilinear(const std::shared_ptr<ITiledImage>& source, const std::shared_ptr<ITiledImage>& destination, bool showProgress) {
    constexpr std::int64_t kMax = sizeof(Sample) == 1 ? 0xFF : 0xFFFF;
    const std::uint32_t sw = source->Width(), sh = source->Height();
    const std::uint32_t nw = destination->Width(), nh = destination->Height();
    const std::vector<Entry> columns = Table(sw, nw), rows = Table(sh, nh);
    std::vector<Sample> sourceRows(std::size_t{sw} * SPP * 2), out(std::size_t{nw} * SPP);
    std::optional<Progress::Level> progress;
    if (showProgress) progress.emplace(0, nh, UTF8String());
    for (std::uint32_t y = 0; y < nh; ++y) {
        if (showProgress) Progress::SetCurrent(y, y + 1);
        const Entry row = rows[y];
        // Reads rows row.index and row.index + 1, packed without gaps. An index above sh - 2 would
        // reach past the image, and the transfer would throw.
        GetRect(source, 0, row.index, sw, 2, sourceRows.data(), static_cast<std::int32_t>(sw * SPP * sizeof(Sample)));
        const Sample* top = sourceRows.data();
        const Sample* bottom = top + std::size_t{sw} * SPP;
        const std::int64_t wy = row.weight;
        Sample* d = out.data();
        for (std::uint32_t x = 0; x < nw; ++x, d += SPP) {
            const Entry column = columns[x];
            const std::int64_t wx = column.weight;
            const Sample* t0 = top + std::size_t{column.index} * SPP;
            const Sample* b0 = bottom + std::size_t{column.index} * SPP;
            std::int64_t value[SPP];
            for (unsigned k = 0; k < SPP; ++k) {
                // t0[SPP + k] is the same sample one pixel to the right. With 100 on the left, 200
                // on the right and wx = 64 this is 200 * 192 + 64 * 100 = 44800, or 175 * 256; the
                // row weights bring in another 256, and the shift by 16 removes both. For 16-bit
                // samples the sum before the shift exceeds 32 bits.
                const std::int64_t upper = t0[SPP + k] * (256 - wx) + wx * t0[k];
                const std::int64_t lower = b0[SPP + k] * (256 - wx) + wx * b0[k];
                // An arithmetic shift: the floor of the exact value also where extrapolation
                // makes it negative.
                value[k] = std::clamp<std::int64_t>((upper * wy + lower * (256 - wy)) >> 16, 0, kMax);
            }
            // Alpha is the last sample, so colour is capped only once the whole pixel is computed:
            // colour 250 with alpha 200 is stored as 200.
            for (unsigned k = 0; k + 1 < SPP; ++k) d[k] = static_cast<Sample>(std::min(value[k], value[SPP - 1]));
            d[SPP - 1] = static_cast<Sample>(value[SPP - 1]);
        }
        CopyTile(destination, 0, y, nw, 1, out.data(), 0);
    }
}

template <class Sample, unsigned SPP>
void Nearest(const std::shared_ptr<ITiledImage>& source, const std::shared_ptr<ITiledImage>& destination, bool showProgress) {
    const std::uint32_t sw = source->Width(), sh = source->Height();
    const std::uint32_t nw = destination->Width(), nh = destination->Height();
    std::vector<std::uint32_t> samples(std::size_t{nw} * SPP);
    for (std::size_t s = 0; s < samples.size(); ++s) {
        // Integer s / SPP is the destination pixel, s % SPP the sample within it. Going from 10
        // columns to 4 with SPP = 4, s = 13 is pixel 3, sample 1: 3 / 4 * 10 = 7.5 gives column 7,
        // so source sample 29.
        const auto column = static_cast<std::uint32_t>(std::trunc(static_cast<double>(s / SPP) / nw * sw));
        samples[s] = column * SPP + static_cast<std::uint32_t>(s % SPP);
    }
    std::vector<Sample> in(std::size_t{sw} * SPP), out(samples.size());
    std::optional<Progress::Level> progress;
    if (showProgress) progress.emplace(0, nh, UTF8String());
    for (std::uint32_t y = 0; y < nh; ++y) {
        if (showProgress) Progress::SetCurrent(y, y + 1);
        const auto row = static_cast<std::uint32_t>(std::trunc(static_cast<double>(y) / nh * sh));
        GetRect(source, 0, row, sw, 1, in.data(), 0);
        for (std::size_t s = 0; s < samples.size(); ++s) out[s] = in[samples[s]];
        // With a single row the stride is never needed, so 0 will do.
        CopyTile(destination, 0, y, nw, 1, out.data(), 0);
    }
}

template <class Sample, unsigned SPP>
void Resample(const std::shared_ptr<ITiledImage>& source, const std::shared_ptr<ITiledImage>& destination, bool showProgress) {
    // Bilinear reads a pixel and its right and lower neighbours, so it needs two pixels each way;
    // a 1 x 500 source goes to Nearest.
    if (source->Width() >= 2 && source->Height() >= 2) Bilinear<Sample, SPP>(source, destination, showProgress);
    else Nearest<Sample, SPP>(source, destination, showProgress);
}

}  // namespace

std::shared_ptr<ITiledImage> ResampleTiledImage(TiledImageFactory factory, const std::shared_ptr<ITiledImage>& source,
                                                std::uint32_t newWidth, std::uint32_t newHeight, bool showProgress) {
    const std::uint32_t bits = source->BitsPerSample(), samples = source->SamplesPerPixel();
    if ((bits != 8 && bits != 16) || (samples != 2 && samples != 4)) throw Formatting::Exception("Unsupported image attributes");
    std::shared_ptr<ITiledImage> destination = factory(bits / 8, samples, newWidth, newHeight);
    factory = nullptr;
    if (!destination) throw Formatting::Exception("Unsupported image attributes");
    // Has to come before the dispatch: for a source of width 0, Nearest would index an empty row
    // buffer.
    if (source->Width() == 0 || source->Height() == 0 || newWidth == 0 || newHeight == 0) return destination;
    // The sum tells the four formats apart: 8 + 2, 8 + 4, 16 + 2 and 16 + 4 give 10, 12, 18 and
    // 20.
    switch (bits + samples) {
    case 10: Resample<std::uint8_t, 2>(source, destination, showProgress); break;
    case 12: Resample<std::uint8_t, 4>(source, destination, showProgress); break;
    case 18: Resample<std::uint16_t, 2>(source, destination, showProgress); break;
    default: Resample<std::uint16_t, 4>(source, destination, showProgress); break;
    }
    return destination;
}

}  // namespace TiledImageUtils
