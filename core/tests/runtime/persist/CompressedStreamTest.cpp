#include "runtime/persist/CompressedStream.h"

#include "runtime/persist/LZJB.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"

#include "AllocationProbe.h"
#include "CompressedTestData.h"
#include "DrainedErrorQueue.h"
#include "ExceptionText.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kMiB = CompressedStreams::kBlockSize;
constexpr const char* kDamaged = "Error while decompressing stream - file may have been damaged";

Bytes Of(const PersistMemIOBuffer& buffer) { return Bytes(buffer.fBytes.begin(), buffer.fBytes.end()); }

PersistMemIOBuffer BufferOf(const Bytes& bytes) { return PersistMemIOBuffer(bytes.data(), bytes.data() + bytes.size()); }

// The threads of this process, from /proc.
std::size_t ProcessThreads() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// The count before a test's streams: after one thread has come and gone, so that a helper thread
// a sanitizer starts with the first thread is counted already.
std::size_t ThreadsAtRest() {
    std::thread([] {}).join();
    return ProcessThreads();
}

// Whether the count comes back to `expected`: a worker that has finished its last task may take a
// moment to leave the system's list, more so under a sanitizer or on a loaded machine; one that
// never ends fails (after half a minute, a bound no machine's slowness comes near).
bool ThreadsReturnTo(std::size_t expected) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ProcessThreads() != expected && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ProcessThreads() == expected;
}

// `data` through a compressed stream of `method` with `workers`, over a typed or untyped memory
// stream.
PersistMemIOBuffer Compressed(const Bytes& data, int method, unsigned workers, bool typed = true) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    out.fTyped = typed;
    CompressedOStream compressed(out, method, workers);
    compressed.WriteBytes(data.data(), data.size());
    compressed.Close();
    return buffer;
}

Bytes Expanded(const PersistMemIOBuffer& buffer, std::size_t n, unsigned workers, bool typed = true) {
    PersistMemIStream in(buffer);
    in.fTyped = typed;
    CompressedIStream compressed(in, workers);
    Bytes out(n);
    compressed.ReadBytes(out.data(), n);
    EXPECT_TRUE(compressed.AtEnd());
    return out;
}

// A memory output stream that records the size of every write and fails (like a full disk) once
// `failAfter` bytes have gone through.
class RecordingStream : public PersistMemOStream {
public:
    explicit RecordingStream(PersistMemIOBuffer& buffer, std::size_t failAfter = SIZE_MAX)
        : PersistMemOStream(buffer), fFailAfter(failAfter) {}
    void WriteBytes(const void* data, std::size_t n) override {
        if (fWritten + n > fFailAfter) throw std::runtime_error("disk full");
        fWritten += n;
        writes.push_back(n);
        PersistMemOStream::WriteBytes(data, n);
    }
    std::vector<std::size_t> writes;

private:
    std::size_t fFailAfter;
    std::size_t fWritten = 0;
};

// A memory input stream that fails (like a broken network share) once `failAfter` bytes have
// been read.
// Every byte passes through its ReadBytes, which fails once `failAfter` bytes are read. It wraps
// a memory stream rather than deriving from one: a memory stream hands typed values out of its
// buffer without calling ReadBytes.
class FailingInput : public PersistIStream {
public:
    FailingInput(const PersistMemIOBuffer& buffer, std::size_t failAfter) : fInner(buffer), fFailAfter(failAfter) {}
    void ReadBytes(void* destination, std::size_t n) override {
        if (fRead + n > fFailAfter) throw std::runtime_error("share gone");
        fRead += n;
        fInner.ReadBytes(destination, n);
    }
    bool AtEnd() override { return fInner.AtEnd(); }
    std::uint64_t BytesAvailable() override { return fInner.BytesAvailable(); }

private:
    PersistMemIStream fInner;
    std::size_t fFailAfter;
    std::size_t fRead = 0;
};

