/*
 * Checks how a DisplayList stores its bytes, guards them with streams and carries them through
 * Save and Load. Lists are filled through a WriteStream or a GraphicsPortRecorder, then compared
 * as raw bytes, as a saved form or as the calls a replay makes. A list admits one writer or
 * several readers at a time, so inner blocks end one kind of stream before the other is opened.
 * Refusals arrive as exceptions whose text is compared. The last two tests apply the same rule
 * across threads, retrying after a refusal.
 */
#include "AllocationProbe.h"
#include "DisplayListSupport.h"
#include "ExceptionText.h"
#include "TestRoot.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "runtime/persist/PersistMemStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// These are compared whole with the thrown text, so a change of wording in the list's errors has
// to be repeated here. The contention test also uses two of them to tell an expected refusal from
// other errors.
const char* const kSecondWriter = "You may not acquire multiple outstanding DisplayList write streams";
const char* const kWriteWhileReading = "You may not acquire a DisplayList write stream while there are outstanding read streams";
const char* const kReadWhileWriting = "You may not acquire a DisplayList read stream while there is an outstanding write stream";
const char* const kSaveWhileWriting = "You may not save a DisplayList while there is an outstanding write stream";
const char* const kLoadWhileWriting = "You may not (re)initialize a DisplayList while there is an outstanding write stream";
const char* const kLoadWhileReading = "You may not (re)initialize a DisplayList while there are outstanding reads streams";

// `typed` decides whether the container around the recording gets type tags. The recording inside
// keeps its own tags either way.
Bytes Saved(DisplayList& list, bool typed = true) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        list.Save(out);
    }
    return buffer.fBytes;
}

// Loads `bytes` into `list`; the error text, or "no error".
std::string LoadInto(DisplayList& list, const Bytes& bytes, bool typed = true) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    // The bytes do not say whether they carry tags, so this must match the flag given to Saved.
    in.fTyped = typed;
    return TextOf([&] { list.Load(in); });
}

TEST(DisplayList, AnEmptyListPersistsAsEighteenBytes) {
    DisplayList list;
    // Little-endian: tag 26, then tag 17 with the version 0x03000000, then tag 12 with an
    // eight-byte length of 0. The untyped form drops the three two-byte tags: 18 - 6 = 12 bytes.
    const Bytes typed = {26, 0, 17, 0, 0, 0, 0, 3, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Saved(list), typed);
    const Bytes untyped = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Saved(list, false), untyped);
    DisplayList::ReadStream read(list);
    EXPECT_TRUE(read.get()->AtEnd());
}

TEST(DisplayList, APersistedListIsItsBytesBehindTagVersionAndLength) {
    auto list = ScriptedList();
    const Bytes recorded = BytesOf(*list);
    Records expected;
    // The length counts the recording alone, not the header, so the whole form is 18 bytes longer
    // than `recorded`.
    expected.Tag(26).Version().U64(recorded.size()).Append(recorded);
    EXPECT_EQ(Saved(*list), expected.bytes());

    // A committed copy holds the stored format still: bytes recorded now must equal it, and it
    // must load and play as the drawing does.
    const Bytes committed = Committed(LUM_TEST_DATA_DIR "/scripted.lumdl", Saved(*list));
    EXPECT_EQ(committed, expected.bytes());
    DisplayList loaded;
    EXPECT_EQ(LoadInto(loaded, committed), "no error");
    EXPECT_EQ(BytesOf(loaded), recorded);
}

TEST(DisplayList, ASavedAndLoadedListReplaysAsTheOriginal) {
    auto original = ScriptedList();
    auto copy = std::make_shared<DisplayList>();
    {
        // Untyped around the list: its own bytes stay typed whatever the container does.
        EXPECT_EQ(LoadInto(*copy, Saved(*original, false), false), "no error");
    }
    auto a = std::make_shared<StringLogGraphicsPort>(), b = std::make_shared<StringLogGraphicsPort>();
    GraphicsPortRecorder::DangerousReplay(original, a);
    GraphicsPortRecorder::DangerousReplay(copy, b);
    EXPECT_EQ(a->GetLog(), b->GetLog());
    // Two replays that made no call would compare equal too, so the log must hold something.
    EXPECT_NE(a->GetLog().s, "");
}

