/*
 * Runs the file adapter and the memory adapter through the stream interface that the raster format
 * library calls, and checks the counts and positions they return. An in-memory file stands behind
 * the file adapter and throws on request, so the tests can see each exception turned into a plain
 * return value. The seek, read and size tests come first; later ones hand an adapter to the TIFF
 * and JPEG factories and compare whole images. A reader or writer works on its adapter through a
 * raw pointer, so the adapter has to outlive it.
 */
#include "imaging/adapters/LumRasterFormatIOAdapter.h"

#include "runtime/threads/Cancellation.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// The largest 64-bit value has two uses here: the position reported when the file cannot tell
// where it is, and a read count far beyond the data.
constexpr std::uint64_t kNowhere = std::numeric_limits<std::uint64_t>::max();

// Seek takes an unsigned distance, so a step back is passed modulo 2^64: -10 becomes 2^64 - 10,
// and adding that to 100 wraps to 90.
std::uint64_t Back(std::int64_t distance) { return static_cast<std::uint64_t>(distance); }

// A file in memory that fails on request, each operation on its own, as the file layer does:
// by throwing. It counts the size requests.
class StandInFile final : public File::IFileAccess {
public:
    // With 100 bytes each value equals its offset, so the first byte of a read shows where the
    // read began.
    explicit StandInFile(std::size_t length) : fBytes(length) {
        for (std::size_t i = 0; i < length; ++i) fBytes[i] = static_cast<unsigned char>(i);
    }

    bool failGetSize = false, failGetPointer = false, failSetPointer = false, failRead = false, failWrite = false;
    int sizeRequests = 0;
    Bytes fBytes;

    UTF8String GetName() const override { return UTF8String("stand-in"); }
    std::uint64_t GetSize() override {
        // Counted before the failure check, so a refused request shows in the count as well.
        ++sizeRequests;
        if (failGetSize) throw std::runtime_error("size");
        return fBytes.size();
    }
    std::uint64_t GetPointer() override {
        if (failGetPointer) throw std::runtime_error("pointer");
        return fPosition;
    }
    void SetSize(std::uint64_t size) override { fBytes.resize(size); }
    void SetPointer(std::int32_t origin, std::int64_t offset) override {
        if (failSetPointer) throw std::runtime_error("seek");
        // An origin other than end or current counts from the start.
        const std::int64_t base = origin == File::kSeekEnd       ? static_cast<std::int64_t>(fBytes.size())
                                  : origin == File::kSeekCurrent ? static_cast<std::int64_t>(fPosition)
                                                                 : 0;
        // Thrown before fPosition is assigned, so a refused seek leaves the old position. There is
        // no upper limit: a position past the end is accepted.
        if (base + offset < 0) throw std::runtime_error("before the start");
        fPosition = static_cast<std::uint64_t>(base + offset);
    }
    void Read(void* destination, std::uint64_t count) override {
        // All or nothing: a read crossing the end throws instead of giving part of the data. A
        // short count seen by a test therefore comes from the adapter, which has to cut the
        // request first.
        if (failRead || fPosition + count > fBytes.size()) throw std::runtime_error("read");
        std::memcpy(destination, fBytes.data() + fPosition, count);
        fPosition += count;
    }
    void Write(const void* source, std::uint64_t count) override {
        if (failWrite) throw std::runtime_error("write");
        // Grows just as far as the write reaches; a write that ends inside the data keeps the
        // length.
        if (fPosition + count > fBytes.size()) fBytes.resize(fPosition + count);
        std::memcpy(fBytes.data() + fPosition, source, count);
        fPosition += count;
    }

private:
    std::uint64_t fPosition = 0;
};

// Both adapters over the same 100 bytes 0, 1, 2, ...
struct Pair {
    // Members are built in the order they are declared, and this one relies on it: block copies
    // the file's bytes, and the adapters take the file and the block above them. Resizing block
    // later could move the bytes memAdapter was given.
    std::shared_ptr<StandInFile> file = std::make_shared<StandInFile>(100);
    Bytes block = file->fBytes;
    LumRasterFormatIOAdapter fileAdapter{file};
    LumRasterFormatIOMemAdapter memAdapter{block.data(), block.size()};
};

