// The loader decoding ahead on a thread of its own against the same loader decoding on the
// calling thread: the same tiles, progress, band order, errors and cancellation, and never a
// thread left behind. Run under ThreadSanitizer.

#include "LoaderTestSupport.h"

#include "ExceptionText.h"
#include "ReferenceTable.h"
#include "TestRoot.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using namespace LoaderTestSupport;
using Decoding = LumRasterFormatLoader::Decoding;

// Threads of this process now. A thread started and joined first lets a runtime that starts a
// helper of its own with the first thread (a sanitizer's) do so before anything is counted.
std::size_t ProcessThreads() {
    static const bool runtimeHelpersStarted = [] {
        std::thread([] {}).join();
        return true;
    }();
    (void)runtimeHelpersStarted;
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Threads of this process once those that have ended are gone: a joined thread may still be
// listed for a moment after its join returned, while the system takes it down.
std::size_t SettledProcessThreads(std::size_t expected) {
    // Only a thread that never ends waits out the cap, which no machine's slowness comes near.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::size_t count = ProcessThreads();
    while (count > expected && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = ProcessThreads();
    }
    return count;
}

// What the caller sees of one load: at each progress callback the row, the progress fraction and
// the tile rows marked changed since the callback before (so when each band reached the image),
// then the error text and the pixels.
struct Trace {
    std::vector<std::uint32_t> rows;
    std::vector<float> fractions;
    std::vector<std::vector<std::uint32_t>> bandsWritten;
    std::string error;
    Bytes pixels;

    bool operator==(const Trace&) const = default;
};

struct Region {
    std::uint32_t x0, y0, x1, y1;
};

std::uint32_t Columns(const Region& r, std::uint32_t w) { return r.x0 <= r.x1 ? r.x1 - r.x0 + 1 : w - r.x0 + r.x1 + 1; }

// Loads `region` of `reader` in the given way into a new image, recording the trace. Checks that
// the load leaves no thread running.
Trace LoadTraced(LumRasterFormat::IImageReader& reader, Decoding decoding, const Region& r,
                 const std::function<void(std::uint32_t)>& alsoAtRow = nullptr) {
    Trace trace;
    LumRasterFormatLoader loader(&reader, decoding);
    EXPECT_TRUE(loader.IsOk()) << loader.Status().s;
    auto image = ImageFor(loader, Columns(r, reader.Width()), r.y1 - r.y0 + 1);
    image->TakeChangedTiles();
    ProgressFraction fraction{-1.0f};
    SetCurrentProgress(&fraction);
    const auto written = [&] {
        std::vector<std::uint32_t> tileRows;
        const auto changed = image->TakeChangedTiles();
        for (std::uint32_t tileRow = 0; tileRow < image->TilesDown(); ++tileRow)
            if (changed->test(std::size_t{tileRow} * image->TilesAcross())) tileRows.push_back(tileRow);
        return tileRows;
    };
    const std::size_t threads = ProcessThreads();
    trace.error = TextOf([&] {
        loader.Load(image, r.x0, r.y0, r.x1, r.y1, [&](std::uint32_t k) {
            trace.rows.push_back(k);
            trace.fractions.push_back(fraction.load());
            trace.bandsWritten.push_back(written());
            if (alsoAtRow) alsoAtRow(k);
        });
    });
    // At most as many as before: one joined a moment before may still have been counted then.
    EXPECT_LE(SettledProcessThreads(threads), threads) << "a thread outlived the load";
    SetCurrentProgress(nullptr);
    trace.bandsWritten.push_back(written());
    trace.pixels = Pixels(image);
    return trace;
}

TEST(LoaderDecodingAhead, GivesTheTilesProgressAndBandOrderOfTheCallingThreadLoad) {
    // Every supported format, over regions of 2 to 7 bands (the ring of three wrapping twice),
    // wrapping around the right edge, and from a reader that cannot seek.
    struct Format {
        ColorSpace space;
        std::uint32_t bits;
        bool alpha;
    };
    const std::vector<Format> formats = {
        {LumRasterFormat::kGrayscaleSpace, 8, false}, {LumRasterFormat::kGrayscaleSpace, 8, true},
        {LumRasterFormat::kGrayscaleSpace, 16, false}, {LumRasterFormat::kGrayscaleSpace, 16, true},
        {LumRasterFormat::kRGBSpace, 8, false},        {LumRasterFormat::kRGBSpace, 8, true},
        {LumRasterFormat::kRGBSpace, 16, false},       {LumRasterFormat::kRGBSpace, 16, true},
    };
    struct Case {
        Region region;
        bool seekable;
    };
    constexpr std::uint32_t kWidth = 37, kHeight = 220;
    const std::vector<Case> cases = {
        {{0, 0, kWidth - 1, kHeight - 1}, true},  // whole: 7 bands, the last of 28 rows
        {{30, 17, 4, 200}, true},                 // wrapping, from the middle of a band
        {{3, 100, 20, 163}, false},               // two whole bands after 100 rows read and dropped
        {{0, 219, kWidth - 1, 219}, false},       // one row, the last
    };
    for (const Format& f : formats) {
        for (const Case& c : cases) {
            const std::string what = std::to_string(f.space) + "/" + std::to_string(f.bits) + (f.alpha ? "a" : "") +
                                     " rows " + std::to_string(c.region.y0) + ".." + std::to_string(c.region.y1);
            FakeReader onCaller(f.space, f.bits, f.alpha, kWidth, kHeight), ahead(f.space, f.bits, f.alpha, kWidth, kHeight);
            onCaller.seekable = ahead.seekable = c.seekable;
            const Trace expected = LoadTraced(onCaller, Decoding::kOnCallingThread, c.region);
            const Trace got = LoadTraced(ahead, Decoding::kAhead, c.region);
            ASSERT_EQ(expected.error, "no error") << what;
            EXPECT_EQ(got.rows, expected.rows) << what;
            EXPECT_EQ(got.fractions, expected.fractions) << what;
            EXPECT_EQ(got.bandsWritten, expected.bandsWritten) << what;
            EXPECT_TRUE(got.pixels == expected.pixels) << what;
            EXPECT_EQ(got.error, expected.error) << what;
            EXPECT_EQ(ahead.reads, onCaller.reads) << what << ": each row once";
            EXPECT_EQ(ahead.seeks, onCaller.seeks) << what;
        }
    }
}

TEST(LoaderDecodingAhead, WideBandsGiveTheTilesOfTheCallingThreadLoadWhoeverPlacesThem) {
    // Bands wide enough to be shared out to the pool's workers, more of them than the timed ones
    // placed by the calling thread alone, so that the rest go to the workers whenever placing
    // was found slower than decoding; wrapped around the right edge, ending in a short band.
    constexpr std::uint32_t kWidth = 9000, kHeight = 420;
    const Region region{5000, 3, 4100, 401};
    thread_pool::Instance();  // its workers, started by the first wide band, outlive every load
    for (const std::uint32_t bits : {8u, 16u}) {
        FakeReader onCaller(LumRasterFormat::kRGBSpace, bits, false, kWidth, kHeight),
            ahead(LumRasterFormat::kRGBSpace, bits, false, kWidth, kHeight);
        const Trace expected = LoadTraced(onCaller, Decoding::kOnCallingThread, region);
        const Trace got = LoadTraced(ahead, Decoding::kAhead, region);
        ASSERT_EQ(expected.error, "no error") << bits;
        EXPECT_TRUE(got == expected) << bits;
        EXPECT_EQ(ahead.reads, onCaller.reads) << bits;
    }
}

TEST(LoaderDecodingAhead, FilesWrittenByOtherToolsLoadAsOnTheCallingThread) {
    std::size_t compared = 0;
    ASSERT_TRUE(ReferenceTable::ForEachLine(LUM_TEST_DATA_DIR "/fixtures.csv", [&](const std::string& line) {
        const ReferenceTable::Cells cells = ReferenceTable::Split(line);
        if (cells.size() < 2 || cells[1] != "ok") return;
        const Bytes file = FileBytes(LUM_TEST_DATA_DIR "/" + cells[0]);
        Trace traces[2];
        for (const Decoding decoding : {Decoding::kOnCallingThread, Decoding::kAhead}) {
            LumRasterFormatIOMemAdapter stream(file.data(), file.size());
            LumRasterFormat::IImageReader* reader = cells[0].ends_with(".jpg")
                                                        ? static_cast<LumRasterFormat::IImageReader*>(LumRasterFormat::JPEGReaderFactory(&stream))
                                                        : LumRasterFormat::TIFFReaderFactory(&stream);
            ASSERT_NE(reader, nullptr) << cells[0];
            traces[decoding == Decoding::kAhead] =
                LoadTraced(*reader, decoding, Region{0, 0, reader->Width() - 1, reader->Height() - 1});
            LumRasterFormat::DisposeReaderWriter(reader);
        }
        EXPECT_EQ(traces[0].error, "no error") << cells[0];
        EXPECT_TRUE(traces[1] == traces[0]) << cells[0];
        ++compared;
    }));
    EXPECT_EQ(compared, 18u);
}

TEST(LoaderDecodingAhead, AReaderErrorIsThrownOnceAfterTheBandsBeforeIt) {
    // A row that cannot be read, or a reader that throws: the caller gets the error once, as the
    // calling thread's load would give it (the reader's own exception as it is), after the same
    // rows and bands.
    struct Case {
        std::uint32_t failAt, throwAt, y0;
        bool seekable;
    };
    const std::vector<Case> cases = {
        {0, UINT32_MAX, 0, true},    {31, UINT32_MAX, 0, true},  {32, UINT32_MAX, 0, true},
        {150, UINT32_MAX, 0, true},  {199, UINT32_MAX, 0, true}, {40, UINT32_MAX, 50, false},  // while skipping
        {UINT32_MAX, 0, 0, true},    {UINT32_MAX, 97, 0, true},  {UINT32_MAX, 199, 10, false},
        {UINT32_MAX, 5, 10, false},  // thrown while skipping
    };
    for (const Case& c : cases) {
        const std::string what = "fail " + std::to_string(c.failAt) + " throw " + std::to_string(c.throwAt);
        Trace traces[2];
        for (const Decoding decoding : {Decoding::kOnCallingThread, Decoding::kAhead}) {
            FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 45, 200);
            reader.failAt = c.failAt;
            reader.throwAt = c.throwAt;
            reader.seekable = c.seekable;
            traces[decoding == Decoding::kAhead] = LoadTraced(reader, decoding, Region{0, c.y0, 44, 199});
        }
        const std::string expected = c.failAt != UINT32_MAX
                                         ? "Error while reading image data"
                                         : "the fake reader's own fault at row " + std::to_string(c.throwAt);
        EXPECT_EQ(traces[0].error, expected) << what;
        EXPECT_TRUE(traces[1] == traces[0]) << what << ": " << traces[1].error << " after " << traces[1].rows.size()
                                            << " rows, against " << traces[0].rows.size();
    }
    // The exception keeps its type.
    FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 45, 200);
    reader.throwAt = 120;
    LumRasterFormatLoader loader(&reader, Decoding::kAhead);
    EXPECT_THROW(loader.Load(ImageFor(loader, 45, 200), 0, 0, 44, 199, nullptr), ReaderFault);
}

