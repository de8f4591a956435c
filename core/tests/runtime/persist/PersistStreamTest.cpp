/*
 * Fixes the byte format of the persist streams and their behaviour on memory buffers and files.
 * Written collects what a callback writes and ErrorOf runs a reading callback over bytes and
 * returns the error text, so most format tests are a pair of lambdas around patched bytes. The
 * file tests put RecordingFile under the streams and compare the sizes of the reads and writes
 * that reach it, which makes buffering visible. Several checks depend on a stream's lifetime: the
 * inner blocks destroy it first, because buffered bytes and the final buffer state are settled
 * only then.
 */
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/persist/Progress.h"
#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Written(const std::function<void(PersistOStream&)>& write, bool typed = true) {
    PersistMemIOBuffer buffer;
    {
        // The stream is destroyed at the end of the inner block, before the bytes are taken from
        // the buffer.
        PersistMemOStream out(buffer);
        out.fTyped = typed;
        write(out);
    }
    return buffer.fBytes;
}

std::string ErrorOf(const Bytes& bytes, const std::function<void(PersistIStream&)>& read) {
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    // The stream is left in its initial typed state, so the bytes given here must carry tags.
    PersistMemIStream in(buffer);
    try {
        read(in);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

TEST(PersistStream, EmptyTypedUTF8StringIsTheDocumented22Bytes) {
    // Tag 21, version tag 17 and version, tag 10 and the 32-bit header word, then the untagged
    // 64-bit length: 2 + 2 + 4 + 2 + 4 + 8 = 22. The header word starts at byte 10 and the length
    // at byte 14.
    const Bytes expected = {0x15, 0, 0x11, 0, 0, 0, 0, 3, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Written([](PersistOStream& s) { s.WriteUTF8String(UTF8String()); }), expected);
    // The header word travels unchanged.
    Bytes withHeader = Written([](PersistOStream& s) { s.WriteUTF8String(UTF8String(std::string("ab"), 0xA1B2C3D4)); });
    ASSERT_EQ(withHeader.size(), 24u);
    // The header word is little-endian: its lowest byte 0xD4 comes first and its highest, 0xA1,
    // last.
    EXPECT_EQ(withHeader[10], 0xD4);
    EXPECT_EQ(withHeader[13], 0xA1);
}

TEST(PersistStream, SizesOfTypedAndUntaggedValues) {
    struct Case { std::function<void(PersistOStream&)> write; std::size_t typed, untagged; };
    // Each tag costs 2 bytes. A number has one; a class ID has two, its own and that of its
    // version; a UTF-8 string has three, with one for the header word. So "abc" as a class ID is 4
    // + 1 + 3 = 8 bytes, 12 with tags, and as a string 4 + 4 + 8 + 3 = 19, or 25.
    const Case cases[] = {
        {[](PersistOStream& s) { s.WriteUInt32(7); }, 6, 4},
        {[](PersistOStream& s) { s.WriteDouble(1.5); }, 10, 8},
        {[](PersistOStream& s) { s.WriteClassID("abc"); }, 12, 8},
        {[](PersistOStream& s) { s.WriteUTF8String("abc"); }, 25, 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written(c.write, true).size(), c.typed);
        EXPECT_EQ(Written(c.write, false).size(), c.untagged);
    }
}

TEST(PersistStream, EmptyVectorHeaderTypedAndUntagged) {
    // Tag 9 names the int32 elements. The last byte is the flag that says whether elements carry
    // tags; it is 0 for int32 in both forms, and the untagged form drops the three tags, 6 bytes.
    const Bytes typed = {1, 0, 0x11, 0, 0, 0, 0, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes untagged = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Written([](PersistOStream& s) { s.WriteVector(std::vector<std::int32_t>{}); }, true), typed);
    EXPECT_EQ(Written([](PersistOStream& s) { s.WriteVector(std::vector<std::int32_t>{}); }, false), untagged);
}

TEST(PersistStream, ReaderFollowsTheElementsTaggedByte) {
    // A vector 12, 34 whose elements carry their own int32 tags.
    Bytes bytes = {1, 0, 0x11, 0, 0, 0, 0, 3, 9, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 9, 0, 12, 0, 0, 0, 9, 0, 34, 0, 0, 0};
    PersistMemIOBuffer buffer(bytes.data(), bytes.data() + bytes.size());
    PersistMemIStream in(buffer);
    std::vector<std::int32_t> v;
    in.ReadVector(v);
    EXPECT_EQ(v, (std::vector<std::int32_t>{12, 34}));
    EXPECT_TRUE(in.AtEnd());
    // The flag governs the elements alone; afterwards the stream must be back in its own mode.
    EXPECT_TRUE(in.fTyped);
}

TEST(PersistStream, MismatchAndVersionErrorsCarryTheExactTexts) {
    const Bytes u32 = Written([](PersistOStream& s) { s.WriteUInt32(5); });
    EXPECT_EQ(ErrorOf(u32, [](PersistIStream& s) { double d; s.ReadDouble(d); }),
              "Error reading object stream.  Found type(uint32_t) but expected type(double).");
    // The tag word is 0x0199, which has no type name, so the text falls back to "unknown".
    const Bytes unknownTag = {0x99, 0x01, 0, 0, 0, 0};
    EXPECT_EQ(ErrorOf(unknownTag, [](PersistIStream& s) { std::uint32_t v; s.ReadUInt32(v); }),
              "Error reading object stream.  Found type(unknown) but expected type(uint32_t).");
    const Bytes set = Written([](PersistOStream& s) { s.WriteSet(std::set<std::int32_t>{1}); });
    EXPECT_EQ(ErrorOf(set, [](PersistIStream& s) { std::vector<std::int32_t> v; s.ReadVector(v); }),
              "Error reading object stream.  Found type(std::set) but expected type(std::vector).");

    const std::string versionText =
        "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";
    Bytes id = Written([](PersistOStream& s) { s.WriteClassID("X"); });
    Bytes str = Written([](PersistOStream& s) { s.WriteUTF8String("X"); });
    Bytes buf = Written([](PersistOStream& s) { s.WriteMemIOBuffer(PersistMemIOBuffer("X", "X" + 1)); });
    Bytes vec = Written([](PersistOStream& s) { s.WriteVector(std::vector<std::int32_t>{1}); });
    // All four forms begin with their own tag and the version tag, which puts the version word at
    // byte 4 in each.
    for (Bytes* b : {&id, &str, &buf, &vec}) (*b)[4] = 1;  // the low byte of the first version word
    EXPECT_EQ(ErrorOf(id, [](PersistIStream& s) { ClassID c; s.ReadClassID(c); }), versionText);
    EXPECT_EQ(ErrorOf(str, [](PersistIStream& s) { UTF8String t; s.ReadUTF8String(t); }), versionText);
    EXPECT_EQ(ErrorOf(buf, [](PersistIStream& s) { PersistMemIOBuffer t; s.ReadMemIOBuffer(t); }), versionText);
    EXPECT_EQ(ErrorOf(vec, [](PersistIStream& s) { std::vector<std::int32_t> v; s.ReadVector(v); }), versionText);
}

TEST(PersistStream, LenientBoolAndTypeIDReading) {
    // A stored bool of 2 is neither 0 nor 1 and still has to read as true.
    const Bytes boolTwo = {0x0F, 0, 2};
    // Tag 0x12, then the 32-bit value 0x00010012. The reader keeps the low 16 bits, 18, and
    // ignores the 1 above them.
    const Bytes typeWord = {0x12, 0, 0x12, 0, 1, 0};
    PersistMemIOBuffer a(boolTwo.data(), boolTwo.data() + boolTwo.size());
    PersistMemIOBuffer b(typeWord.data(), typeWord.data() + typeWord.size());
    PersistMemIStream ina(a), inb(b);
    bool v = false;
    PersistTypeID id = 0;
    ina.ReadBool(v);
    inb.ReadTypeID(id);
    EXPECT_TRUE(v);
    EXPECT_EQ(id, 18);
}

TEST(PersistStream, OverlongClassIDIsRefused) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    // The length is stored in a single byte, so 255 characters are the most a class ID can have.
    EXPECT_THROW(out.WriteClassID(ClassID(256, 'x')), Formatting::Exception);
    // Writing to the same stream also shows that the refused ID did not leave it unusable.
    EXPECT_NO_THROW(out.WriteClassID(ClassID(255, 'x')));
}

TEST(PersistStream, AttributesReplaceAndDefaultToEmpty) {
    PersistMemIOBuffer buffer;
    PersistMemOStream out(buffer);
    // An attribute that was never set reads as an empty text rather than raising an error.
    EXPECT_EQ(out.GetAttribute("embedImages"), "");
    out.SetAttribute("embedImages", "false");
    out.SetAttribute("embedImages", "true");
    EXPECT_EQ(out.GetAttribute("embedImages"), "true");
}

TEST(PersistStream, GuardRestoresTheFlagWhenAnExceptionPasses) {
    PersistMemIOBuffer buffer;
    PersistMemIStream in(buffer);
    try {
        // With true as its second argument the guard switches the stream to untagged reading until
        // it goes out of scope.
        PersistIStream::TypeTagGuard guard(in, true);
        EXPECT_FALSE(in.fTyped);
        std::uint32_t v;
        // The buffer is empty, so this throws and the guard is destroyed while the exception
        // unwinds the block.
        in.ReadUInt32(v);
    } catch (const Formatting::Exception&) {
    }
    EXPECT_TRUE(in.fTyped);
}

// Damaged and hostile inputs: each must fail with the stream's read error, quickly and without
// a large allocation.
TEST(PersistStream, HostileCountsAndLengthsFailCleanly) {
    const Bytes goodString = Written([](PersistOStream& s) { s.WriteUTF8String("hello"); });
    // Takes the bytes by value, so one good sample serves several cases. The count is overwritten
    // in place and the bytes behind it stay as they were.
    auto withCount = [](Bytes b, std::size_t at, std::uint64_t count) {
        std::memcpy(b.data() + at, &count, 8);
        return b;
    };
    const Bytes vecHeader = Written([](PersistOStream& s) { s.WriteVector(std::vector<UTF8String>{"a"}); });
    const Bytes mapHeader = Written([](PersistOStream& s) { s.WriteMap(std::map<std::int32_t, float>{{1, 1.f}}); });
    const Bytes bufHeader = Written([](PersistOStream& s) { s.WriteMemIOBuffer(PersistMemIOBuffer("ab", "ab" + 2)); });
    struct Case { const char* name; Bytes bytes; std::function<void(PersistIStream&)> read; };
    // The counts sit behind the tags and versions: at 14 for strings, at 10 for a vector and at 12
    // for a map, which has two element tags. A length of 6 over the 5 bytes of "hello" tests the
    // exact boundary. 2^62 UTF-32 units of 4 bytes make 2^64, which wraps to 0 in 64 bits, so a
    // check on the multiplied size would let it pass.
    const Case cases[] = {
        {"string length 2^63", withCount(goodString, 14, 1ull << 63), [](PersistIStream& s) { UTF8String t; s.ReadUTF8String(t); }},
        {"string length max", withCount(goodString, 14, ~0ull), [](PersistIStream& s) { UTF8String t; s.ReadUTF8String(t); }},
        {"string length one past", withCount(goodString, 14, 6), [](PersistIStream& s) { UTF8String t; s.ReadUTF8String(t); }},
        {"utf32 length overflowing bytes", withCount(Written([](PersistOStream& s) { s.WriteUTF32String(U"a"); }), 14, 1ull << 62),
         [](PersistIStream& s) { UTF32String t; s.ReadUTF32String(t); }},
        {"vector count huge", withCount(vecHeader, 10, 1ull << 40), [](PersistIStream& s) { std::vector<UTF8String> v; s.ReadVector(v); }},
        {"map count huge", withCount(mapHeader, 12, ~0ull), [](PersistIStream& s) { std::map<std::int32_t, float> m; s.ReadMap(m); }},
        {"buffer count huge", withCount(bufHeader, 18, 1ull << 50), [](PersistIStream& s) { PersistMemIOBuffer b; s.ReadMemIOBuffer(b); }},
        {"truncated string", Bytes(goodString.begin(), goodString.end() - 2), [](PersistIStream& s) { UTF8String t; s.ReadUTF8String(t); }},
        {"truncated class id", {0x10, 0, 0x11, 0, 0, 0, 0, 3, 200, 'a'}, [](PersistIStream& s) { ClassID c; s.ReadClassID(c); }},
        {"empty input", {}, [](PersistIStream& s) { double d; s.ReadDouble(d); }},
    };
    for (const Case& c : cases) {
        const std::string error = ErrorOf(c.bytes, c.read);
        // The exact text matters: a failed allocation would also be caught by ErrorOf, but with
        // another message.
        EXPECT_EQ(error, "Read past end of memory stream") << c.name;
    }
}

// ---- memory streams ----

TEST(PersistMemStream, ReadPastEndConsumesNothing) {
    PersistMemIOBuffer buffer("abc", "abc" + 3);
    PersistMemIStream in(buffer);
    char out[4] = {};
    EXPECT_THROW(in.ReadBytes(out, 4), Formatting::Exception);
    // Works only if the failed request for 4 bytes left the position at the start.
    in.ReadBytes(out, 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_TRUE(in.AtEnd());

    PersistMemIOBuffer empty;
    PersistMemIStream none(empty);
    EXPECT_TRUE(none.AtEnd());
    // Reading nothing is allowed even at the end of an empty buffer.
    EXPECT_NO_THROW(none.ReadBytes(out, 0));
}

TEST(PersistMemStream, AppendsAndLeavesTheBufferTrimmedAndInSync) {
    PersistMemIOBuffer buffer("ab", "ab" + 2);
    {
        PersistMemOStream out(buffer);
        out.fTyped = false;
        out.WriteChar('c');
    }
    // Checked after the stream is gone: size, data pointer and vector must agree, with no spare
    // capacity left from growing.
    EXPECT_EQ(buffer.fSize, 3u);
    EXPECT_EQ(buffer.fBytes.capacity(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.fData), 3), "abc");
    PersistMemIOBuffer empty;
    { PersistMemOStream out(empty); }
    // A stream that wrote nothing must leave an empty buffer with a null pointer, not a pointer to
    // an empty allocation.
    EXPECT_EQ(empty.fData, nullptr);
    EXPECT_EQ(empty.fSize, 0u);
}

// ---- file streams ----

// A file in memory that records every write's size.
class RecordingFile : public File::IFileAccess {
public:
    std::string bytes;
    // Shared by reads, writes and seeks, as in a real file with a single pointer.
    std::uint64_t position = 0;
    std::vector<std::uint64_t> writes, reads;

    UTF8String GetName() const override { return "recording"; }
    std::uint64_t GetSize() override { return bytes.size(); }
    std::uint64_t GetPointer() override { return position; }
    // Resizing also moves the position to the new end, so truncating to 0 makes the next write
    // start at the beginning.
    void SetSize(std::uint64_t n) override { bytes.resize(n); position = n; }
    void SetPointer(std::int32_t origin, std::int64_t offset) override {
        // An origin that is neither begin nor end counts from the current position. A negative
        // offset wraps in the unsigned addition and so moves back.
        position = (origin == File::kSeekBegin ? 0 : origin == File::kSeekEnd ? bytes.size() : position) + offset;
    }
    void Read(void* d, std::uint64_t n) override {
        // Recorded before the bounds check, so a read that fails is listed too.
        reads.push_back(n);
        // Throws before copying or moving, so a read past the end is all or nothing.
        if (position + n > bytes.size()) throw File::Exception(File::kErrorEndOfFile);
        std::memcpy(d, bytes.data() + position, n);
        position += n;
    }
    void Write(const void* s, std::uint64_t n) override {
        writes.push_back(n);
        // The file grows only when the write reaches past its end; a gap left by seeking beyond it
        // is filled with zero bytes.
        if (bytes.size() < position + n) bytes.resize(position + n);
        std::memcpy(bytes.data() + position, s, n);
        position += n;
    }
};

TEST(PersistFileStream, LargeWritesBypassTheBufferAndSmallOnesGather) {
    const std::string big(100000, 'x');
    auto file = std::make_shared<RecordingFile>();
    {
        PersistFileOStream out(file, true);
        out.WriteBytes(big.data(), big.size());
    }
    // One entry of the full size: the data was not cut into buffer-sized pieces.
    EXPECT_EQ(file->writes, (std::vector<std::uint64_t>{100000}));

    auto second = std::make_shared<RecordingFile>();
    {
        PersistFileOStream out(second, true);
        out.WriteBytes(big.data(), 10);
        out.WriteBytes(big.data(), big.size());
        // Looked at while the stream is still open. The 10 buffered bytes and the first 65526 of
        // the large block leave as one full buffer of 65536.
        EXPECT_EQ(second->writes, (std::vector<std::uint64_t>{65536}));
    }
    // Destroying the stream writes the rest: 100010 - 65536 = 34474.
    EXPECT_EQ(second->writes, (std::vector<std::uint64_t>{65536, 34474}));
    EXPECT_EQ(second->bytes.size(), 100010u);
}

TEST(PersistFileStream, WithoutTruncateItAppendsAtThePosition) {
    auto file = std::make_shared<RecordingFile>();
    file->bytes = "head";
    // The stream continues from the file's own position, so the test sets it behind "head".
    file->position = 4;
    { PersistFileOStream out(file, false); out.WriteBytes("tail", 4); }
    EXPECT_EQ(file->bytes, "headtail");
    { PersistFileOStream out(file, true); out.WriteBytes("x", 1); }
    EXPECT_EQ(file->bytes, "x");
}

TEST(PersistFileStream, InputEndsWhereTheFileEnds) {
    auto file = std::make_shared<RecordingFile>();
    file->bytes = "01234567";
    PersistFileIStream in(file, false);
    char out[8];
    EXPECT_FALSE(in.AtEnd());
    in.ReadBytes(out, 4);
    // Half of the file has been delivered. Even if the stream has fetched all 8 bytes ahead, it
    // must not report the end yet.
    EXPECT_FALSE(in.AtEnd());
    in.ReadBytes(out + 4, 4);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(std::string(out, 8), "01234567");
    try {
        in.ReadBytes(out, 1);
        // Without this, a read that wrongly succeeded would pass the test unnoticed.
        FAIL();
    } catch (const File::Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), 38);
    }
}