TEST(RasterStreamAdapters, SeekReadAndClampOnBothAdapters) {
    Pair p;
    for (LumRasterFormat::IVirtualIO* io : {static_cast<LumRasterFormat::IVirtualIO*>(&p.fileAdapter),
                                            static_cast<LumRasterFormat::IVirtualIO*>(&p.memAdapter)}) {
        SCOPED_TRACE(io == &p.memAdapter ? "memory" : "file");
        EXPECT_EQ(io->Size(), 100u);
        EXPECT_EQ(io->Seek(Back(-10), 2), 90u);  // 10 from the end
        EXPECT_EQ(io->Seek(Back(-5), 1), 85u);   // backwards from the current position
        EXPECT_EQ(io->Seek(3, 1), 88u);
        EXPECT_EQ(io->Seek(80, 0), 80u);
        unsigned char buffer[64] = {};
        // From 80 just 20 of the 50 bytes remain, so the values 80 to 99 arrive.
        EXPECT_EQ(io->Read(buffer, 50), 20u);  // straddles the end
        EXPECT_EQ(buffer[0], 80);
        EXPECT_EQ(buffer[19], 99);
        // A move of 0 from the current position asks where the stream is; the short read advanced
        // it by the 20 bytes delivered, not by the 50 requested.
        EXPECT_EQ(io->Seek(0, 1), 100u);
        EXPECT_EQ(io->Read(buffer, 50), 0u);  // at the end
        // A count so large that position + count wraps still reads only up to the end.
        EXPECT_EQ(io->Seek(10, 0), 10u);
        Bytes all(100);
        // 10 + (2^64 - 1) wraps to 9, which would pass for an end inside the 100 bytes. The 90
        // bytes that remain fit the buffer.
        EXPECT_EQ(io->Read(all.data(), kNowhere), 90u);
        EXPECT_EQ(all[0], 10);
        EXPECT_EQ(io->Seek(0, 1), 100u);
    }
}

TEST(RasterStreamAdapters, FileAdapterOrigins) {
    Pair p;
    LumRasterFormatIOAdapter& io = p.fileAdapter;
    EXPECT_EQ(io.Seek(50, 0), 50u);
    EXPECT_EQ(io.Seek(5, 7), 5u);  // any other whence moves from the beginning
    EXPECT_EQ(io.Seek(4, 1), 9u);
    EXPECT_EQ(io.Seek(0, 2), 100u);
    // A seek the file refuses leaves the position, which is what the caller sees.
    EXPECT_EQ(io.Seek(Back(-200), 1), 100u);
}

TEST(RasterStreamAdapters, MemoryAdapterIsReadOnlyAndUnbounded) {
    Pair p;
    LumRasterFormatIOMemAdapter& io = p.memAdapter;
    const Bytes before = p.block;
    io.Seek(10, 0);
    const unsigned char data[3] = {7, 7, 7};
    EXPECT_EQ(io.Write(data, 3), 0u);
    EXPECT_EQ(p.block, before);
    EXPECT_EQ(io.Seek(5, 7), 5u);
    EXPECT_EQ(io.Seek(1000, 0), 1000u);  // positions are not limited to the block
    unsigned char buffer[4];
    EXPECT_EQ(io.Read(buffer, 4), 0u);
    EXPECT_EQ(io.Seek(Back(-1100), 1), Back(-100));
    EXPECT_EQ(io.Read(buffer, 4), 0u);
}

TEST(RasterStreamAdapters, FileSizeIsAskedOnceUntilAWrite) {
    Pair p;
    LumRasterFormatIOAdapter& io = p.fileAdapter;
    EXPECT_EQ(io.Size(), 100u);
    EXPECT_EQ(io.Size(), 100u);
    EXPECT_EQ(p.file->sizeRequests, 1);
    // Moves to the end so that the write appends: 100 + 28 = 128. The seek, the write and the next
    // Size together add a single size request, so the remembered size is dropped by the write
    // alone.
    io.Seek(0, 2);
    const Bytes more(28, 1);
    EXPECT_EQ(io.Write(more.data(), more.size()), 28u);
    EXPECT_EQ(io.Size(), 128u);
    EXPECT_EQ(p.file->sizeRequests, 2);
}