// A file of `rows` map-like rows written by the library into `folder`, as bytes.
Bytes WrittenFile(const std::string& folder, bool jpeg, std::uint32_t width, std::uint32_t rows) {
    const std::string path = folder + (jpeg ? "/written.jpg" : "/written.tif");
    {
        LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kCreate));
        LumRasterFormat::IImageWriter* writer = nullptr;
        if (jpeg) {
            auto* w = LumRasterFormat::JPEGWriterFactory(&stream);
            if (w) w->SetQuality(90);
            writer = w;
        } else {
            auto* w = LumRasterFormat::TIFFWriterFactory(&stream);
            if (w) w->SetCompression(2);
            writer = w;
        }
        EXPECT_TRUE(writer && writer->SetFormat(LumRasterFormat::kRGBSpace, width, rows, 8, 3, false));
        std::vector<std::uint8_t> row(std::size_t{width} * 3);
        for (std::uint32_t y = 0; y < rows; ++y) {
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 3; ++c)
                    row[std::size_t{x} * 3 + c] = static_cast<std::uint8_t>((x * 7 + y * 3) * (c + 1) + ((x ^ y) & 15));
            EXPECT_TRUE(writer->WriteRow(row.data()));
        }
        LumRasterFormat::DisposeReaderWriter(writer);
    }
    return FileBytes(path);
}

