#pragma once
// TileBackingFile: the secondary store behind tiled images. It hands out logical tiles of 4096
// bytes with consecutive ids and keeps their contents in an anonymous temporary file ("lumtmp"
// in the temporary folder, gone when the object closes it or the process ends), except a tile
// whose 512 64-bit words are all equal (blank or single-coloured), which it keeps as that one
// word without touching the file. It knows nothing of pixels.
//
// File space is given out in sections of kTilesPerSection tiles (1 MiB), in the order in which
// logical sections first need it, and never taken back: a tile always returns to the same place
// when it becomes non-uniform again. Bookkeeping per tile: one bit and one 64-bit word.
//
// Every operation takes the object's own lock for its bookkeeping. Over a file of the operating
// system the tile's bytes move by positioned reads and writes outside that lock, so that threads
// writing back or reading distinct tiles do not wait for each other; over any other file the
// lock also covers the file I/O. One tile is never read and written at once (the tile cache sees
// to that: it calls ReadTile and WriteTile without holding its own lock, one operation per tile
// at a time). Held by shared pointer by the images that allocate from it; all its tiles must be
// unlocked in the tile cache when it dies.

#include "runtime/files/FileAccess.h"
#include "runtime/threads/PaddedLock.h"

#include <boost/dynamic_bitset.hpp>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class TileBackingFile {
public:
    static constexpr std::uint32_t kTileBytes = 4096;
    static constexpr std::uint32_t kTilesPerSection = 256;
    static constexpr std::uint32_t kUnmappedIndex = 0xFFFFFFFFu;
    // Logical ids are 32-bit: at most this many tiles per backing file.
    static constexpr std::uint64_t kMaxTiles = 0xFFFFFFFFu;

    // "TileBackingFile::Error: more than 4294967295 tiles requested".
    class Error : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    // A new, empty store over a new anonymous temporary file; File::Exception when none can be
    // made. Every tile starts as 512 copies of `fillValue`.
    explicit TileBackingFile(std::uint64_t fillValue);
    // The same over a file the caller supplies (empty, readable and writable).
    TileBackingFile(std::uint64_t fillValue, std::shared_ptr<File::IFileAccess> file);
    // Hands the file to the forget-callback, when one is registered, which drops its cached tiles
    // (nothing is written back); then closes the file, which deletes it.
    ~TileBackingFile();
    TileBackingFile(const TileBackingFile&) = delete;
    TileBackingFile& operator=(const TileBackingFile&) = delete;

    // What a dying backing file calls so that the process-wide tile cache keeps none of its tiles.
    // The cache sits above the backing file and registers its own when it is made; until then it
    // holds no tile and a dying file has nothing to forget. Null unregisters.
    using ForgetCallback = void (*)(TileBackingFile& file);
    static void RegisterForgetCallback(ForgetCallback forget) noexcept;

    // The id of one new tile: fTiles, which then grows by one. No file access.
    std::uint32_t NewTile();
    // `count` new tiles with consecutive ids; the first id (the tile count when count is 0).
    // Error, before anything changes, when the ids would pass kMaxTiles.
    std::uint32_t NewTiles(std::uint64_t count);

    // The tile's 4096 bytes into `tile`: from the file when it is stored, else the uniform word
    // repeated. File::Exception when the file fails.
    void ReadTile(std::uint32_t logical_tid, void* tile);
    // Stores 4096 bytes (read as 512 64-bit words; `tile` 8-byte aligned). A uniform tile only
    // records its word; any other is written to the tile's place in the file, mapping a new
    // section when its logical section has none. File::Exception when the file fails; the tile
    // then keeps its previous state when it was uniform before.
    void WriteTile(std::uint32_t logical_tid, const void* tile);
    // WriteTile for `count` distinct tiles at once (at most kMaxWriteBatch): the stored ones
    // whose places follow each other in the file go out in one system call. On File::Exception
    // a tile whose write did not complete keeps its previous state when it was uniform before
    // (tiles written before the failure may already be stored).
    static constexpr std::size_t kMaxWriteBatch = 64;
    void WriteTiles(const std::uint32_t* logical_tids, const void* const* tiles, std::size_t count);

    // Whether the tile is kept as one word repeated (never stored, or last written uniform), and
    // then that word into `word`. No file access.
    bool UniformWord(std::uint32_t logical_tid, std::uint64_t& word);
    // Keeps the tile as `word` repeated, as WriteTile of such a tile would, without a tile to
    // read; true when the tile read otherwise before (stored, or another word). No file access;
    // the place in the file of a stored tile stays its own.
    bool SetUniform(std::uint32_t logical_tid, std::uint64_t word);

    std::uint64_t FillValue() const noexcept { return fFillValue; }
    // Writes `word` into all 512 words of `tile` (8-byte aligned).
    static void FillWords(void* tile, std::uint64_t word) noexcept;
    // Whether all 512 words of `tile` are one word, that word into `word` (its first word either way).
    static bool UniformWords(const void* tile, std::uint64_t& word) noexcept;
    std::uint32_t TileCount();
    // Logical sections (ceil(tiles / 256)) and physical sections given out so far.
    std::uint32_t LogicalSections();
    std::uint32_t PhysicalSections();
    // The file's current length in bytes.
    std::uint64_t FileBytes();

private:
    // The byte offset of a tile of physical section s.
    static std::uint64_t Offset(std::uint32_t section, std::uint32_t logical_tid) noexcept {
        return (std::uint64_t{section} * kTilesPerSection + logical_tid % kTilesPerSection) * kTileBytes;
    }

    const std::uint64_t fFillValue;
    std::uint32_t fTiles = 0;
    boost::dynamic_bitset<std::uint64_t> fStoredTiles;
    std::vector<std::uint64_t> fUniformValues;
    std::vector<std::uint32_t> fLogicalToPhysicalSectionIndex;
    std::uint32_t fPhysicalSections = 0;
    std::shared_ptr<File::IFileAccess> fFile;
    File::Win32FileAccess* fPositioned;  // fFile when it offers positioned I/O, else null
    PaddedLock fLock;
};