TEST(RasterStreamAdapters, FileFailuresBecomeCountsAndPositions) {
    {
        Pair p;
        p.file->failGetSize = true;
        EXPECT_EQ(p.fileAdapter.Size(), 0u);
        EXPECT_EQ(p.fileAdapter.Size(), 0u);
        EXPECT_EQ(p.file->sizeRequests, 1);  // 0 is remembered too
        unsigned char buffer[4];
        // The file itself could deliver these 4 bytes; the remembered size of 0 is what leaves
        // nothing to read.
        EXPECT_EQ(p.fileAdapter.Read(buffer, 4), 0u);
    }
    {
        Pair p;
        p.fileAdapter.Seek(30, 0);
        p.file->failSetPointer = true;
        // The refused move to 60 is reported as the position still held, 30, so a caller detects
        // the failure by comparing positions.
        EXPECT_EQ(p.fileAdapter.Seek(60, 0), 30u);
    }
    {
        Pair p;
        p.file->failGetPointer = true;
        // The move itself works here, but the position cannot be read back afterwards.
        EXPECT_EQ(p.fileAdapter.Seek(60, 0), kNowhere);
        unsigned char buffer[4];
        EXPECT_EQ(p.fileAdapter.Read(buffer, 4), 0u);
    }
    {
        Pair p;
        p.file->failRead = true;
        unsigned char buffer[4];
        EXPECT_EQ(p.fileAdapter.Read(buffer, 4), 0u);
    }
    {
        Pair p;
        p.file->failWrite = true;
        const unsigned char data[2] = {1, 2};
        EXPECT_EQ(p.fileAdapter.Write(data, 2), 0u);
    }
}

// On a worker whose cancel flag is set, writes fail without writing, clearing the flag or
// throwing; a TIFF writer driven there fails, and the export code still sees the flag.
TEST(RasterStreamAdapters, CancelledWorkerWritesNothing) {
    TestRoot root;
    const UTF8String name(root.Temp() + "/cancelled.tif");
    // Each result starts at the value that fails its check, so a worker that stops early cannot
    // pass. The exception is threw, which the catch block sets.
    std::uint64_t written = 1, lengthAfter = 1;
    bool rowWritten = true, flagStillSet = false, threw = false;
    // An exception leaving a thread function ends the program, so the worker catches everything
    // and only records results. They are checked after the join, when reading them is no longer a
    // race.
    std::thread worker([&] {
        try {
            auto file = File::Open(name, File::kCreate);
            auto io = std::make_shared<LumRasterFormatIOAdapter>(file);
            // Set after the file is created, so that an empty file exists for the length checks.
            CurrentCancelFlag()->store(1);
            const unsigned char data[16] = {};
            written = io->Write(data, sizeof data);
            lengthAfter = file->GetSize();
            LumRasterFormat::ITIFFWriter* writer = LumRasterFormat::TIFFWriterFactory(io.get());
            // A factory that returns null and a writer that fails later both count as a row not
            // written.
            if (writer != nullptr) {
                const bool formatted = writer->SetFormat(LumRasterFormat::kRGBSpace, 2, 1, 8, 3, false);
                const Bytes row(6, 9);
                rowWritten = formatted && writer->WriteRow(row.data());
                LumRasterFormat::DisposeReaderWriter(writer);
            } else {
                rowWritten = false;
            }
            flagStillSet = CurrentCancelFlag()->load() != 0;
            // Cleared once its state has been recorded, and before the adapter and the file go out
            // of scope at the end of the try block.
            CurrentCancelFlag()->store(0);
        } catch (...) {
            threw = true;
        }
    });
    worker.join();
    EXPECT_FALSE(threw);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(lengthAfter, 0u);
    EXPECT_FALSE(rowWritten);
    EXPECT_TRUE(flagStillSet);
    EXPECT_EQ(File::Open(name, File::kRead)->GetSize(), 0u);
}

