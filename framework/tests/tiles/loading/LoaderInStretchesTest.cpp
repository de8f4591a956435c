// The loader reading a file at several places at once (stretches of rows side by side on the
// worker pool, a reader each) against the same loader reading it on the calling thread: the same
// tiles, each row read once, every reader given back, the errors and cancellation, and the
// automatic choice. Run under ThreadSanitizer.

#include "LoaderTestSupport.h"

#include "ExceptionText.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace LoaderInStretchesTestFile {
namespace {

using namespace LoaderTestSupport;
using Decoding = LumRasterFormatLoader::Decoding;

struct Format {
    ColorSpace space;
    std::uint32_t bits;
    bool alpha;
};

// Makes further fake readers of one made-up file, as a reopened file gives them, and keeps count
// of them: opened, still held, rows read by all.
class FakeFile {
public:
    FakeFile(Format f, std::uint32_t width, std::uint32_t height) : fFormat(f), fWidth(width), fHeight(height) {}

    std::uint32_t failAt = UINT32_MAX, throwAt = UINT32_MAX;
    std::function<void(std::uint32_t row)> onRead;  // for every reader, the loader's own too
    // What the next opening does: 0 gives a reader, 1 nothing, 2 throws, 3 one of another height.
    int opening = 0;

    std::unique_ptr<FakeReader> Own() {
        auto reader = std::make_unique<FakeReader>(fFormat.space, fFormat.bits, fFormat.alpha, fWidth, fHeight);
        Prepare(*reader);
        return reader;
    }

    LumRasterFormatLoader::ReaderOpener Opener() {
        return [this]() -> std::shared_ptr<LumRasterFormat::IImageReader> {
            const std::lock_guard lock(fLock);
            ++fOpened;
            if (opening == 1) return nullptr;
            if (opening == 2) throw ReaderFault("no more files");
            auto* reader = new FakeReader(fFormat.space, fFormat.bits, fFormat.alpha, fWidth, fHeight + (opening == 3 ? 1 : 0));
            Prepare(*reader);
            ++fHeld;
            return std::shared_ptr<LumRasterFormat::IImageReader>(reader, [this](LumRasterFormat::IImageReader* r) {
                const std::lock_guard lock(fLock);
                fReads += static_cast<FakeReader*>(r)->reads;
                --fHeld;
                delete r;
            });
        };
    }

    int Opened() {
        const std::lock_guard lock(fLock);
        return fOpened;
    }
    int Held() {
        const std::lock_guard lock(fLock);
        return fHeld;
    }
    std::uint32_t ReadsOfOpened() {
        const std::lock_guard lock(fLock);
        return fReads;
    }

private:
    void Prepare(FakeReader& reader) {
        reader.failAt = failAt;
        reader.throwAt = throwAt;
        reader.onRead = onRead;
    }