TEST(CompressedStream, HeadAndTerminatorBytes) {
    // Over a typed stream: the raw tag 25, the version 0x3000001 tagged 17, the method tagged 6;
    // the terminator is a uint32 0 tagged 10. Untyped: the same without tags.
    const Bytes typedEmpty = {0x19, 0x00, 0x11, 0x00, 0x01, 0x00, 0x00, 0x03, 0x06, 0x00, 0x01, 0x0A, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(Of(Compressed({}, CompressedStreams::kMethodLZJB, 2)), typedEmpty);
    const Bytes untypedEmpty = {0x01, 0x00, 0x00, 0x03, 0x02, 0, 0, 0, 0};
    EXPECT_EQ(Of(Compressed({}, CompressedStreams::kMethodZlib, 2, false)), untypedEmpty);
}

TEST(CompressedStream, OneFullBlockIsLaidOutAsTheFormatSays) {
    const Bytes data = CompressedTestData::Input(1, 5, kMiB);
    const Bytes stream = Of(Compressed(data, CompressedStreams::kMethodLZJB, 4));
    // Head (11 bytes), uncompressed length 0x100000 tagged, stored length tagged, block, terminator.
    ASSERT_GT(stream.size(), 11u + 12 + 6);
    EXPECT_EQ(Bytes(stream.begin() + 11, stream.begin() + 17), (Bytes{0x0A, 0x00, 0x00, 0x00, 0x10, 0x00}));
    EXPECT_EQ(stream[17], 0x0A);
    EXPECT_EQ(stream[18], 0x00);
    std::uint32_t stored = 0;
    std::memcpy(&stored, stream.data() + 19, 4);
    ASSERT_EQ(stream.size(), 23 + stored + 6);
    EXPECT_EQ(Bytes(stream.end() - 6, stream.end()), (Bytes{0x0A, 0x00, 0, 0, 0, 0}));
    // The block is one LZJB block of the bytes.
    Bytes out(kMiB);
    EXPECT_TRUE(LZJB::DecompressBlock(out.data(), stream.data() + 23, stored));
    EXPECT_EQ(out, data);
}

TEST(CompressedStream, ZlibBlocksAreCompress2sBytes) {
    // Every block, also those compressed after others by the same worker's buffer, is exactly
    // what zlib's compress2 makes of it at the default level.
    const Bytes data = CompressedTestData::Input(1, 6, 5 * kMiB + 77);
    PersistMemIOBuffer stream;
    {
        PersistMemOStream out(stream);
        out.fTyped = false;
        CompressedOStream compressed(out, CompressedStreams::kMethodZlib, 1);
        compressed.WriteBytes(data.data(), data.size());
    }
    std::size_t at = 5;  // the untyped head
    for (std::size_t block = 0; block * kMiB < data.size(); ++block) {
        std::uint32_t length = 0, stored = 0;
        std::memcpy(&length, stream.fData + at, 4);
        std::memcpy(&stored, stream.fData + at + 4, 4);
        ASSERT_EQ(length, std::min(kMiB, data.size() - block * kMiB));
        Bytes expected(compressBound(length));
        uLongf expectedLength = expected.size();
        ASSERT_EQ(compress2(expected.data(), &expectedLength, data.data() + block * kMiB, length, Z_DEFAULT_COMPRESSION), Z_OK);
        expected.resize(expectedLength);
        EXPECT_EQ(Bytes(stream.fData + at + 8, stream.fData + at + 8 + stored), expected) << "block " << block;
        at += 8 + stored;
    }
}

TEST(CompressedStream, ABatchIsWrittenWhenTheNextOneIsFull) {
    // Three workers, two batches of three buffers: the first batch goes to the workers when its
    // third MiB is in, and is written when the second batch is full and goes to them in its
    // turn; closing writes the second batch, the rest and the terminator. The caller's progress
    // fraction is left alone throughout.
    PersistMemIOBuffer buffer;
    RecordingStream out(buffer);
    ProgressFraction fraction{0.25f};
    SetCurrentProgress(&fraction);
    CompressedOStream compressed(out, CompressedStreams::kMethodZlib, 3);
    const std::size_t head = out.writes.size();
    const Bytes data = CompressedTestData::Input(3, 8, 7 * kMiB + 5);
    compressed.WriteBytes(data.data(), 6 * kMiB - 1);
    EXPECT_EQ(out.writes.size(), head) << "nothing is written before the second batch is full";
    compressed.WriteBytes(data.data() + 6 * kMiB - 1, 1);
    EXPECT_EQ(out.writes.size(), head + 3 * 5);  // per block: tag, length, tag, length, bytes
    compressed.WriteBytes(data.data() + 6 * kMiB, kMiB + 5);
    EXPECT_EQ(out.writes.size(), head + 3 * 5);
    compressed.Close();
    EXPECT_EQ(out.writes.size(), head + 8 * 5 + 2);
    compressed.Close();  // a second close adds nothing
    EXPECT_EQ(out.writes.size(), head + 8 * 5 + 2);
    EXPECT_EQ(fraction.load(), 0.25f);
    SetCurrentProgress(nullptr);
    EXPECT_EQ(Expanded(buffer, data.size(), 2), data);
}

TEST(CompressedStream, RoundTripsAcrossMethodsSizesAndWorkerCounts) {
    // A stream written with 2 workers reads with 16 and the other way round; the bytes do not
    // depend on the number of workers.
    const std::size_t sizes[] = {1, kMiB - 1, kMiB, kMiB + 1, 2 * kMiB + kMiB / 2};
    const Bytes all = CompressedTestData::Input(1, 31, sizes[4]);
    for (const int method : {1, 2}) {
        for (const bool typed : {true, false}) {
            for (const std::size_t n : sizes) {
                const Bytes data(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
                const PersistMemIOBuffer two = Compressed(data, method, 2, typed);
                const PersistMemIOBuffer sixteen = Compressed(data, method, 16, typed);
                EXPECT_EQ(Of(two), Of(sixteen)) << method << " " << typed << " " << n;
                EXPECT_EQ(Expanded(two, n, 16, typed), data) << method << " " << typed << " " << n;
                EXPECT_EQ(Expanded(sixteen, n, 2, typed), data) << method << " " << typed << " " << n;
            }
        }
    }
}

TEST(CompressedStream, TypedValuesAndAttributesPassThrough) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        CompressedOStream compressed(out, CompressedStreams::kMethodLZJB, 2);
        compressed.SetAttribute("inhibitMapRedrawing", "true");
        EXPECT_EQ(out.GetAttribute("inhibitMapRedrawing"), "true");
        EXPECT_TRUE(compressed.IsCompressing());
        compressed.WriteUTF8String(UTF8String("a map"));
        compressed.WriteVector(std::vector<double>(300000, 2.5));
        compressed.WriteUInt32(77);
        // Closed by the destructor.
    }
    PersistMemIStream in(buffer);
    in.SetAttribute("inhibitPlacedImageReloading", "true");
    CompressedIStream compressed(in, 3);
    EXPECT_EQ(compressed.GetAttribute("inhibitPlacedImageReloading"), "true");
    UTF8String text;
    std::vector<double> values;
    std::uint32_t number = 0;
    compressed.ReadUTF8String(text).ReadVector(values).ReadUInt32(number);
    EXPECT_EQ(text.s, "a map");
    EXPECT_EQ(values, std::vector<double>(300000, 2.5));
    EXPECT_EQ(number, 77u);
    EXPECT_TRUE(compressed.AtEnd());
    EXPECT_TRUE(in.AtEnd()) << "the reader stops at the terminator";
}