TEST(LoaderDecodingAhead, DamagedJpegAndTiffFilesFailOnceAsOnTheCallingThread) {
    constexpr std::uint32_t kWidth = 96, kHeight = 300;
    const TestRoot root;
    for (const bool jpeg : {true, false}) {
        const Bytes whole = WrittenFile(root.Temp(), jpeg, kWidth, kHeight);
        ASSERT_GT(whole.size(), 1000u);
        struct Damage {
            const char* name;
            Bytes bytes;
        };
        std::vector<Damage> damaged;
        // The pixels of the TIFF lie between its header and its directory, which the writer puts
        // last: a TIFF cut short has no directory, so its pixels are overwritten instead (garbage
        // in the deflate stream). A JPEG is cut short, and gets a marker inside its entropy-coded
        // data.
        std::uint32_t directory = 0;
        if (!jpeg) std::memcpy(&directory, whole.data() + 4, 4);
        ASSERT_TRUE(jpeg || (whole[0] == 'I' && directory > 1000 && directory < whole.size()));
        for (const double at : {0.3, 0.6, 0.95}) {
            if (jpeg) {
                damaged.push_back({"truncated", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(at * whole.size()))});
            } else {
                Bytes overwritten = whole;
                const auto from = 8 + static_cast<std::size_t>(at * (directory - 8 - 64));
                for (std::size_t i = from; i < from + 64; ++i) overwritten[i] = static_cast<std::uint8_t>(i * 37);
                damaged.push_back({"overwritten", overwritten});
            }
        }
        if (jpeg) {
            Bytes marked = whole;
            for (std::size_t i = whole.size() / 2; i < whole.size() / 2 + 64; ++i) marked[i] = i % 2 ? 0xD3 : 0xFF;
            damaged.push_back({"marked", marked});
        }
        for (const Damage& d : damaged) {
            const std::string what = std::string(jpeg ? "JPEG " : "TIFF ") + d.name + " " + std::to_string(&d - damaged.data());
            Trace traces[2];
            for (const Decoding decoding : {Decoding::kOnCallingThread, Decoding::kAhead}) {
                LumRasterFormatIOMemAdapter stream(d.bytes.data(), d.bytes.size());
                LumRasterFormat::IImageReader* reader =
                    jpeg ? static_cast<LumRasterFormat::IImageReader*>(LumRasterFormat::JPEGReaderFactory(&stream))
                         : LumRasterFormat::TIFFReaderFactory(&stream);
                ASSERT_NE(reader, nullptr) << what;
                traces[decoding == Decoding::kAhead] = LoadTraced(*reader, decoding, Region{0, 0, kWidth - 1, kHeight - 1});
                LumRasterFormat::DisposeReaderWriter(reader);
            }
            EXPECT_EQ(traces[0].error, "Error while reading image data") << what;
            EXPECT_LT(traces[0].rows.size(), kHeight) << what;
            EXPECT_TRUE(traces[1] == traces[0]) << what << ": " << traces[1].error << " after " << traces[1].rows.size()
                                                << " rows, against " << traces[0].rows.size();
        }
    }
}