TEST(DisplayList, ADamagedPersistedFormLeavesTheListEmptyWithoutAllocatingItsLength) {
    struct Case { Records bytes; std::string error; };
    // In order: another object's tag, a version one above the 0x03000000 that is written, a length
    // of 5 with 4 bytes behind it, the largest 64-bit length with nothing behind it, and a header
    // that stops before the length.
    const Case cases[] = {
        {Records().Tag(25).Version().U64(0), "Error reading object stream.  Found type(CompressedStream) but expected type(DisplayList)."},
        {Records().Tag(26).Version(0x3000001).U64(0), "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data."},
        {Records().Tag(26).Version().U64(5).Raw(std::uint32_t(0)), "Read past end of memory stream"},
        {Records().Tag(26).Version().U64(~std::uint64_t(0)), "Read past end of memory stream"},
        {Records().Tag(26).Version(), "Read past end of memory stream"},
    };
    for (const Case& c : cases) {
        // Starts with content, so an empty list afterwards shows that the failed load dropped the
        // old recording.
        auto list = ScriptedList();
        std::string error;
        const std::size_t largest = AllocationProbe::LargestDuring([&] { error = LoadInto(*list, c.bytes.bytes()); });
        EXPECT_EQ(error, c.error);
        // The limit is 1 MiB. A load that reserved the stated length up front would ask for 2^64 -
        // 1 bytes in the fourth case.
        EXPECT_LT(largest, 1u << 20);
        EXPECT_TRUE(BytesOf(*list).empty()) << c.error;
    }
}

TEST(DisplayList, OneWriterOrManyReaders) {
    DisplayList list, other;
    {
        DisplayList::WriteStream write(list);
        // Allowed because the rule holds per list. It also gives Save a target below, so that
        // refusal comes from the writer on `list`.
        DisplayList::WriteStream elsewhere(other);
        EXPECT_EQ(TextOf([&] { DisplayList::WriteStream second(list); }), kSecondWriter);
        EXPECT_EQ(TextOf([&] { DisplayList::ReadStream read(list); }), kReadWhileWriting);
        EXPECT_EQ(TextOf([&] { list.Save(*elsewhere.get()); }), kSaveWhileWriting);
        EXPECT_EQ(LoadInto(list, Saved(*ScriptedList())), kLoadWhileWriting);
        write.get()->WriteUInt32(1);
    }
    {
        DisplayList::ReadStream first(list);
        DisplayList::ReadStream second(list);
        EXPECT_EQ(TextOf([&] { DisplayList::WriteStream write(list); }), kWriteWhileReading);
        EXPECT_EQ(LoadInto(list, Saved(other)), kLoadWhileReading);
        EXPECT_EQ(Saved(list).size(), 18u + 6u);  // Save is allowed while reading
    }
    // The refusals changed nothing: the list is idle again and holds its one value.
    Records one;
    one.U32(1);
    EXPECT_EQ(BytesOf(list), one.bytes());
}

TEST(DisplayList, AWriterAfterTheLastReaderAppends) {
    DisplayList list;
    {
        DisplayList::WriteStream write(list);
        write.get()->WriteUTF8String(UTF8String("hello"));
    }
    {
        DisplayList::ReadStream read(list);
        UTF8String text;
        read.get()->ReadUTF8String(text);
        EXPECT_TRUE(read.get()->AtEnd());
    }
    {
        DisplayList::WriteStream write(list);
        write.get()->WriteUTF8String(UTF8String("there"));
    }
    DisplayList::ReadStream read(list);
    UTF8String first, second;
    read.get()->ReadUTF8String(first).ReadUTF8String(second);
    EXPECT_EQ(first.s + " " + second.s, "hello there");
    EXPECT_TRUE(read.get()->AtEnd());
    EXPECT_EQ(TextOf([&] { read.get()->ReadUTF8String(first); }), "Read past end of memory stream");
}

