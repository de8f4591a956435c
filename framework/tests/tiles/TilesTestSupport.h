#pragma once
// What the tests of the tiled image engine share: a file that can be made to fail or to stall
// like a full or slow disk, the failed checks an action reports, and patterned tiles.

#include "imaging/tiling/TiledImage.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include "BoxRecorder.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A temporary file whose writes fail with "no space left" while `full` is set or once
// `writesLeft` (when not negative) has run out, take `delayMilliseconds` each while it is set,
// and wait while `held` is set (counted in `writesHeld` as they arrive; a minute at most, so that
// a test that never lets go ends).
class FlakyDisk : public File::IFileAccess {
public:
    FlakyDisk() : fFile(File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))) {}

    std::atomic<bool> full{false};
    std::atomic<int> delayMilliseconds{0};
    std::atomic<int> writes{0};
    std::atomic<int> reads{0};
    std::atomic<int> writesLeft{-1};
    std::atomic<bool> held{false};
    std::atomic<int> writesHeld{0};

    UTF8String GetName() const override { return fFile->GetName(); }
    std::uint64_t GetSize() override { return fFile->GetSize(); }
    std::uint64_t GetPointer() override { return fFile->GetPointer(); }
    void SetSize(std::uint64_t size) override { fFile->SetSize(size); }
    void SetPointer(std::int32_t origin, std::int64_t offset) override { fFile->SetPointer(origin, offset); }
    void Read(void* destination, std::uint64_t count) override {
        ++reads;
        fFile->Read(destination, count);
    }
    void Write(const void* source, std::uint64_t count) override {
        if (int ms = delayMilliseconds.load(); ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (held) {
            ++writesHeld;
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (held && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (full || writesLeft == 0) throw File::Exception(28);  // ENOSPC
        if (writesLeft > 0) --writesLeft;
        ++writes;
        fFile->Write(source, count);
    }

private:
    std::shared_ptr<File::IFileAccess> fFile;
};

// The texts of the failed checks (assertion boxes, answered "skip") that `action` reports.
inline std::vector<std::string> FailedChecksDuring(const std::function<void()>& action) {
    BoxRecorder boxes(platform::kAnswerRetry);
    action();
    return boxes.Texts();
}

inline bool Mentions(const std::vector<std::string>& texts, const std::string& part) {
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// The FNV-1a 64-bit hash of bytes, as the reference scripts beside the tests compute it.
class Fnv1a {
public:
    void Add(const void* data, std::size_t length) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < length; ++i) fHash = (fHash ^ bytes[i]) * 0x100000001B3u;
    }
    std::uint64_t Hash() const { return fHash; }

private:
    std::uint64_t fHash = 0xCBF29CE484222325u;
};

// A tiled image that passes everything to another one: a test overrides what it watches.
class ForwardingTiledImage : public ITiledImage {
public:
    explicit ForwardingTiledImage(std::shared_ptr<ITiledImage> inner) : fInner(std::move(inner)) {}
    std::uint32_t BitsPerPixel() const override { return fInner->BitsPerPixel(); }
    std::uint32_t BitsPerSample() const override { return fInner->BitsPerSample(); }
    std::uint32_t SamplesPerPixel() const override { return fInner->SamplesPerPixel(); }
    std::uint32_t Width() const override { return fInner->Width(); }
    std::uint32_t Height() const override { return fInner->Height(); }
    std::uint32_t TileWidth() const override { return fInner->TileWidth(); }
    std::uint32_t TileHeight() const override { return fInner->TileHeight(); }
    std::uint32_t TilesAcross() const override { return fInner->TilesAcross(); }
    std::uint32_t TilesDown() const override { return fInner->TilesDown(); }
    void RetainTile(void* tile) override { fInner->RetainTile(tile); }
    void* GetTile(std::uint32_t index) override { return fInner->GetTile(index); }
    void* GetTileForOverwrite(std::uint32_t index) override { return fInner->GetTileForOverwrite(index); }
    void ReleaseTile(void* tile) override { fInner->ReleaseTile(tile); }
    void MarkTileChanged(std::uint32_t index) override { fInner->MarkTileChanged(index); }
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override { return fInner->TakeChangedTiles(); }

protected:
    std::shared_ptr<ITiledImage> fInner;
};
