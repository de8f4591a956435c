/*
 * Turns tiles of raw rows into stored byte blocks in a file and back. The writer appends each tile
 * at the end of the file, keeps its offset, length and method in three parallel arrays, and puts
 * those arrays into the file only in Close, which must therefore come last. The reader loads the
 * same arrays in its constructor; after that a tile is found by its row-major position, its entry
 * is checked and its bytes are read or expanded into the caller's buffer. Both sides take a tile's
 * extent from DimensionsOf, so they agree on its size.
 */
#include "tiles/archive/PixelArchive.h"

#include "runtime/archive/ArchiveFile.h"
#include "runtime/errors/Assertion.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/LZJB.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "the tile index's arrays are copied as they lie in memory");

namespace PixelArchives {

std::uint32_t Geometry::TilesWide() const noexcept {
    // The sum needs 64 bits because imageWidth + tileWidth - 1 can pass 32; the quotient never
    // exceeds imageWidth, so the cast loses nothing. 1000 pixels in tiles of 256 give 1255 / 256 =
    // 4.
    return tileWidth == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{imageWidth} + tileWidth - 1) / tileWidth);
}

std::uint32_t Geometry::TilesHigh() const noexcept {
    return tileHeight == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{imageHeight} + tileHeight - 1) / tileHeight);
}

}  // namespace PixelArchives

namespace {

using namespace PixelArchives;

// Also the lowest offset a stored tile can have, which the reader's checks rely on.
constexpr std::uint64_t kHeadBytes = 32;
constexpr std::uint64_t kIndexHeadBytes = 29;  // version byte and seven words
// Offset, length and method of one tile. They lie in three separate arrays, so this size serves
// for totals and not as a stride.
constexpr std::uint64_t kEntryBytes = 8 + 4 + 1;
constexpr std::uint64_t kSignatureBytes = 16;

[[noreturn]] void Corrupted() { throw Formatting::Exception("Pixel archive has been corrupted."); }
[[noreturn]] void UnknownMethod() { throw Formatting::Exception("Unknown compression method in pixel archive"); }

void CheckBufferSize(const PixelArchive::Dimensions& dimensions, std::uint32_t bufferSize) {
    LUM_ASSERT(bufferSize == (dimensions.fY1 - dimensions.fY0) * dimensions.fRowBytes);
}

// The most bytes `stored` bytes of `method` can expand to: an LZJB group of eight longest
// matches is 17 bytes for 528, and deflate expands at most 1032 to 1.
std::uint64_t ExpansionBound(std::uint8_t method, std::uint64_t stored) {
    switch (method) {
    case kMethodStored: return stored;
    // 528 / 17 is a little over 31, rounded up to 32.
    case kMethodLZJB: return stored * 32;
    // Stands for zlib; CheckTile has refused other values before it asks. A 32-bit length times
    // 1032 stays well inside 64 bits.
    default: return stored * 1032 + 64;
    }
}

}  // namespace

// ---- reader ----

PixelArchive::Dimensions PixelArchive::DimensionsOf(const Geometry& g, std::uint32_t column, std::uint32_t row) noexcept {
    Dimensions d{};
    // For a column below TilesWide the product is less than imageWidth, so 32 bits are enough; the
    // same goes for rows.
    d.fX0 = column * g.tileWidth;
    d.fY0 = row * g.tileHeight;
    // The far edge can pass 32 bits before it is cut, hence the 64-bit sum. With 1000 pixels and
    // tiles of 256, column 3 starts at 768 and ends at min(1000, 1024) = 1000.
    d.fX1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(g.imageWidth, std::uint64_t{d.fX0} + g.tileWidth));
    d.fY1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(g.imageHeight, std::uint64_t{d.fY0} + g.tileHeight));
    d.fRowBytes = ((d.fX1 - d.fX0) * g.samplesPerPixel * g.bitsPerSample) >> 3;
    return d;
}