TEST(CompressedStream, EmptyStreamIsAtEndAndReadsFail) {
    const PersistMemIOBuffer buffer = Compressed({}, CompressedStreams::kMethodLZJB, 2);
    PersistMemIStream in(buffer);
    CompressedIStream compressed(in, 2);
    EXPECT_TRUE(compressed.AtEnd());
    char c = 0;
    EXPECT_EQ(TextOf([&] { compressed.ReadBytes(&c, 1); }), "CompressedIStream read past end of stream");
    compressed.ReadBytes(&c, 0);  // nothing asked, nothing read
}

TEST(CompressedStream, AtEndAndReadsAcrossBlockAndBatchEdges) {
    const Bytes data = CompressedTestData::Input(2, 3, 3 * kMiB + 10);
    const PersistMemIOBuffer buffer = Compressed(data, CompressedStreams::kMethodLZJB, 2);
    PersistMemIStream in(buffer);
    CompressedIStream compressed(in, 2);
    Bytes out(data.size());
    // Reads that straddle block ends (1 MiB) and the batch end (2 MiB), with AtEnd between.
    std::size_t at = 0;
    for (const std::size_t n : {kMiB - 3, std::size_t{6}, kMiB - 3, kMiB, std::size_t{7}}) {
        EXPECT_FALSE(compressed.AtEnd()) << at;
        compressed.ReadBytes(out.data() + at, n);
        at += n;
    }
    ASSERT_EQ(at, data.size() - 3);
    EXPECT_FALSE(compressed.AtEnd());
    EXPECT_EQ(TextOf([&] { compressed.ReadBytes(out.data() + at, 4); }), "CompressedIStream read past end of stream");
}

