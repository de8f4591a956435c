#pragma once
// The pixel archive: one large raster image stored in rectangular tiles, each tile's rows
// compressed on their own and appended to a file, with a tile index at the end, so that any tile
// reads back alone. Neither class knows what the pixels mean: a pixel is SamplesPerPixel samples
// of BitsPerSample bits, packed in rows. Layout (little-endian):
//   0      16  signature 4f ce c3 15 3a fd 49 d1 9c 35 10 36 10 ee 8a 5d
//   16     8   offset of the tile index (0 until the writer closes)
//   24     8   reserved, 0
//   32     ..  the tiles' stored bytes, in the order written
//   index  1   index version 0, then 7 words: BitsPerSample, SamplesPerPixel, ImageWidth,
//              ImageHeight, TileWidth, TileHeight, 0; then N uint64 offsets, N uint32 lengths and
//              N uint8 methods (N = TilesWide x TilesHigh, tiles row-major)
//   end-16 16  the signature again
// Tile methods: 0 the bytes as they are, 1 one LZJB block (runtime/persist/LZJB.h), 2 zlib at
// level 9. Tiles on the right and bottom edges are cut at the image's edge.
//
// An archive object is used by one thread at a time (reading moves the file's position).

#include "runtime/files/FileAccess.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace PixelArchives {

constexpr std::array<std::uint8_t, 16> kSignature = {0x4f, 0xce, 0xc3, 0x15, 0x3a, 0xfd, 0x49, 0xd1,
                                                     0x9c, 0x35, 0x10, 0x36, 0x10, 0xee, 0x8a, 0x5d};
constexpr std::uint8_t kMethodStored = 0;
constexpr std::uint8_t kMethodLZJB = 1;
constexpr std::uint8_t kMethodZlib = 2;

// The geometry both classes share, and the arithmetic of tiles.
struct Geometry {
    std::uint32_t bitsPerSample = 0, samplesPerPixel = 0, imageWidth = 0, imageHeight = 0, tileWidth = 0, tileHeight = 0;
    // ceil(image / tile); 0 when the tile size is 0.
    std::uint32_t TilesWide() const noexcept;
    std::uint32_t TilesHigh() const noexcept;
};

}  // namespace PixelArchives

class PixelArchive {
public:
    // The extent of one tile: fX0, fY0 its top-left pixel, fX1, fY1 exclusive (cut at the image's
    // edge), fRowBytes = (fX1 - fX0) x SamplesPerPixel x BitsPerSample / 8, rounded down, in
    // 32-bit arithmetic. A tile's data is (fY1 - fY0) rows of fRowBytes bytes, top row first.
    struct Dimensions {
        std::uint32_t fX0, fY0, fX1, fY1, fRowBytes;
    };
    static Dimensions DimensionsOf(const PixelArchives::Geometry& geometry, std::uint32_t column, std::uint32_t row) noexcept;

    // Opens the archive. A file that merely is no pixel archive (shorter than 40 bytes, either
    // signature missing) stays unreadable without an error. Errors: an index version other than
    // 0: Formatting::Exception "This version of Lumora is too old to read the pixel archive"; a
    // tile index that cannot be right (placed outside the file, a tile size of 0, a tile of 4 GiB
    // or more, a length that is not that of N entries): "Pixel archive has been corrupted.";
    // the file's own errors.
    explicit PixelArchive(std::shared_ptr<File::IFileAccess> file);

    bool IsReadable() const noexcept { return fReadable; }
    // The geometry; only for a readable archive.
    std::uint32_t BitsPerSample() const noexcept { return fGeometry.bitsPerSample; }
    std::uint32_t SamplesPerPixel() const noexcept { return fGeometry.samplesPerPixel; }
    std::uint32_t ImageWidth() const noexcept { return fGeometry.imageWidth; }
    std::uint32_t ImageHeight() const noexcept { return fGeometry.imageHeight; }
    std::uint32_t TileWidth() const noexcept { return fGeometry.tileWidth; }
    std::uint32_t TileHeight() const noexcept { return fGeometry.tileHeight; }
    std::uint32_t TilesWide() const noexcept { return fGeometry.TilesWide(); }
    std::uint32_t TilesHigh() const noexcept { return fGeometry.TilesHigh(); }
    // Column < TilesWide and row < TilesHigh, as for every operation taking a tile.
    Dimensions TileDimensions(std::uint32_t column, std::uint32_t row) const noexcept;