PixelArchive::PixelArchive(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)) {
    const std::uint64_t size = fFile->GetSize();
    // This also keeps the subtraction of the signature's size below from wrapping.
    if (size < kHeadBytes + 8) return;
    std::array<std::uint8_t, 16> head{}, tail{};
    fFile->SetPointer(File::kSeekBegin, 0);
    fFile->Read(head.data(), head.size());
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(size - kSignatureBytes));
    fFile->Read(tail.data(), tail.size());
    if (head != kSignature || tail != kSignature) return;
    fFile->SetPointer(File::kSeekBegin, 16);
    fIndexOffset = ArchiveFile::ReadUInt64(*fFile);
    ArchiveFile::ReadUInt64(*fFile);  // reserved
    // The size test stands before the subtraction so that the unsigned difference cannot wrap. The
    // smallest archive, one without tiles, has 32 + 29 + 16 = 77 bytes.
    if (fIndexOffset < kHeadBytes || size < kHeadBytes + kIndexHeadBytes + kSignatureBytes ||
        fIndexOffset > size - kSignatureBytes - kIndexHeadBytes)
        Corrupted();
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fIndexOffset));
    std::uint8_t version = 0;
    fFile->Read(&version, 1);
    if (version != 0) throw Formatting::Exception("This version of Lumora is too old to read the pixel archive");
    Geometry g;
    // The order of the pointers is the order of the words in the file and must match the list in
    // Close.
    for (std::uint32_t* word : {&g.bitsPerSample, &g.samplesPerPixel, &g.imageWidth, &g.imageHeight, &g.tileWidth, &g.tileHeight})
        *word = ArchiveFile::ReadUInt32(*fFile);
    ArchiveFile::ReadUInt32(*fFile);  // reserved
    // Must precede the entry count: a tile size of 0 makes TilesWide or TilesHigh 0, and the file
    // could then pass for an archive without tiles.
    if (g.tileWidth == 0 || g.tileHeight == 0) Corrupted();
    // A whole tile's bytes must be expressible as a buffer size.
    const std::uint64_t tileBits = std::uint64_t{g.tileWidth} * g.samplesPerPixel * g.bitsPerSample;
    // The first test limits the row to 32 bits, so the product with a 32-bit height in the second
    // fits in 64.
    if (tileBits / 8 > 0xFFFFFFFFu || (tileBits / 8) * g.tileHeight > 0xFFFFFFFFu) Corrupted();
    // The index holds exactly N entries before the closing signature.
    const std::uint64_t n = std::uint64_t{g.TilesWide()} * g.TilesHigh();
    const std::uint64_t entries = size - kSignatureBytes - fIndexOffset - kIndexHeadBytes;
    // Dividing the bytes present avoids multiplying n by 13, which could overflow. It also ties
    // the resizes below to the file's real size: 4 x 8 tiles need exactly 32 x 13 = 416 bytes
    // here.
    if (entries % kEntryBytes != 0 || entries / kEntryBytes != n) Corrupted();
    fOffsets.resize(n);
    fLengths.resize(n);
    fMethods.resize(n);
    fFile->Read(fOffsets.data(), n * sizeof(std::uint64_t));
    fFile->Read(fLengths.data(), n * sizeof(std::uint32_t));
    fFile->Read(fMethods.data(), n);
    fGeometry = g;
    // Set last, so the early returns above leave the object unreadable with an empty geometry.
    fReadable = true;
}

PixelArchive::Dimensions PixelArchive::TileDimensions(std::uint32_t column, std::uint32_t row) const noexcept {
    return DimensionsOf(fGeometry, column, row);
}

std::size_t PixelArchive::Position(std::uint32_t column, std::uint32_t row) const noexcept {
    // Row-major, as the writer fills the arrays: column 3, row 7 in a grid 4 tiles wide is entry 3
    // + 7 x 4 = 31.
    return std::size_t{column} + std::size_t{row} * fGeometry.TilesWide();
}

