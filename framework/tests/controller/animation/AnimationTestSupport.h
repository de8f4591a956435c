#pragma once
// What the animation tests share: a folder of frame files, small TIFF files written and read
// through the raster format library, and ticking an export controller as the progress dialog
// does (the thread-rendered objects publishing between ticks as the message window lets them).

#include "controller/animation/AnimationExport.h"

#include "DrainedErrorQueue.h"
#include "TestRoot.h"
#include "ToolRun.h"

#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace AnimationTest {

// 8-bit pixels of a TIFF as read back, channels interleaved.
struct Pixels {
    std::uint32_t width = 0, height = 0, channels = 0;
    bool alpha = false;
    std::vector<std::uint8_t> samples;
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const {
        return &samples[(std::size_t(y) * width + x) * channels];
    }
};

// Writes an 8-bit RGB (or RGBA) TIFF whose pixel (x, y) is pixel(x, y) (R, G, B, A).
inline void WriteTiff(const std::string& path, std::uint32_t width, std::uint32_t height, bool alpha,
                      const std::function<std::array<std::uint8_t, 4>(std::uint32_t, std::uint32_t)>& pixel) {
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kCreate));
    auto* writer = LumRasterFormat::TIFFWriterFactory(&io);
    ASSERT_NE(writer, nullptr);
    const std::uint32_t channels = alpha ? 4 : 3;
    ASSERT_TRUE(writer->SetFormat(LumRasterFormat::kRGBSpace, width, height, 8, channels, alpha));
    std::vector<std::uint8_t> row(std::size_t(width) * channels);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto p = pixel(x, y);
            for (std::uint32_t c = 0; c < channels; ++c) row[std::size_t(x) * channels + c] = p[c];
        }
        ASSERT_TRUE(writer->WriteRow(row.data()));
    }
    LumRasterFormat::DisposeReaderWriter(writer);
}

// The TIFF's pixels (alpha accepted); empty when it does not read.
inline Pixels ReadTiff(const std::string& path) {
    Pixels out;
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kRead));
    auto* reader = LumRasterFormat::TIFFReaderFactory(&io);
    if (!reader) return out;
    if (reader->HasAlpha()) reader->AcceptAlpha();
    out.width = reader->Width();
    out.height = reader->Height();
    out.channels = reader->Channels();
    out.alpha = reader->HasAlpha();
    out.samples.resize(std::size_t(out.width) * out.height * out.channels);
    bool ok = reader->BitsPerChannel() == 8;
    for (std::uint32_t y = 0; ok && y < out.height; ++y)
        ok = reader->ReadRow(&out.samples[std::size_t(y) * out.width * out.channels]);
    LumRasterFormat::DisposeReaderWriter(reader);
    if (!ok) out = Pixels{};
    return out;
}

// The sorted names of a folder's files.
inline std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file's bytes.
inline std::string ReadWholeBytes(const std::string& path) {
    std::string bytes;
    File::ReadAll(UTF8String(path), bytes);
    return bytes;
}

// What the UI thread does between two timer ticks of the dialog: the message window publishes
// the rendered objects' changes (they leave the drawing set once their worker has ended).
inline void BetweenTicks() {
    ThreadRenderedMessageWindow& window = ThreadRenderedMessageWindows::Get();
    window.Pump();
    window.Tick();
    ThreadRenderedObjectManager::Instance().PublishPendingChanges();
}

// Ticks until `until` holds or a tick answers false; fails the test after two minutes. Whether
// `until` held.
inline bool TickUntil(IAnimationProgress& progress, const std::function<bool()>& until) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!until()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the export did not get there in two minutes";
            return false;
        }
        BetweenTicks();
        if (!progress.TimerCallback()) return until();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Ticks until a tick answers false (the export failed or is complete); fails the test after two
// minutes.
inline void TickToEnd(IAnimationProgress& progress) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        BetweenTicks();
        if (!progress.TimerCallback()) return;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the export did not end in two minutes";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The four progress lines, joined by " | ".
inline std::string Texts(IAnimationProgress& progress) {
    UTF8String status, recovered, elapsed, remaining;
    progress.GetProgressTexts(status, recovered, elapsed, remaining);
    return status.s + " | " + recovered.s + " | " + elapsed.s + " | " + remaining.s;
}

// A folder of frames under a private root.
class FramesFixture : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        DrainedErrorQueueAndPreferences::SetUp();
        folder = root.Temp() + "/frames";
        std::filesystem::create_directories(folder);
        output.folder = UTF8String(folder);
        output.scale = 1;
    }
    std::string Path(const std::string& name) const { return folder + "/" + name; }
    std::string TempName(std::uint32_t frame, std::uint32_t w, std::uint32_t h, std::int32_t x, std::int32_t y) const {
        return File::NameWithoutPath(AnimationFrames::TempFramePath(output, frame, TempFrameGeometry{w, h, x, y})).s;
    }

    TestRoot root;
    std::string folder;
    AnimationOutput output;
};

}  // namespace AnimationTest