TEST(CompressedStream, ReadsTheStreamsPythonsZlibWrote) {
    const Bytes data = CompressedTestData::ZlibInput();
    for (const bool typed : {true, false}) {
        std::ifstream file(std::string(LUM_TEST_DATA_DIR) + (typed ? "/zlib_stream_typed.bin" : "/zlib_stream_untyped.bin"),
                           std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 1000u);
        EXPECT_EQ(Expanded(BufferOf(bytes), data.size(), 3, typed), data) << typed;
    }
}

TEST(CompressedStream, PythonsZlibReadsOurStreams) {
    // The system's python3 (a per-user shim in front of it can take seconds to start).
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 is not installed";
    const Bytes data = CompressedTestData::ZlibInput();
    for (const bool typed : {true, false}) {
        const PersistMemIOBuffer buffer = Compressed(data, CompressedStreams::kMethodZlib, 2, typed);
        const std::string path = std::filesystem::temp_directory_path() / ("lum-zlib-" + std::to_string(getpid()) + ".bin");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(buffer.fData), static_cast<std::streamsize>(buffer.fSize));
        const std::string command = "/usr/bin/python3 " LUM_TEST_DATA_DIR "/compressed_reference.py check " + path + (typed ? " 1" : " 0");
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::remove(path.c_str());
    }
}

// The stream with one block's bytes replaced; `at` counts from the start of the stream.
Bytes Changed(Bytes stream, std::size_t at, std::uint32_t value) {
    std::memcpy(stream.data() + at, &value, 4);
    return stream;
}

TEST(CompressedStream, DamagedStreamsFailWithTheirErrors) {
    const Bytes data = CompressedTestData::Input(1, 12, kMiB + 500);
    const Bytes lzjb = Of(Compressed(data, CompressedStreams::kMethodLZJB, 2));
    const Bytes zlib = Of(Compressed(data, CompressedStreams::kMethodZlib, 2));
    struct Case {
        const char* what;
        Bytes stream;
        std::string error;
    };
    Bytes flippedLZJB = lzjb, flippedZlib = zlib;
    flippedLZJB[23 + 100] ^= 0x10;
    flippedZlib[23 + 100] ^= 0x10;
    Bytes unknownMethod = lzjb;
    unknownMethod[10] = 3;
    Bytes wrongTag = lzjb;
    wrongTag[0] = 0x12;
    Bytes cut(lzjb.begin(), lzjb.end() - 6);  // no terminator
    const std::vector<Case> cases = {
        {"a changed byte in an LZJB block", flippedLZJB, kDamaged},
        {"a changed byte in a zlib block", flippedZlib, kDamaged},
        {"an unknown method", unknownMethod, kDamaged},
        {"a block of more than 1 MiB", Changed(lzjb, 13, kMiB + 1), kDamaged},
        {"a stored length beyond the block's bound", Changed(lzjb, 19, kMiB + 9), kDamaged},
        {"a shorter uncompressed length than the block's own", Changed(lzjb, 13, kMiB - 1), kDamaged},
        {"a stored length beyond the stream", Changed(lzjb, 19, 0x0FFFFFFF), kDamaged},
        {"the head's tag", wrongTag, "Error reading object stream.  Found type(PersistTypeID) but expected type(CompressedStream)."},
        {"the version", Changed(lzjb, 4, 0x3000000),
         "Found unexpected object version 3.0.0.0.  You may need a newer version of Lumora to read this data."},
        {"no terminator", cut, "Read past end of memory stream"},
    };
    for (const Case& c : cases) {
        const PersistMemIOBuffer buffer = BufferOf(c.stream);
        const std::string error = TextOf([&] {
            PersistMemIStream in(buffer);
            CompressedIStream compressed(in, 2);
            Bytes out(data.size());
            compressed.ReadBytes(out.data(), out.size());
            compressed.AtEnd();
        });
        EXPECT_EQ(error, c.error) << c.what;
    }
    // Lengths that promise more than the stream holds allocate nothing for them.
    const PersistMemIOBuffer huge = BufferOf(Changed(lzjb, 13, 0xFFFFFFF0));
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        PersistMemIStream in(huge);
        CompressedIStream compressed(in, 2);
        char c;
        EXPECT_EQ(TextOf([&] { compressed.ReadBytes(&c, 1); }), kDamaged);
        EXPECT_EQ(TextOf([&] { compressed.ReadBytes(&c, 1); }), kDamaged) << "a failed reader stays failed";
    });
    EXPECT_LT(largest, std::size_t{64} << 10);
}