    Format fFormat;
    std::uint32_t fWidth, fHeight;
    std::mutex fLock;
    int fOpened = 0, fHeld = 0;
    std::uint32_t fReads = 0;
};

struct Region {
    std::uint32_t x0, y0, x1, y1;
};

std::uint32_t Columns(const Region& r, std::uint32_t w) { return r.x0 <= r.x1 ? r.x1 - r.x0 + 1 : w - r.x0 + r.x1 + 1; }

struct Outcome {
    std::string error;
    Bytes pixels;
    std::vector<bool> changed;  // tiles marked changed
    std::uint32_t ownReads = 0;
};

Outcome Load(FakeReader& reader, Decoding decoding, const Region& r, const LumRasterFormatLoader::ReaderOpener& opener = nullptr) {
    Outcome outcome;
    LumRasterFormatLoader loader(&reader, decoding);
    EXPECT_TRUE(loader.IsOk()) << loader.Status().s;
    if (opener) loader.ReadAlsoThrough(opener);
    auto image = ImageFor(loader, Columns(r, reader.Width()), r.y1 - r.y0 + 1);
    image->TakeChangedTiles();
    outcome.error = TextOf([&] { loader.Load(image, r.x0, r.y0, r.x1, r.y1, nullptr); });
    const auto changed = image->TakeChangedTiles();
    for (std::size_t t = 0; t < changed->size(); ++t) outcome.changed.push_back(changed->test(t));
    outcome.pixels = Pixels(image);
    outcome.ownReads = reader.reads;
    return outcome;
}

const std::vector<Format> kFormats = {
    {LumRasterFormat::kGrayscaleSpace, 8, false}, {LumRasterFormat::kGrayscaleSpace, 8, true},
    {LumRasterFormat::kGrayscaleSpace, 16, false}, {LumRasterFormat::kGrayscaleSpace, 16, true},
    {LumRasterFormat::kRGBSpace, 8, false},        {LumRasterFormat::kRGBSpace, 8, true},
    {LumRasterFormat::kRGBSpace, 16, false},       {LumRasterFormat::kRGBSpace, 16, true},
};

TEST(LoaderInStretches, GivesTheTilesOfTheCallingThreadLoadReadingEachRowOnce) {
    // Every supported format (tiles 32 and 16 rows high), over the whole image, a region wrapping
    // around the right edge from the middle of a band, one starting and ending inside tile rows,
    // and a single row; the pool's workers join in.
    thread_pool::Instance();
    constexpr std::uint32_t kWidth = 37, kHeight = 700;
    const std::vector<Region> regions = {
        {0, 0, kWidth - 1, kHeight - 1}, {30, 17, 4, 650}, {3, 100, 20, 163}, {0, 699, kWidth - 1, 699}};
    for (const Format& f : kFormats) {
        for (const Region& r : regions) {
            const std::string what = std::to_string(f.space) + "/" + std::to_string(f.bits) + (f.alpha ? "a" : "") + " rows " +
                                     std::to_string(r.y0) + ".." + std::to_string(r.y1);
            FakeFile file(f, kWidth, kHeight);
            const auto onCaller = file.Own(), own = file.Own();
            const Outcome expected = Load(*onCaller, Decoding::kOnCallingThread, r);
            const Outcome got = Load(*own, Decoding::kStretches, r, file.Opener());
            ASSERT_EQ(expected.error, "no error") << what;
            EXPECT_EQ(got.error, "no error") << what;
            EXPECT_TRUE(got.pixels == expected.pixels) << what;
            EXPECT_EQ(got.changed, expected.changed) << what;
            EXPECT_EQ(file.Held(), 0) << what << ": every reader opened is given back";
            EXPECT_EQ(got.ownReads + file.ReadsOfOpened(), r.y1 - r.y0 + 1) << what << ": each row once";
            EXPECT_LE(file.Opened(), static_cast<int>(thread_pool::Instance().ThreadCount())) << what;
        }
    }
}

TEST(LoaderInStretches, ReadersThatCannotBeOpenedLeaveTheLoadToThoseThatCould) {
    // The opener gives nothing, throws, or gives a reader of a file that has changed (another
    // height): the loader's own reader reads the rest.
    const Format f{LumRasterFormat::kRGBSpace, 8, false};
    const Region r{0, 0, 99, 499};
    for (const int opening : {1, 2, 3}) {
        FakeFile file(f, 100, 500);
        file.opening = opening;
        const auto onCaller = file.Own(), own = file.Own();
        const Outcome expected = Load(*onCaller, Decoding::kOnCallingThread, r);
        const Outcome got = Load(*own, Decoding::kStretches, r, file.Opener());
        EXPECT_EQ(got.error, "no error") << opening;
        EXPECT_TRUE(got.pixels == expected.pixels) << opening;
        EXPECT_EQ(got.ownReads, 500u) << opening;
        EXPECT_EQ(file.Held(), 0) << opening;
    }
}

TEST(LoaderInStretches, AReadErrorIsThrownOnceAndEveryReaderGivenBack) {
    // A row that cannot be read, or a reader that throws, in the first, a middle or the last
    // stretch: the caller gets that error (the reader's own exception as it is).
    const Format f{LumRasterFormat::kGrayscaleSpace, 16, true};
    for (const std::uint32_t row : {0u, 31u, 200u, 399u}) {
        for (const bool throws : {false, true}) {
            FakeFile file(f, 64, 400);
            (throws ? file.throwAt : file.failAt) = row;
            const auto own = file.Own();
            const Outcome got = Load(*own, Decoding::kStretches, Region{0, 0, 63, 399}, file.Opener());
            EXPECT_EQ(got.error, throws ? "the fake reader's own fault at row " + std::to_string(row) : "Error while reading image data")
                << row;
            EXPECT_EQ(file.Held(), 0) << row;
        }
    }
    FakeFile file(f, 64, 400);
    file.throwAt = 250;
    const auto own = file.Own();
    LumRasterFormatLoader loader(own.get(), Decoding::kStretches);
    loader.ReadAlsoThrough(file.Opener());
    EXPECT_THROW(loader.Load(ImageFor(loader, 64, 400), 0, 0, 63, 399, nullptr), ReaderFault);
}

TEST(LoaderInStretches, CancellingTheCallingThreadEndsTheLoad) {
    // The calling thread's flag is raised while a stretch is being read (by whichever thread):
    // the load throws cancel_exception on the calling thread, clears the flag, and gives every
    // reader back; rows after the cancellation are not all read.
    CancelFlag flag{0};
    const ScopedCancelFlag scope(&flag);
    for (const std::uint32_t at : {0u, 300u, 1000u}) {
        FakeFile file({LumRasterFormat::kRGBSpace, 8, true}, 50, 2000);
        std::atomic<std::uint32_t> reads{0};
        file.onRead = [&](std::uint32_t row) {
            ++reads;
            if (row == at) flag = 1;
        };
        const auto own = file.Own();
        const Outcome got = Load(*own, Decoding::kStretches, Region{0, 0, 49, 1999}, file.Opener());
        EXPECT_EQ(got.error, cancel_exception().what()) << at;
        EXPECT_EQ(flag.load(), 0) << at;
        EXPECT_EQ(file.Held(), 0) << at;
        EXPECT_LT(reads.load(), 2000u) << at;
    }
}

TEST(LoaderInStretches, OnlyLargeRegionsWithoutProgressCallbackAreReadInStretches) {
    // The automatic choice, seen through the opener: a large region of a reader that seeks is
    // read in stretches on more than one core; a small one, one with a progress callback, or one
    // of a reader that cannot seek is not. The tiles are the same every way.
    struct Case {
        std::uint32_t width, rows;
        bool seekable, progress, stretches;
    };
    const bool cores = GetNumberOfCores() > 1;
    for (const Case& c : {Case{20000, 128, true, false, cores}, Case{20000, 127, true, false, false},
                          Case{1000, 127, true, false, false}, Case{20000, 128, true, true, false},
                          Case{20000, 128, false, false, false}}) {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.rows) + (c.seekable ? "" : " forward only") +
                                 (c.progress ? " with progress" : "");
        FakeFile file({LumRasterFormat::kRGBSpace, 8, false}, c.width, c.rows);
        const auto own = file.Own(), onCaller = file.Own();
        own->seekable = c.seekable;
        LumRasterFormatLoader loader(own.get());
        loader.ReadAlsoThrough(file.Opener());
        const auto image = ImageFor(loader, c.width, c.rows);
        std::uint32_t calls = 0;
        LumRasterFormatLoader::ProgressCallback progress;
        if (c.progress) progress = [&](std::uint32_t) { ++calls; };
        loader.Load(image, 0, 0, c.width - 1, c.rows - 1, progress);
        EXPECT_EQ(file.Opened() > 0 || own->reads < c.rows, c.stretches) << what;
        EXPECT_EQ(calls, c.progress ? c.rows : 0u) << what;
        EXPECT_TRUE(Pixels(image) == Load(*onCaller, Decoding::kOnCallingThread, Region{0, 0, c.width - 1, c.rows - 1}).pixels)
            << what;
    }
}

}  // namespace

}  // namespace LoaderInStretchesTestFile