    // Reads one tile into `buffer`, whose bufferSize must be (fY1 - fY0) x fRowBytes (else a failed
    // check, after which the size given is used). Errors: "Unknown compression method in pixel
    // archive"; "Pixel archive has been corrupted." for stored bytes that are not exactly the
    // tile (a tile never written reads so unless it is empty); std::bad_alloc when zlib runs out
    // of memory; the file's own errors. Nothing outside the buffer is written.
    void ReadRows(void* buffer, std::uint32_t bufferSize, std::uint32_t column, std::uint32_t row);
    // Throws what ReadRows would throw for the tile's index entry alone: an unknown method, stored
    // bytes outside the tiles' part of the file, or too few of them to expand to the tile's size.
    // Readers of outside archives call it before they allocate a tile's buffer.
    void CheckTile(std::uint32_t column, std::uint32_t row) const;

private:
    std::size_t Position(std::uint32_t column, std::uint32_t row) const noexcept;

    std::shared_ptr<File::IFileAccess> fFile;
    bool fReadable = false;
    PixelArchives::Geometry fGeometry;
    std::uint64_t fIndexOffset = 0;
    std::vector<std::uint64_t> fOffsets;
    std::vector<std::uint32_t> fLengths;
    std::vector<std::uint8_t> fMethods;
    std::vector<std::uint8_t> fScratch;
};

class PixelArchiveWriter {
public:
    // Empties the file and writes the head; the first tile's bytes begin at offset 32. A tile
    // width or height of 0 is a failed check (the archive then has no tiles).
    PixelArchiveWriter(std::shared_ptr<File::IFileAccess> file, std::uint32_t bitsPerSample, std::uint32_t samplesPerPixel,
                       std::uint32_t imageWidth, std::uint32_t imageHeight, std::uint32_t tileWidth, std::uint32_t tileHeight);

    std::uint32_t BitsPerSample() const noexcept { return fGeometry.bitsPerSample; }
    std::uint32_t SamplesPerPixel() const noexcept { return fGeometry.samplesPerPixel; }
    std::uint32_t ImageWidth() const noexcept { return fGeometry.imageWidth; }
    std::uint32_t ImageHeight() const noexcept { return fGeometry.imageHeight; }
    std::uint32_t TileWidth() const noexcept { return fGeometry.tileWidth; }
    std::uint32_t TileHeight() const noexcept { return fGeometry.tileHeight; }
    std::uint32_t TilesWide() const noexcept { return fGeometry.TilesWide(); }
    std::uint32_t TilesHigh() const noexcept { return fGeometry.TilesHigh(); }
    PixelArchive::Dimensions TileDimensions(std::uint32_t column, std::uint32_t row) const noexcept;

    // The method of the tiles written from now on (1 at first).
    void SetCompressionMethod(std::uint8_t method) noexcept { fMethod = method; }
    // Appends one tile (bufferSize as for PixelArchive::ReadRows); writing a tile again points
    // the index at the newer copy. Errors, before anything is written: "Unknown compression
    // method in pixel archive"; zlib's failure: std::bad_alloc for lack of memory, else "Error
    // while compressing pixel archive"; the file's own errors.
    void WriteRows(const void* buffer, std::uint32_t bufferSize, std::uint32_t column, std::uint32_t row);
    // Writes the tile index and the closing signature, and the index's offset into the head.
    // A writer destroyed without Close leaves an archive that readers reject.
    void Close();

private:
    std::shared_ptr<File::IFileAccess> fFile;
    PixelArchives::Geometry fGeometry;
    std::uint8_t fMethod = PixelArchives::kMethodLZJB;
    std::vector<std::uint64_t> fOffsets;
    std::vector<std::uint32_t> fLengths;
    std::vector<std::uint8_t> fMethods;
    std::vector<std::uint8_t> fScratch;
};
