/*
 * Feeds hand-built byte records to GraphicsPortRecorder::DangerousReplay and compares what reached
 * a logging port with the error that ended the replay. Most cases go through Play, which turns
 * bytes into a list, replays it and returns both texts. The cancellation and refusal cases instead
 * pass ports that react while a record is being played. Those cases also open a write stream on
 * the same list afterwards, which shows that the replay gave its read stream back. The cancel flag
 * belongs to the running thread and is shared between tests, so a replay has to leave it at zero.
 */
#include "AllocationProbe.h"
#include "DisplayListSupport.h"
#include "ExceptionText.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

const char* const kUnknown = "Unknown operation in display list.  You may need a newer version of Lumora to use this file.";

// Plays `bytes`; the log made and the error text ("no error" when the whole list played).
std::pair<std::string, std::string> Play(const Bytes& bytes) {
    // The log lives outside the lambda, so the calls made before an exception can still be read
    // after TextOf has turned that exception into text.
    auto log = std::make_shared<StringLogGraphicsPort>();
    const std::string error = TextOf([&] { GraphicsPortRecorder::DangerousReplay(ListOf(bytes), log); });
    return {log->GetLog().s, error};
}

TEST(DangerousReplay, AnOpcodeWithoutAPlayerStopsAfterTheRecordsBeforeIt) {
    for (std::uint16_t op : {0, 1, 7, 20, 1000, 0xFFFF}) {
        Records bytes;
        // The known record stands on both sides of the unknown one. A single stroke in the log
        // shows that the first was played and the third never reached.
        bytes.Op(8).Op(op).Op(8);
        const auto [log, error] = Play(bytes.bytes());
        EXPECT_EQ(log, "stroke()\n") << op;
        EXPECT_EQ(error, kUnknown) << op;
    }
}

// Cut anywhere, a recording plays the records that are whole and then stops with the memory
// stream's refusal: no call for a record that did not read whole, no read beyond the bytes.
TEST(DangerousReplay, ARecordingCutAnywherePlaysItsWholeRecordsOnly) {
    const Bytes whole = BytesOf(*ScriptedList());
    const auto [fullLog, fullError] = Play(whole);
    ASSERT_EQ(fullError, "no error");
    // Counts the cuts that end without an error, to be compared with the number of log lines
    // below.
    std::size_t boundaries = 0;
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const auto [log, error] = Play(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
        // Checks that the log of the cut list is a prefix of the full log, so a shortened
        // recording neither reorders calls nor invents one.
        EXPECT_EQ(fullLog.compare(0, log.size(), log), 0) << cut;
        if (error == "no error") {
            ++boundaries;
        } else {
            EXPECT_EQ(error, "Read past end of memory stream") << cut;
            EXPECT_LT(log.size(), fullLog.size()) << cut;
        }
    }
    // One clean stop per record boundary: the empty start and after each record but the last.
    std::size_t lines = 0;
    // Each record of the scripted list writes one line. With three records the clean cuts would be
    // at 0, after the first and after the second, which is three again; the loop stops short of
    // the full size, so the complete list is not counted.
    for (char c : fullLog) lines += c == '\n';
    EXPECT_EQ(boundaries, lines);
}

TEST(DangerousReplay, DamagedValuesStopWithTheStreamsErrors) {
    struct Case { Records bytes; std::string error; };
    const Case cases[] = {
        {Records().Tag(10).Raw(std::uint16_t(4)), "Error reading object stream.  Found type(uint32_t) but expected type(uint16_t)."},
        {Records().Op(4).Float(1).Double(2), "Error reading object stream.  Found type(float) but expected type(double)."},
        {Records().Op(9).Tag(8).U8(0), "Error reading object stream.  Found type(uint16_t) but expected type(unsigned char)."},
        {Records().Op(15).Tag(21).Version(0x3000002).U32(0).Raw(std::uint64_t(0)),
         "Found unexpected object version 3.0.0.2.  You may need a newer version of Lumora to read this data."},
        {Records().Op(13).Tag(1).Version(0x2000000), "Found unexpected object version 2.0.0.0.  You may need a newer version of Lumora to read this data."},
        {Records().Op(13).Tag(1).Version().Tag(14).Raw(std::uint64_t(0)).Raw(std::uint8_t(0)).Float(0),
         "Error reading object stream.  Found type(double) but expected type(float)."},
    };
    for (const Case& c : cases) {
        const auto [log, error] = Play(c.bytes.bytes());
        EXPECT_EQ(error, c.error);
        // The log is empty even where the opcode is known: a record's values are read and checked
        // before the port is called.
        EXPECT_EQ(log, "");
    }
}