// The raster database reader's own test relies on this: a small RGB and alpha TIFF written
// through one file adapter reads back through a new one.
TEST(RasterStreamAdapters, TiffRoundTripThroughFiles) {
    TestRoot root;
    const UTF8String name(root.Temp() + "/small.tif");
    constexpr std::uint32_t kWidth = 5, kHeight = 3;
    Bytes pixels(kWidth * kHeight * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // The cast keeps the low 8 bits: i = 16 gives 248, while i = 20 gives 300, stored as 44.
        const auto alpha = static_cast<unsigned char>(40 + 13 * i);
        pixels[i + 3] = alpha;  // colour premultiplied: never above alpha
        // The remainder by alpha + 1 lies between 0 and alpha. For i = 4 alpha is 92 and the
        // colours are 28, 59 and 90. The sum is an unsigned int, so alpha 255 gives 256 and not 0.
        for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<unsigned char>((i * 7 + c * 31) % (alpha + 1u));
    }
    {
        // The inner block releases this adapter before the same path is opened for reading.
        const auto io = std::make_shared<LumRasterFormatIOAdapter>(File::Open(name, File::kCreate));
        LumRasterFormat::ITIFFWriter* writer = LumRasterFormat::TIFFWriterFactory(io.get());
        ASSERT_NE(writer, nullptr);
        EXPECT_TRUE(writer->SetCompression(1));
        ASSERT_TRUE(writer->SetFormat(LumRasterFormat::kRGBSpace, kWidth, kHeight, 8, 4, true));
        for (std::uint32_t y = 0; y < kHeight; ++y) EXPECT_TRUE(writer->WriteRow(pixels.data() + y * kWidth * 4));
        LumRasterFormat::DisposeReaderWriter(writer);
    }
    const auto io = std::make_shared<LumRasterFormatIOAdapter>(File::Open(name, File::kRead));
    EXPECT_GT(io->Size(), 0u);
    LumRasterFormat::ITIFFReader* reader = LumRasterFormat::TIFFReaderFactory(io.get());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), LumRasterFormat::kRGBSpace);
    EXPECT_EQ(reader->Width(), kWidth);
    EXPECT_EQ(reader->Height(), kHeight);
    EXPECT_TRUE(reader->HasAlpha());
    reader->AcceptAlpha();
    // Has to stop the test on a mismatch: the buffer holds 3 rows of 20 bytes, and longer rows
    // would be written past its end.
    ASSERT_EQ(reader->RowBytes(), kWidth * 4);
    Bytes read(pixels.size());
    for (std::uint32_t y = 0; y < kHeight; ++y) EXPECT_TRUE(reader->ReadRow(read.data() + y * kWidth * 4));
    LumRasterFormat::DisposeReaderWriter(reader);
    EXPECT_EQ(read, pixels);
    // The same adapter serves another probe from the start.
    LumRasterFormat::IJPEGReader* notJpeg = LumRasterFormat::JPEGReaderFactory(io.get());
    EXPECT_EQ(notJpeg, nullptr);
    LumRasterFormat::DisposeReaderWriter(notJpeg);
    reader = LumRasterFormat::TIFFReaderFactory(io.get());
    EXPECT_NE(reader, nullptr);
    LumRasterFormat::DisposeReaderWriter(reader);
}

// A file that cannot be opened gives an empty result instead of an error, so callers have to check
// for it.
Bytes ReadData(const char* leaf) {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/" + leaf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RasterStreamAdapters, JpegInMemory) {
    const Bytes jpeg = ReadData("j_rgb.jpg");
    Bytes expected = ReadData("j_rgb.ppm");
    ASSERT_FALSE(jpeg.empty());
    // The binary PPM's pixels follow its three header lines.
    std::size_t start = 0;
    // The step also runs after the third newline, so start ends on the first pixel byte. A header
    // of "P6", "23 17" and "255" takes 3 + 6 + 4 = 13 bytes and leaves start at 13.
    for (int lines = 0; lines < 3; ++start)
        if (expected[start] == '\n') ++lines;
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(start));

    LumRasterFormatIOMemAdapter io(jpeg.data(), jpeg.size());
    LumRasterFormat::IJPEGReader* reader = LumRasterFormat::JPEGReaderFactory(&io);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetColorSpace(), LumRasterFormat::kRGBSpace);
    EXPECT_EQ(reader->Width(), 23u);
    EXPECT_EQ(reader->Height(), 17u);
    Bytes pixels(std::size_t{reader->RowBytes()} * reader->Height());
    for (std::uint32_t y = 0; y < reader->Height(); ++y)
        EXPECT_TRUE(reader->ReadRow(pixels.data() + std::size_t{y} * reader->RowBytes()));
    LumRasterFormat::DisposeReaderWriter(reader);
    // Vector equality covers the length too: 17 rows of 23 × 3 = 69 bytes make 1173.
    EXPECT_EQ(pixels, expected);
}

}  // namespace