TEST(CompressedStream, CountsInsideTheStreamAreJudgedBeforeAllocating) {
    // A vector claiming 2^40 doubles inside a small compressed stream.
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        CompressedOStream compressed(out, CompressedStreams::kMethodLZJB, 2);
        compressed.WriteTypeTag(PersistTag::kVector);
        compressed.WriteVersion(kPersistVersion);
        compressed.WriteTypeTag(PersistTag::kDouble);
        const std::uint64_t count = std::uint64_t{1} << 40;
        compressed.WriteBytes(&count, 8);
        compressed.WriteUInt8(0);
    }
    const std::size_t largest = AllocationProbe::LargestDuring([&] {
        PersistMemIStream in(buffer);
        CompressedIStream compressed(in, 2);
        std::vector<double> values;
        EXPECT_EQ(TextOf([&] { compressed.ReadVector(values); }), "CompressedIStream read past end of stream");
    });
    EXPECT_LT(largest, std::size_t{16} << 20);
}

class CompressedStreamFailure : public DrainedErrorQueue {};

TEST_F(CompressedStreamFailure, AWriteThatFailsPartWayStopsTheWorkers) {
    const std::size_t before = ThreadsAtRest();
    const Bytes data = CompressedTestData::Input(0, 4, 5 * kMiB);  // incompressible: 5 MiB stored
    for (const std::size_t failAfter : {std::size_t{3}, std::size_t{100}, kMiB / 3, 3 * kMiB}) {
        PersistMemIOBuffer buffer;
        RecordingStream out(buffer, failAfter);
        const std::string error = TextOf([&] {
            CompressedOStream compressed(out, CompressedStreams::kMethodLZJB, 16);
            compressed.WriteBytes(data.data(), data.size());
            compressed.Close();
        });
        EXPECT_EQ(error, "disk full") << failAfter;
        EXPECT_TRUE(ThreadsReturnTo(before)) << failAfter;
    }
    // A writer that failed and is destroyed without a close reports nothing more.
    {
        PersistMemIOBuffer buffer;
        RecordingStream out(buffer, 2 * kMiB);
        CompressedOStream compressed(out, CompressedStreams::kMethodZlib, 2);
        EXPECT_EQ(TextOf([&] { compressed.WriteBytes(data.data(), data.size()); }), "disk full");
        EXPECT_EQ(TextOf([&] { compressed.WriteBytes(data.data(), 1); }), "Error while compressing stream");
    }
    EXPECT_TRUE(ErrorMessages::IsEmpty());
    EXPECT_TRUE(ThreadsReturnTo(before));
}

TEST_F(CompressedStreamFailure, ABlockThatFailsToCompressFailsTheWriter) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    CompressedOStream compressed(out, 7, 4);
    const Bytes data(10, 1);
    compressed.WriteBytes(data.data(), data.size());
    EXPECT_EQ(TextOf([&] { compressed.Close(); }), "Error while compressing stream");
    EXPECT_TRUE(ErrorMessages::IsEmpty()) << "the tasks' own failure is not reported";
}