// A count or length that promises more than the list holds is refused before anything is
// allocated for it.
TEST(DangerousReplay, HugeCountsAreRefusedBeforeAllocating) {
    // The counts are chosen for different failures. 2^62 four-byte floats would take 2^64 bytes,
    // which wraps to 0 in 64-bit arithmetic, so a check on the product alone would pass; 2^30 of
    // them do not wrap but still need 4 GiB.
    const Records cases[] = {
        Records().Op(12).Double(0).Double(0).Tag(21).Version().U32(0).Raw(~std::uint64_t(0)),
        Records().Op(15).Tag(21).Version().U32(0).Raw(std::uint64_t(1) << 40).Append(std::string(100, 'x')),
        Records().Op(13).Tag(1).Version().Tag(13).Raw(std::uint64_t(1) << 62).Raw(std::uint8_t(0)).Float(1),
        Records().Op(13).Tag(1).Version().Tag(13).Raw(std::uint64_t(1) << 30).Raw(std::uint8_t(1)).Float(1),
    };
    for (const Records& c : cases) {
        const auto list = ListOf(c.bytes());
        auto log = std::make_shared<StringLogGraphicsPort>();
        std::string error;
        // TextOf sits inside the probed action, so the exception is caught there and LargestDuring
        // returns normally with its measurement.
        const std::size_t largest = AllocationProbe::LargestDuring(
            [&] { error = TextOf([&] { GraphicsPortRecorder::DangerousReplay(list, log); }); });
        EXPECT_EQ(error, "Read past end of memory stream");
        // The limit is 1 MiB, far above what a short replay needs and far below the sizes the
        // records promise.
        EXPECT_LT(largest, 1u << 20);
        EXPECT_EQ(log->GetLog().s, "");
    }
}

// Sets the calling thread's cancel flag when it has seen `after` strokes.
class CancellingPort : public StringLogGraphicsPort {
public:
    explicit CancellingPort(int after) : fAfter(after) {}
    void stroke() override {
        StringLogGraphicsPort::stroke();
        // The stroke is logged before the flag is set, so the cancelling stroke is part of the
        // log. The counter passes zero once and then goes negative, so later strokes do not set
        // the flag again.
        if (--fAfter == 0) CurrentCancelFlag()->store(1);
    }

private:
    int fAfter;
};

TEST(DangerousReplay, CancellationStopsBetweenRecordsAndClearsTheFlag) {
    Records bytes;
    bytes.Op(8).Op(8).Op(8);
    const auto list = ListOf(bytes.bytes());

    // The flag goes up during the second of three records. That record completes, and the check
    // before the third one throws.
    auto port = std::make_shared<CancellingPort>(2);
    EXPECT_THROW(GraphicsPortRecorder::DangerousReplay(list, port), cancel_exception);
    EXPECT_EQ(port->GetLog().s, "stroke()\nstroke()\n");
    EXPECT_EQ(CurrentCancelFlag()->load(), 0);

    // A flag that is already up when the replay starts stops it before the first record.
    CurrentCancelFlag()->store(1);
    auto untouched = std::make_shared<StringLogGraphicsPort>();
    EXPECT_THROW(GraphicsPortRecorder::DangerousReplay(list, untouched), cancel_exception);
    EXPECT_EQ(untouched->GetLog().s, "");
    // A flag left at 1 would cancel the next replay on this thread, including one in another test.
    EXPECT_EQ(CurrentCancelFlag()->load(), 0);

    // Every way out gives the read stream back: the list can be written again.
    EXPECT_EQ(TextOf([&] { DisplayList::WriteStream write(*list); }), "no error");
}

TEST(DangerousReplay, TheTargetsErrorsPassOutAndTheStreamIsReleased) {
    class Refusing : public StringLogGraphicsPort {
    public:
        void fill() override { throw std::logic_error("target refuses"); }
    };
    Records bytes;
    // Opcode 16 reaches fill, which throws. The stroke before it stays in the log and the one
    // after it is not played.
    bytes.Op(8).Op(16).Op(8);
    const auto list = ListOf(bytes.bytes());
    auto port = std::make_shared<Refusing>();
    EXPECT_EQ(TextOf([&] { GraphicsPortRecorder::DangerousReplay(list, port); }), "target refuses");
    EXPECT_EQ(port->GetLog().s, "stroke()\n");
    EXPECT_EQ(TextOf([&] { DisplayList::WriteStream write(*list); }), "no error");
}

TEST(DangerousReplay, AListBeingWrittenIsRefused) {
    auto list = std::make_shared<DisplayList>();
    // The recorder has to stay alive through both checks below, because it is what holds the
    // list's write stream.
    GraphicsPortRecorder recorder(list);
    recorder.stroke();
    auto log = std::make_shared<StringLogGraphicsPort>();
    EXPECT_EQ(TextOf([&] { GraphicsPortRecorder::DangerousReplay(list, log); }),
              "You may not acquire a DisplayList read stream while there is an outstanding write stream");
    EXPECT_EQ(TextOf([&] { GraphicsPortRecorder second(list); }), "You may not acquire multiple outstanding DisplayList write streams");
}

}  // namespace