TEST(DisplayList, ItsBytesLiveInNoFileAnyoneCanSee) {
    // The private root points TMPDIR at a folder of its own; the next tests get the old one back.
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the text getenv returned. `had` keeps an unset
    // variable apart from an empty one.
    const std::string previous = saved ? saved : "";
    struct Restore {
        std::string value;
        bool had;
        ~Restore() { had ? ::setenv("TMPDIR", value.c_str(), 1) : ::unsetenv("TMPDIR"); }
    } restore{previous, saved != nullptr};
    // Declared after `restore`, so it is destroyed first and TMPDIR gets its old value back only
    // once the root is gone.
    TestRoot root;
    const auto entries = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root.Temp())) ++n;
        return n;
    };
    {
        auto list = ScriptedList();
        EXPECT_EQ(entries(), 0u);
        EXPECT_FALSE(BytesOf(*list).empty());
    }
    EXPECT_EQ(entries(), 0u);
}

// Threads replay one list while another keeps trying to write to it: each either gets in or is
// refused with its message, and every replay sees the whole recording. Run under
// ThreadSanitizer in CI.
TEST(DisplayListConcurrency, ReadersAndAWriterContendWithoutARace) {
    auto list = ScriptedList();
    StringLogGraphicsPort direct;
    ScriptedDrawing(direct);
    const std::string expected = direct.GetLog().s;
    const Bytes recorded = BytesOf(*list);

    std::atomic<bool> stop{false};
    // `wrong` counts both a log that differs from the direct drawing and an exception with an
    // unexpected text.
    std::atomic<int> writes{0}, refusedWrites{0}, refusedReads{0}, replays{0}, wrong{0};
    std::thread writer([&] {
        while (!stop) {
            try {
                DisplayList::WriteStream write(*list);  // appends nothing
                ++writes;
            } catch (const std::runtime_error& e) {
                if (std::string(e.what()) == kWriteWhileReading) ++refusedWrites;
                else ++wrong;
            }
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            // Only a finished replay advances `done`. A refused one is tried again, so the four
            // threads finish 4 * 50 = 200 replays however often they were refused.
            for (int done = 0; done < 50;) {
                auto log = std::make_shared<StringLogGraphicsPort>();
                try {
                    GraphicsPortRecorder::DangerousReplay(list, log);
                    ++done;
                    if (log->GetLog().s == expected) ++replays;
                    else ++wrong;
                } catch (const std::runtime_error& e) {
                    if (std::string(e.what()) == kReadWhileWriting) ++refusedReads;
                    else ++wrong;
                }
            }
        });
    }
    // The readers are joined before `stop` is set, so the writer competes until the last replay is
    // over. Joining the writer before setting `stop` would never return.
    for (auto& r : readers) r.join();
    stop = true;
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(replays, 200);
    EXPECT_EQ(BytesOf(*list), recorded);
    // How often each side is refused depends on scheduling, so these figures are printed and not
    // checked.
    std::printf("%d replays, %d reads refused, %d writes, %d writes refused\n", replays.load(), refusedReads.load(),
                writes.load(), refusedWrites.load());
}

// A recording made on one thread is complete for a reader on another as soon as the writer has
// let go of it.
TEST(DisplayListConcurrency, AReaderOnAnotherThreadSeesEveryByteOnceTheWriterLetsGo) {
    for (int round = 0; round < 10; ++round) {
        auto list = std::make_shared<DisplayList>();
        std::atomic<bool> released{false};
        std::thread writer([&] {
            // A refusal comes when the recorder is created, before anything is drawn, so trying
            // again does not double the recording.
            for (bool recorded = false; !recorded;) {
                try {
                    GraphicsPortRecorder recorder(list);  // refused while the reader reads
                    for (int i = 0; i < 5000; ++i) recorder.line_to(i, i);
                    recorded = true;
                } catch (const std::runtime_error&) {
                }
            }
            // Set after the recorder has gone out of scope, so the flag never announces a list its
            // writer still holds.
            released = true;
        });
        std::size_t seen = 0;
        while (true) {
            // The flag must be read before the bytes. Read after them, it could turn true in
            // between, and the loop would end with a size of 0 taken before the recording was
            // made.
            const bool done = released;
            try {
                seen = BytesOf(*list).size();
            } catch (const std::runtime_error&) {
                continue;  // still writing
            }
            if (done) break;
        }
        writer.join();
        // A line_to record is 4 bytes of tag and opcode plus two tagged doubles of 10 bytes, 24 in
        // all, so 120,000 bytes are expected.
        EXPECT_EQ(seen, 5000u * 24u);
    }
}

}  // namespace