TEST(LoaderDecodingAhead, CancellationFromTheProgressCallbackEndsTheLoadAtTheNextRow) {
    CancelFlag flag{0};
    const ScopedCancelFlag scope(&flag);
    for (const std::uint32_t at : {0u, 31u, 70u, 218u}) {
        Trace traces[2];
        std::uint32_t reads[2];
        for (const Decoding decoding : {Decoding::kOnCallingThread, Decoding::kAhead}) {
            FakeReader reader(LumRasterFormat::kGrayscaleSpace, 16, true, 50, 220);
            traces[decoding == Decoding::kAhead] = LoadTraced(reader, decoding, Region{0, 0, 49, 219}, [&](std::uint32_t k) {
                if (k == at) flag = 1;
            });
            reads[decoding == Decoding::kAhead] = reader.reads;
            EXPECT_EQ(flag.load(), 0) << "the flag is cleared as the load ends";
        }
        EXPECT_EQ(traces[0].error, cancel_exception().what());
        EXPECT_EQ(traces[0].rows.size(), at + 1);
        EXPECT_TRUE(traces[1] == traces[0]) << at;
        // Decoding ahead reads at most the ring's bands beyond the band in hand.
        EXPECT_GE(reads[1], at + 1);
        EXPECT_LE(reads[1], (at / 32 + 1 + LumRasterFormatLoader::kRingBands) * 32) << at;
    }
}

