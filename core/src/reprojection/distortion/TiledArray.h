#pragma once
// A width x height array of cells kept in square tiles of 11 x 11 cells, one 4096-byte slot a
// tile, so that a cell's row and column neighbours lie in the same page most of the time. Slots
// come in zero-filled chunks of 256 (1 MiB, the last chunk only as large as it needs to be);
// tiles are numbered row by row and tile t lives in chunk t / 256 at slot t % 256. Inside a tile
// the cells run row after row, 11 to a row.
//
// Everything is allocated at construction; a cell's address is then a few integer operations
// and no bounds test (the caller keeps column < width and row < height). Distinct cells may be
// written by different threads at once.

#include "runtime/exceptions/CodedError.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

// The array's error. Its codes are a pixel map's (PixelMap.h); the array raises kCantAllocate
// alone.
class TiledArrayError : public lum::CodedError<TiledArrayError> {
public:
    enum : std::int32_t { kCantAllocate = 1 };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {0, "TiledArrayError: IllegalPoint"},
        {kCantAllocate, "TiledArrayError: CantAllocate"},
        {2, "TiledArrayError: UninitializedIterator"},
        {3, "TiledArrayError: IteratingBeforeStart"},
        {4, "TiledArrayError: IteratingOffEnd"},
        {5, "TiledArrayError: MismatchedIterators"},
        {6, "TiledArrayError: ComparingDifferentIteratorTypes"},
    };
    static constexpr const char* kUnknownText = "TiledArrayError: unknown error";
};

template <class Cell>
class TiledArray {
    static_assert(std::is_trivially_copyable_v<Cell>, "cells are zero-filled memory");

public:
    static constexpr std::uint32_t kTileSide = 11;
    static constexpr std::size_t kSlotBytes = 4096;
    static constexpr std::size_t kSlotsPerChunk = 256;
    static_assert(sizeof(Cell) * kTileSide * kTileSide <= kSlotBytes, "a tile must fit its slot");

    using Error = TiledArrayError;

    // Allocates and zeroes every tile. Throws TiledArrayError kCantAllocate (having released what
    // it held) when the table or a chunk cannot be had.
    TiledArray(std::uint32_t width, std::uint32_t height)
        : fWidth(width), fHeight(height), fTilesAcross((std::uint64_t{width} + 10) / kTileSide),
          fTilesDown((std::uint64_t{height} + 10) / kTileSide) {
        try {
            // One spare tile column and row in the table, as the layout has always had.
            const std::uint64_t entries = (fTilesAcross + 1) * (fTilesDown + 1);
            const std::uint64_t tiles = fTilesAcross * fTilesDown;
            if (entries > std::uint64_t{1} << 40) throw Error(Error::kCantAllocate);
            fTable.assign(static_cast<std::size_t>(entries), nullptr);
            const std::uint64_t chunks = (tiles + kSlotsPerChunk - 1) / kSlotsPerChunk;
            fChunks.reserve(static_cast<std::size_t>(chunks));
            for (std::uint64_t c = 0; c < chunks; ++c) {
                const std::uint64_t slots = std::min<std::uint64_t>(kSlotsPerChunk, tiles - c * kSlotsPerChunk);
                // calloc: the zeroed pages are the system's, touched only when written.
                void* memory = std::calloc(static_cast<std::size_t>(slots), kSlotBytes);
                if (!memory) throw Error(Error::kCantAllocate);
                fChunks.emplace_back(static_cast<unsigned char*>(memory));
            }
            for (std::uint64_t tr = 0; tr < fTilesDown; ++tr)
                for (std::uint64_t tc = 0; tc < fTilesAcross; ++tc) {
                    const std::uint64_t t = tr * fTilesAcross + tc;
                    fTable[tc + tr * (fTilesAcross + 1)] = reinterpret_cast<Cell*>(
                        fChunks[t / kSlotsPerChunk].get() + (t % kSlotsPerChunk) * kSlotBytes);
                }
        } catch (const Error&) {
            throw;
        } catch (const std::exception&) {  // bad_alloc, length_error of the table or chunk list
            throw Error(Error::kCantAllocate);
        }
    }
    TiledArray(const TiledArray&) = delete;
    TiledArray& operator=(const TiledArray&) = delete;

    std::uint32_t Width() const noexcept { return fWidth; }
    std::uint32_t Height() const noexcept { return fHeight; }

    Cell* At(std::uint32_t column, std::uint32_t row) noexcept {
        return fTable[column / kTileSide + (row / kTileSide) * (fTilesAcross + 1)] +
               (row % kTileSide) * kTileSide + column % kTileSide;
    }
    const Cell* At(std::uint32_t column, std::uint32_t row) const noexcept {
        return const_cast<TiledArray*>(this)->At(column, row);
    }
    Cell Get(std::uint32_t column, std::uint32_t row) const noexcept { return *At(column, row); }

    // Walks one row to the right from a given column: the next cell in memory, except after
    // every 11th, where it moves to the next tile.
    class RowCursor {
    public:
        RowCursor(TiledArray& array, std::uint32_t column, std::uint32_t row) noexcept
            : fArray(array), fColumn(column), fRow(row), fCell(array.At(column, row)) {}
        Cell& operator*() const noexcept { return *fCell; }
        Cell* operator->() const noexcept { return fCell; }
        RowCursor& operator++() noexcept {
            ++fColumn;
            if (fColumn % kTileSide == 0)
                fCell = fColumn / kTileSide < fArray.fTilesAcross ? fArray.At(fColumn, fRow) : nullptr;
            else
                ++fCell;
            return *this;
        }
        std::uint32_t Column() const noexcept { return fColumn; }

    private:
        TiledArray& fArray;
        std::uint32_t fColumn;
        std::uint32_t fRow;
        Cell* fCell;
    };

private:
    struct Free {
        void operator()(unsigned char* p) const noexcept { std::free(p); }
    };

    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::uint64_t fTilesAcross;
    std::uint64_t fTilesDown;
    std::vector<Cell*> fTable;
    std::vector<std::unique_ptr<unsigned char, Free>> fChunks;
};