void PixelArchive::CheckTile(std::uint32_t column, std::uint32_t row) const {
    const std::size_t p = Position(column, row);
    const std::uint8_t method = fMethods[p];
    // The methods are numbered 0 to 2 without gaps, so one comparison finds the unknown ones. It
    // must come before ExpansionBound, which would treat them as zlib.
    if (method > kMethodZlib) UnknownMethod();
    const Dimensions d = TileDimensions(column, row);
    const std::uint64_t tileBytes = std::uint64_t{d.fY1 - d.fY0} * d.fRowBytes;
    const std::uint64_t offset = fOffsets[p], length = fLengths[p];
    // Comparing length with the room left avoids offset + length, which could wrap; the test of
    // offset before it keeps that difference from going negative. Entries of length 0 skip the
    // test because a tile never written has offset 0.
    if (length != 0 && (offset < kHeadBytes || offset > fIndexOffset || length > fIndexOffset - offset)) Corrupted();
    // A tile never written has method 0 and length 0, so its bound is 0 and it fails here if it
    // should hold any bytes. 100 bytes of LZJB can justify a tile of at most 3200.
    if (tileBytes > ExpansionBound(method, length)) Corrupted();
}

void PixelArchive::ReadRows(void* buffer, std::uint32_t bufferSize, std::uint32_t column, std::uint32_t row) {
    const Dimensions dimensions = TileDimensions(column, row);
    CheckBufferSize(dimensions, bufferSize);
    // Comes before the seek and the reads, so the offset and method used below are already known
    // to be in range.
    CheckTile(column, row);
    const std::size_t p = Position(column, row);
    const std::uint8_t method = fMethods[p];
    const std::uint32_t n = fLengths[p];
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fOffsets[p]));
    switch (method) {
    case kMethodStored:
        if (n != bufferSize) Corrupted();
        fFile->Read(buffer, n);
        return;
    case kMethodLZJB:
        // Refuses lengths that do not suit the tile before the scratch buffer grows, and makes
        // sure that the block header read below is there.
        if (n > std::uint64_t{bufferSize} + LZJB::kBlockHeaderBytes || n < LZJB::kBlockHeaderBytes) Corrupted();
        if (fScratch.size() < n) fScratch.resize(n);
        fFile->Read(fScratch.data(), n);
        // DecompressBlock is not told the buffer's size, so the length the block declares must
        // equal bufferSize first; the order of the two operands matters.
        if (LZJB::BlockUncompressedLength(fScratch.data()) != bufferSize || !LZJB::DecompressBlock(buffer, fScratch.data(), n))
            Corrupted();
        return;
    default: {
        if (n > compressBound(bufferSize)) Corrupted();
        if (fScratch.size() < n) fScratch.resize(n);
        fFile->Read(fScratch.data(), n);
        // Holds the buffer's capacity on entry and the bytes produced on return. A stream that
        // ends early can still give Z_OK, hence the second comparison below.
        uLongf length = bufferSize;
        const int result = uncompress(static_cast<Bytef*>(buffer), &length, fScratch.data(), n);
        // Lack of memory says nothing about the file, so it is kept apart from corruption.
        if (result == Z_MEM_ERROR) throw std::bad_alloc();
        if (result != Z_OK || length != bufferSize) Corrupted();
        return;
    }
    }
}

// ---- writer ----

PixelArchiveWriter::PixelArchiveWriter(std::shared_ptr<File::IFileAccess> file, std::uint32_t bitsPerSample,
                                       std::uint32_t samplesPerPixel, std::uint32_t imageWidth, std::uint32_t imageHeight,
                                       std::uint32_t tileWidth, std::uint32_t tileHeight)
    : fFile(std::move(file)), fGeometry{bitsPerSample, samplesPerPixel, imageWidth, imageHeight, tileWidth, tileHeight} {
    LUM_ASSERT(tileWidth != 0 && tileHeight != 0);
    const std::size_t n = std::size_t{fGeometry.TilesWide()} * fGeometry.TilesHigh();
    // Zeros in all three arrays mark a tile as not yet written.
    fOffsets.assign(n, 0);
    fLengths.assign(n, 0);
    fMethods.assign(n, 0);
    fFile->SetSize(0);
    fFile->SetPointer(File::kSeekBegin, 0);
    // Bytes 16 to 31 stay zero; Close fills in the index offset at 16. Writing the whole head now
    // puts the end of the file at 32, where the first WriteRows appends.
    std::uint8_t head[kHeadBytes] = {};
    std::memcpy(head, kSignature.data(), kSignature.size());
    fFile->Write(head, sizeof head);
}