TEST(LoaderDecodingAhead, CancellationIsSeenWhileWaitingForAReaderThatHangs) {
    // The reader stops at row 40 until the calling thread has seen the cancellation (which clears
    // its flag): the wait for a band looks at the flag without waiting for the reader.
    CancelFlag flag{0};
    const ScopedCancelFlag scope(&flag);
    FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, 30, 300);
    std::atomic<bool> seenInTime{false};
    reader.onRead = [&](std::uint32_t row) {
        if (row != 40) return;
        flag = 1;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (flag.load() != 0 && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seenInTime = flag.load() == 0;
    };
    const Trace trace = LoadTraced(reader, Decoding::kAhead, Region{0, 0, 29, 299});
    EXPECT_EQ(trace.error, cancel_exception().what());
    EXPECT_TRUE(seenInTime.load());
    // Released, the reader may run on until the load, unwinding, stops it: never beyond the ring
    // past the band the caller was waiting for.
    EXPECT_LE(reader.reads, (1 + LumRasterFormatLoader::kRingBands) * 32);
    EXPECT_LE(trace.rows.size(), 32u) << "no row of the band the reader hung in reached the caller";
}

TEST(LoaderDecodingAhead, OnlyLargeRegionsAreDecodedAhead) {
    // The automatic choice: a region of a few bands or a few megabytes is not worth a thread, a
    // large one is; either way the tiles are the same. Seen through the thread the rows are
    // read on.
    struct Case {
        std::uint32_t width, rows;
        bool ahead;
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const Case& c : {Case{40, 70, false}, Case{1000, 127, false}, Case{20000, 127, false}, Case{20000, 128, true},
                          Case{100, 5000, false}}) {
        FakeReader reader(LumRasterFormat::kRGBSpace, 8, false, c.width, c.rows);
        std::atomic<bool> elsewhere{false};
        reader.onRead = [&](std::uint32_t) {
            if (std::this_thread::get_id() != caller) elsewhere = true;
        };
        LumRasterFormatLoader loader(&reader);
        loader.Load(ImageFor(loader, c.width, c.rows), 0, 0, c.width - 1, c.rows - 1, nullptr);
        EXPECT_EQ(elsewhere.load(), c.ahead && GetNumberOfCores() > 1) << c.width << " x " << c.rows;
    }
}

}  // namespace