TEST_F(CompressedStreamFailure, TheDestructorClosesAndReportsAFailedClose) {
    const Bytes data(100, 1);
    PersistMemIOBuffer buffer;
    {
        RecordingStream out(buffer, 20);
        CompressedOStream compressed(out, CompressedStreams::kMethodLZJB, 2);
        compressed.WriteBytes(data.data(), data.size());
    }
    UTF8String text;
    ASSERT_TRUE(ErrorMessages::Pop(text));
    EXPECT_EQ(text.s, "disk full");
    // Left through an exception, the writer abandons the stream without writing more.
    PersistMemIOBuffer abandoned;
    RecordingStream out(abandoned);
    try {
        CompressedOStream compressed(out, CompressedStreams::kMethodLZJB, 2);
        compressed.WriteBytes(data.data(), data.size());
        throw std::runtime_error("the document failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(out.writes.size(), 5u) << "only the head";
}

TEST_F(CompressedStreamFailure, AReadThatFailsPartWayStopsTheWorkers) {
    const std::size_t before = ThreadsAtRest();
    const Bytes data = CompressedTestData::Input(1, 4, 3 * kMiB);
    const PersistMemIOBuffer buffer = Compressed(data, CompressedStreams::kMethodLZJB, 2);
    for (const std::size_t failAfter : {std::size_t{2}, std::size_t{40}, buffer.fSize / 2, buffer.fSize - 3}) {
        const std::string error = TextOf([&] {
            FailingInput in(buffer, failAfter);
            CompressedIStream compressed(in, 16);
            Bytes out(data.size());
            compressed.ReadBytes(out.data(), out.size());
            compressed.AtEnd();
        });
        EXPECT_EQ(error, "share gone") << failAfter;
        EXPECT_TRUE(ThreadsReturnTo(before)) << failAfter;
    }
}

TEST_F(CompressedStreamFailure, CancellingTheCallingThreadEndsTheWaitForBlocks) {
    // Two workers, two batches of two: writing 5 MiB waits for the first batch at the fourth MiB;
    // reading waits for the first batch.
    const std::size_t before = ThreadsAtRest();
    const Bytes data = CompressedTestData::Input(1, 4, 5 * kMiB);
    const PersistMemIOBuffer buffer = Compressed(data, CompressedStreams::kMethodZlib, 2);
    CancelFlag flag{0};
    ScopedCancelFlag scope(&flag);
    {
        PersistMemIOBuffer written;
        PersistMemOStream out(written);
        CompressedOStream compressed(out, CompressedStreams::kMethodZlib, 2);
        flag = 1;
        EXPECT_EQ(TextOf([&] { compressed.WriteBytes(data.data(), data.size()); }), cancel_exception().what());
        EXPECT_EQ(flag.load(), 0) << "the flag is cleared by the cancellation";
    }
    {
        PersistMemIStream in(buffer);
        CompressedIStream compressed(in, 2);
        flag = 1;
        char c;
        EXPECT_EQ(TextOf([&] { compressed.ReadBytes(&c, 1); }), cancel_exception().what());
    }
    EXPECT_TRUE(ThreadsReturnTo(before));
    EXPECT_TRUE(ErrorMessages::IsEmpty());
}

TEST(CompressedStream, DefaultWorkersAreTheCoresUpToSixteen) {
    const char* saved = std::getenv("NUMBER_OF_PROCESSORS");
    const std::string restore = saved ? saved : "";
    for (const auto& [cores, workers] : {std::pair{"3", 3u}, std::pair{"40", 16u}}) {
        setenv("NUMBER_OF_PROCESSORS", cores, 1);
        ForgetNumberOfCores();
        PersistMemIOBuffer buffer;
        PersistMemOStream out(buffer);
        CompressedOStream compressed(out, CompressedStreams::kMethodLZJB);
        EXPECT_EQ(compressed.WorkerCount(), workers) << cores;
    }
    if (saved) setenv("NUMBER_OF_PROCESSORS", restore.c_str(), 1);
    else unsetenv("NUMBER_OF_PROCESSORS");
    ForgetNumberOfCores();
}

}  // namespace