PixelArchive::Dimensions PixelArchiveWriter::TileDimensions(std::uint32_t column, std::uint32_t row) const noexcept {
    return PixelArchive::DimensionsOf(fGeometry, column, row);
}

void PixelArchiveWriter::WriteRows(const void* buffer, std::uint32_t bufferSize, std::uint32_t column, std::uint32_t row) {
    const PixelArchive::Dimensions dimensions = TileDimensions(column, row);
    CheckBufferSize(dimensions, bufferSize);
    // Must stay the same formula as PixelArchive::Position, or tiles would be read back in other
    // places.
    const std::size_t p = std::size_t{column} + std::size_t{row} * fGeometry.TilesWide();
    const void* stored = buffer;
    std::size_t length = bufferSize;
    switch (fMethod) {
    case kMethodStored: break;
    case kMethodLZJB:
        // CompressBlock gets no capacity, so the scratch buffer must hold the bound for this size
        // beforehand.
        if (fScratch.size() < LZJB::BlockBound(bufferSize)) fScratch.resize(LZJB::BlockBound(bufferSize));
        length = LZJB::CompressBlock(fScratch.data(), buffer, bufferSize);
        stored = fScratch.data();
        break;
    case kMethodZlib: {
        // Goes in as the room available and comes back as the compressed length.
        uLongf bound = compressBound(bufferSize);
        if (fScratch.size() < bound) fScratch.resize(bound);
        const int result = compress2(fScratch.data(), &bound, static_cast<const Bytef*>(buffer), bufferSize, 9);
        if (result == Z_MEM_ERROR) throw std::bad_alloc();
        if (result != Z_OK) throw Formatting::Exception("Error while compressing pixel archive");
        length = bound;
        stored = fScratch.data();
        break;
    }
    default: UnknownMethod();
    }
    // The end is looked up after compression, so a failure there leaves the file untouched. When a
    // tile is written again, its older bytes stay in the file with no entry pointing at them.
    const std::uint64_t offset = fFile->GetSize();
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset));
    fFile->Write(stored, length);
    // The entry changes only after Write has returned; if that throws, the tile keeps its earlier
    // entry.
    fMethods[p] = fMethod;
    fOffsets[p] = offset;
    fLengths[p] = static_cast<std::uint32_t>(length);
}

void PixelArchiveWriter::Close() {
    const std::uint64_t indexOffset = fFile->GetSize();
    const std::size_t n = fOffsets.size();
    // The vector starts zeroed, which supplies the version byte skipped below. For 32 tiles it
    // takes 29 + 416 + 16 = 461 bytes.
    std::vector<std::uint8_t> index(kIndexHeadBytes + n * kEntryBytes + kSignatureBytes);
    std::uint8_t* at = index.data() + 1;  // version 0
    for (const std::uint32_t word : {fGeometry.bitsPerSample, fGeometry.samplesPerPixel, fGeometry.imageWidth,
                                     fGeometry.imageHeight, fGeometry.tileWidth, fGeometry.tileHeight, 0u}) {
        std::memcpy(at, &word, 4);
        at += 4;
    }
    std::memcpy(at, fOffsets.data(), n * 8);
    at += n * 8;
    std::memcpy(at, fLengths.data(), n * 4);
    at += n * 4;
    std::memcpy(at, fMethods.data(), n);
    at += n;
    std::memcpy(at, kSignature.data(), kSignature.size());
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(indexOffset));
    fFile->Write(index.data(), index.size());
    // The head gets the offset only once the index is in the file, so it does not point at
    // something still to be written.
    fFile->SetPointer(File::kSeekBegin, 16);
    ArchiveFile::WriteUInt64(*fFile, indexOffset);
    fFile->SetPointer(File::kSeekEnd, 0);
}
