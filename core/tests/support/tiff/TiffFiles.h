#pragma once
// TIFF files of 8-bit samples that the raster tests write as sources and read back from outside
// tools (gdalwarp), through the raster format library and the image model's file adapter.

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "runtime/files/FileAccess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes a width x height RGBA TIFF at 8 bits whose pixel (x, y) is pixel(x, y) (red in the low
// byte).
inline void WriteRGBATiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                          const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel) {
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&io));
    ASSERT_TRUE(writer && writer->SetFormat(LumRasterFormat::kRGBSpace, width, height, 8, 4, true));
    std::vector<std::uint8_t> row(std::size_t{width} * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<std::uint8_t>(p >> (8 * k));
        }
        ASSERT_TRUE(writer->WriteRow(row.data()));
    }
}

// The rows of a TIFF, as its samples lie (3 bytes a pixel for the RGB that gdalwarp writes), with
// its size; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadTiffRows(const std::string& path, std::uint32_t& width, std::uint32_t& height) {
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kRead));
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFReader> reader(LumRasterFormat::TIFFReaderFactory(&io));
    if (!reader) return {};
    width = reader->Width();
    height = reader->Height();
    std::vector<std::uint8_t> rows(std::size_t{reader->RowBytes()} * height);
    for (std::uint32_t y = 0; y < height; ++y)
        if (!reader->ReadRow(rows.data() + std::size_t{y} * reader->RowBytes())) return {};
    return rows;
}
