#pragma once
// The picture the loading benchmarks read: a map-like RGB JPEG (quality 90) written row by row
// with the raster format library into a temporary file, and the loader's whole road from a file
// into a tiled image.

#include "MapLikePixels.h"

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/loading/LumRasterFormatLoader.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace JpegLoading {

// Writes the JPEG; returns its path.
inline std::string WriteMapJpeg(std::uint32_t width, std::uint32_t height) {
    const std::string path = std::filesystem::temp_directory_path() / ("lum-bench-map-" + std::to_string(getpid()) + ".jpg");
    LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::IJPEGWriter* writer = LumRasterFormat::JPEGWriterFactory(&stream);
    if (!writer || !writer->SetQuality(90) || !writer->SetFormat(LumRasterFormat::kRGBSpace, width, height, 8, 3, false))
        throw std::runtime_error("cannot write the benchmark's JPEG");
    std::vector<std::uint8_t> row(std::size_t{width} * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        MapLikePixels::Row(y, width, 3, row.data());
        if (!writer->WriteRow(row.data())) throw std::runtime_error("cannot write the benchmark's JPEG");
    }
    LumRasterFormat::DisposeReaderWriter(writer);
    return path;
}

// The whole file loaded into `image` (of its size, 8-bit RGBA), or into a new swapped tiled
// image when `image` is empty, as a placed image loads it.
inline std::shared_ptr<ITiledImage> Load(const std::string& path, std::shared_ptr<ITiledImage> image = nullptr,
                                         LumRasterFormatLoader::Decoding decoding = LumRasterFormatLoader::Decoding::kAuto) {
    LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kRead));
    LumRasterFormat::IJPEGReader* reader = LumRasterFormat::JPEGReaderFactory(&stream);
    if (!reader) throw std::runtime_error("cannot read the benchmark's JPEG");
    {
        LumRasterFormatLoader loader(reader, decoding);
        if (!image)
            image = MakeTemporaryTiledImageFactory()(loader.BytesPerSample(), loader.SamplesPerPixel(), reader->Width(),
                                                     reader->Height());
        loader.Load(image, 0, 0, reader->Width() - 1, reader->Height() - 1, nullptr);
    }
    LumRasterFormat::DisposeReaderWriter(reader);
    return image;
}

}  // namespace JpegLoading