TEST(PersistFileStream, LargeReadsGoStraightToTheFileAndProgressIsReported) {
    auto file = std::make_shared<RecordingFile>();
    file->bytes.assign(200000, 'y');
    {
        PersistFileIStream in(file, true);
        std::string out(200000, '\0');
        in.ReadBytes(out.data(), out.size());
        // The request goes to the file as one read of its full length instead of a series of
        // buffer fills.
        EXPECT_EQ(file->reads, (std::vector<std::uint64_t>{200000}));
        EXPECT_EQ(out, file->bytes);
        // Passing true to the constructor registers a progress that lives as long as the stream,
        // with the file's size as its upper end. Once the block has closed, none may remain.
        ASSERT_NE(Progress::Innermost(), nullptr);
        EXPECT_EQ(Progress::Innermost()->to, 200000.0);
    }
    EXPECT_EQ(Progress::Innermost(), nullptr);
}

TEST(PersistFileStream, HugeStoredLengthFailsWithTheFilesEndError) {
    auto file = std::make_shared<RecordingFile>();
    PersistMemIOBuffer buffer;
    { PersistMemOStream out(buffer); out.WriteUTF8String("abc"); }
    file->bytes.assign(reinterpret_cast<const char*>(buffer.fData), buffer.fSize);
    const std::uint64_t huge = 1ull << 60;
    // Byte 14 is where the string's 64-bit length starts, behind its tags, version and header
    // word. The file still holds just 3 characters.
    std::memcpy(file->bytes.data() + 14, &huge, 8);
    PersistFileIStream in(file, false);
    UTF8String text;
    try {
        in.ReadUTF8String(text);
        FAIL();
    } catch (const File::Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), 38);
    }
}

}  // namespace
