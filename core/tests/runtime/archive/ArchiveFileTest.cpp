/*
 * Checks the archive container byte for byte, mostly on files held in memory. One group of tests
 * writes archives through the writer and compares the bytes, lengths and error messages; another
 * assembles header, data and directory by hand to give the reader input the writer would not
 * produce. Sub-files are windows onto one shared underlying file: an appender goes stale once it
 * is closed or the writer finishes, while a sub-file reader keeps working after its archive reader
 * is gone. An archive becomes readable only after the writer's Finish, so the tests that read back
 * call it first.
 */
#include "runtime/archive/ArchiveFile.h"

#include "runtime/selftest/UnitTests.h"

#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using ArchiveFile::ArchiveType;

// The two types differ in their last byte alone (16 against 17), so a reader that compared fewer
// than 16 bytes would take one for the other.
const ArchiveType kType = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const ArchiveType kOtherType = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17};
const std::string kSignature(reinterpret_cast<const char*>(ArchiveFile::kSignature.data()), 16);

// A writable file in memory, so the tests can look at every byte an archive is made of.
class MemoryFile : public File::IFileAccess {
public:
    // The whole content of the file. Tests set it directly to pose as a file on disk and compare
    // it directly after writing.
    std::string bytes;
    // Shared by whoever holds this file, so sub-file readers that take turns on it cannot rely on
    // finding it where they left it.
    std::uint64_t position = 0;

    UTF8String GetName() const override { return "memory"; }
    std::uint64_t GetSize() override { return bytes.size(); }
    std::uint64_t GetPointer() override { return position; }
    // Growing fills with zero bytes, and the position always moves to the new end.
    void SetSize(std::uint64_t size) override { bytes.resize(size); position = size; }
    void SetPointer(std::int32_t origin, std::int64_t offset) override {
        // An origin that is neither begin nor end counts as the current position. A negative
        // offset works through unsigned wrap-around: base 12 with offset -3 gives 9. Nothing stops
        // the result from lying outside the file; Read checks that instead.
        const std::uint64_t base = origin == File::kSeekBegin ? 0 : origin == File::kSeekEnd ? bytes.size() : position;
        position = base + static_cast<std::uint64_t>(offset);
    }
    void Read(void* destination, std::uint64_t count) override {
        // The count is compared with what remains rather than added to the position, so a huge
        // count cannot wrap past the check. It throws before anything is copied or moved.
        if (position > bytes.size() || count > bytes.size() - position) throw std::runtime_error("memory read past end");
        std::memcpy(destination, bytes.data() + position, count);
        position += count;
    }
    void Write(const void* source, std::uint64_t count) override {
        // Writing past the end extends the file first, and a gap left by an earlier seek is filled
        // with zeros. Writing inside it overwrites without shortening.
        if (bytes.size() < position + count) bytes.resize(position + count);
        std::memcpy(bytes.data() + position, source, count);
        position += count;
    }
};

// The lowest `size` bytes of the value, least significant first: Le(258, 2) is 02 01. Higher bytes
// are dropped silently.
std::string Le(std::uint64_t value, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string TypeBytes(const ArchiveType& type) { return std::string(reinterpret_cast<const char*>(type.data()), 16); }

void Put(File::IFileAccess& file, const std::string& text) { file.Write(text.data(), text.size()); }

std::string Get(File::IFileAccess& file, std::size_t count) {
    std::string out(count, '\0');
    file.Read(out.data(), count);
    return out;
}

// The archive of the registered self-test: "foo" of 12 bytes, then "bar" of 6.
std::shared_ptr<MemoryFile> FooBarArchive() {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    auto foo = writer.AddSubFile("foo");
    Put(*foo, "0AB3CD678XYZ");
    writer.CloseAppender(foo);
    auto bar = writer.AddSubFile("bar");
    Put(*bar, "barbar");
    writer.CloseAppender(bar);
    writer.Finish();
    return file;
}

// Gives the message of the exception thrown, or a text that matches no expected message, so a
// missing error fails the comparison and shows up in the output.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

std::shared_ptr<File::IFileAccess> Bytes(const std::string& bytes) {
    auto file = std::make_shared<MemoryFile>();
    file->bytes = bytes;
    return file;
}

// An archive assembled by hand: header, data, then a directory given as raw bytes.
std::string Crafted(const std::string& data, const std::string& directory, std::uint64_t directoryOffset = ~0ull) {
    // ~0 stands for "right after the data", which is 48 header bytes plus the data's size. A test
    // that wants an offset near 2^64 therefore has to pass a slightly smaller number.
    if (directoryOffset == ~0ull) directoryOffset = 48 + data.size();
    // The header is 16 bytes of signature, 16 of type, 8 of directory offset and 8 zero bytes, 48
    // in all; the signature is repeated as the trailer.
    return kSignature + TypeBytes(kType) + Le(directoryOffset, 8) + Le(0, 8) + data + directory + kSignature;
}

// A directory entry: two bytes of name length, the name without a terminator, then offset and
// length in 8 bytes each. The offset counts from the start of the archive, not of the data, so the
// first sub-file has 48.
std::string EntryBytes(const std::string& name, std::uint64_t offset, std::uint64_t length) {
    return Le(name.size(), 2) + name + Le(offset, 8) + Le(length, 8);
}

// The self-test works on a fixed file name in the temporary folder, which other test programs'
// self-tests use too: a private root keeps them off each other's file when they run side by side.
TEST(ArchiveFile, RegisteredSelfTestPasses) {
    const TestRoot root;
    ExpectRegisteredSelfTestsPass({"TestArchiveFile"});
}

TEST(ArchiveFile, EmptyArchiveIsExactly69Bytes) {
    auto file = std::make_shared<MemoryFile>();
    file->bytes = "old contents are discarded";
    {
        ArchiveFile::Writer writer(file, kType);
        writer.Finish();
    }
    // 48 bytes of header, a version byte of 0, a count of 0 in four bytes and the 16-byte trailer
    // make 69. The explicit length 1 keeps the NUL, which a plain literal would lose.
    EXPECT_EQ(file->bytes, kSignature + TypeBytes(kType) + Le(48, 8) + Le(0, 8) + std::string("\0", 1) + Le(0, 4) + kSignature);
    ArchiveFile::Reader reader(file, kType);
    EXPECT_TRUE(reader.IsReadable());
    EXPECT_EQ(reader.NumSubFiles(), 0u);
    // One byte short of the smallest archive.
    EXPECT_FALSE(ArchiveFile::Reader(Bytes(file->bytes.substr(0, 68)), kType).IsReadable());
}

TEST(ArchiveFile, SelfTestArchiveHasItsGoldenLayout) {
    const std::string bytes = FooBarArchive()->bytes;
    EXPECT_EQ(bytes.size(), 129u);
    // The directory offset sits at byte 32, after signature and type: 48 + 12 + 6 = 66.
    EXPECT_EQ(bytes.substr(32, 8), Le(66, 8));
    EXPECT_EQ(bytes.substr(48, 18), "0AB3CD678XYZbarbar");
    // "bar" starts where "foo" ends, 48 + 12 = 60, with no padding. Two entries of 21 bytes after
    // the 5 bytes of version and count, plus the trailer, bring the file from 66 to 129 bytes.
    EXPECT_EQ(bytes.substr(66), std::string("\0", 1) + Le(2, 4) + EntryBytes("foo", 48, 12) + EntryBytes("bar", 60, 6) + kSignature);
}

TEST(ArchiveFile, IntegersAreLittleEndian) {
    MemoryFile file;
    ArchiveFile::WriteUInt32(file, 0x01020304u);
    ArchiveFile::WriteUInt64(file, 0x1122334455667788ull);
    EXPECT_EQ(file.bytes, std::string("\x04\x03\x02\x01\x88\x77\x66\x55\x44\x33\x22\x11"));
    // Writing left the position at 12, so it has to go back before the same bytes can be read.
    file.position = 0;
    EXPECT_EQ(ArchiveFile::ReadUInt32(file), 0x01020304u);
    EXPECT_EQ(ArchiveFile::ReadUInt64(file), 0x1122334455667788ull);
}

TEST(ArchiveFile, WriterErrors) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    EXPECT_EQ(ErrorOf([&] { writer.AddSubFile(""); }), "Cannot add unnamed subfile to archive");
    writer.CloseAppender(writer.AddSubFile("a"));
    // The first "a" is already closed; its name stays taken.
    EXPECT_EQ(ErrorOf([&] { writer.AddSubFile("a"); }), "Cannot add duplicate subfile names to archive");
    writer.CloseAppender(writer.AddSubFile(std::string(65535, 'n')));
    // 65535 is the largest length the two-byte field holds. One more is still accepted here, and
    // the error comes from Finish.
    writer.CloseAppender(writer.AddSubFile(std::string(65536, 'n')));
    EXPECT_EQ(ErrorOf([&] { writer.Finish(); }), "Archive subfile name too long");
}

TEST(ArchiveFile, LongestNameIsWrittenAndRead) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    const std::string name(65535, 'n');
    auto sub = writer.AddSubFile(name);
    Put(*sub, "x");
    writer.CloseAppender(sub);
    writer.Finish();
    ArchiveFile::Reader reader(file, kType);
    ASSERT_TRUE(reader.IsReadable());
    EXPECT_EQ(reader.SubFileName(0), name);
    EXPECT_EQ(Get(*reader.OpenSubFile(name), 1), "x");
}

TEST(ArchiveFile, FinishClosesAnOpenSubFileAndRecordsItsLength) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    auto sub = writer.AddSubFile("open");
    Put(*sub, "12345");
    writer.Finish();
    // Finish closed the sub-file itself, so the appender the test still holds is stale although
    // CloseAppender was not called.
    EXPECT_EQ(ErrorOf([&] { sub->GetSize(); }), "Stale archve subfile access");
    ArchiveFile::Reader reader(file, kType);
    ASSERT_TRUE(reader.IsReadable());
    EXPECT_EQ(reader.SubFileSize(0), 5u);
    EXPECT_EQ(Get(*reader.OpenSubFile("open"), 5), "12345");
}

TEST(ArchiveFile, CloseWithoutAnOpenSubFileDoesNothing) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    writer.CloseAppender(nullptr);
    writer.Finish();
    EXPECT_EQ(file->bytes.size(), 69u);
}

TEST(ArchiveFile, WriterWithoutFinishLeavesAnUnreadableFile) {
    auto file = std::make_shared<MemoryFile>();
    {
        ArchiveFile::Writer writer(file, kType);
        auto sub = writer.AddSubFile("a");
        // With 100 bytes of data the file is longer than an empty archive's 69, so shortness alone
        // cannot explain why it is refused.
        Put(*sub, std::string(100, 'x'));
        writer.CloseAppender(sub);
    }
    EXPECT_FALSE(ArchiveFile::Reader(file, kType).IsReadable());
}

TEST(ArchiveFile, AppenderSeeksStayInsideTheSubFile) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    // An empty first sub-file takes no space, so the second one also starts at byte 48: its own
    // position 0 is position 48 of the file below.
    writer.CloseAppender(writer.AddSubFile("first"));
    auto sub = writer.AddSubFile("second");
    Put(*sub, "abc");
    sub->SetPointer(File::kSeekBegin, 0);
    EXPECT_EQ(file->position, 48u);
    EXPECT_EQ(sub->GetPointer(), 0u);
    EXPECT_EQ(Get(*sub, 2), "ab");
    sub->SetPointer(File::kSeekBegin, 0);
    EXPECT_EQ(ErrorOf([&] { sub->SetPointer(File::kSeekCurrent, -1); }), "Invalid archive subfile seek");
    // The sub-file holds 3 bytes, so 4 back from the end is one before its start; 3 back, tried
    // below, is exactly position 0 and allowed.
    EXPECT_EQ(ErrorOf([&] { sub->SetPointer(File::kSeekEnd, -4); }), "Invalid archive subfile seek");
    EXPECT_EQ(ErrorOf([&] { sub->SetPointer(File::kSeekBegin, INT64_MIN); }), "Invalid archive subfile seek");
    // An appender refuses an unknown origin, whereas a sub-file reader ignores it.
    EXPECT_EQ(ErrorOf([&] { sub->SetPointer(7, 0); }), "Invalid archive subfile seek");
    sub->SetPointer(File::kSeekEnd, -3);
    EXPECT_EQ(sub->GetPointer(), 0u);
    EXPECT_EQ(sub->GetName(), UTF8String("memory"));
}

TEST(ArchiveFile, EveryOperationOfAClosedAppenderIsStale) {
    auto file = std::make_shared<MemoryFile>();
    ArchiveFile::Writer writer(file, kType);
    auto sub = writer.AddSubFile("a");
    writer.CloseAppender(sub);
    char byte = 0;
    // One call for each of the seven operations of the file interface that MemoryFile implements;
    // a new operation needs a line here.
    const std::function<void()> operations[] = {
        [&] { sub->GetName(); }, [&] { sub->GetSize(); }, [&] { sub->GetPointer(); },
        [&] { sub->SetSize(1); }, [&] { sub->SetPointer(File::kSeekBegin, 0); },
        [&] { sub->Read(&byte, 1); }, [&] { sub->Write(&byte, 1); },
    };
    for (const auto& operation : operations) EXPECT_EQ(ErrorOf(operation), "Stale archve subfile access");
}

TEST(ArchiveFile, ReaderErrors) {
    ArchiveFile::Reader reader(FooBarArchive(), kType);
    ASSERT_TRUE(reader.IsReadable());
    // The archive has indices 0 and 1, so 2 is the first one out of range. An unsigned argument
    // below looks up by index, a string by name, and names are case-sensitive.
    EXPECT_EQ(ErrorOf([&] { reader.SubFileName(2); }), "Archive subfile not found");
    EXPECT_EQ(ErrorOf([&] { reader.SubFileSize(2); }), "Archive subfile not found");
    EXPECT_EQ(ErrorOf([&] { reader.OpenSubFile(2u); }), "Archive subfile not found");
    EXPECT_EQ(ErrorOf([&] { reader.OpenSubFile(std::string("FOO")); }), "Archive subfile \"FOO\" not found");
    auto foo = reader.OpenSubFile(0u);
    char byte = 'x';
    EXPECT_EQ(ErrorOf([&] { foo->Write(&byte, 1); }), "Archive subfile is read only");
    EXPECT_EQ(ErrorOf([&] { foo->SetSize(1); }), "Archive subfile is read only");
    // "foo" has 12 bytes. Asking for 13 fails as a whole instead of giving a part, and the
    // position stays at 0.
    EXPECT_EQ(ErrorOf([&] { Get(*foo, 13); }), "Read past end of archive subfile");
    EXPECT_EQ(foo->GetPointer(), 0u);

    std::string bytes = FooBarArchive()->bytes;
    // Byte 66 opens the directory and holds its version. An unknown version throws from the
    // constructor, unlike other damage, which merely makes the archive unreadable.
    bytes[66] = 1;
    EXPECT_EQ(ErrorOf([&] { ArchiveFile::Reader(Bytes(bytes), kType); }),
              "This version of Lumora is too old to read the archive file");
}

TEST(ArchiveFile, SubFileReadersAtTheirEdges) {
    std::shared_ptr<File::IFileAccess> foo, bar;
    {
        ArchiveFile::Reader reader(FooBarArchive(), kType);
        foo = reader.OpenSubFile(std::string("foo"));
        bar = reader.OpenSubFile(std::string("bar"));
    }
    // Readers outlive the archive reader and take turns on the shared file.
    EXPECT_EQ(Get(*foo, 3), "0AB");
    EXPECT_EQ(Get(*bar, 3), "bar");
    // "bar" has moved the shared file meanwhile; "foo" continues from its own position 3.
    EXPECT_EQ(Get(*foo, 3), "3CD");
    foo->SetPointer(File::kSeekEnd, 0);
    foo->Read(nullptr, 0);
    // Seeking past the end is allowed, 12 + 5 = 17, and so is reading nothing there. Reading a
    // single byte is not.
    foo->SetPointer(File::kSeekEnd, 5);
    EXPECT_EQ(foo->GetPointer(), 17u);
    foo->Read(nullptr, 0);
    EXPECT_EQ(ErrorOf([&] { Get(*foo, 1); }), "Read past end of archive subfile");
    // One byte is left at position 11, so a read of two fails and leaves the position where it
    // was.
    foo->SetPointer(File::kSeekBegin, 11);
    EXPECT_EQ(ErrorOf([&] { Get(*foo, 2); }), "Read past end of archive subfile");
    EXPECT_EQ(foo->GetPointer(), 11u);
    foo->SetPointer(File::kSeekCurrent, -11);
    foo->SetPointer(9, 5);  // an unknown origin leaves the position alone
    EXPECT_EQ(Get(*foo, 12), "0AB3CD678XYZ");
    foo->SetPointer(File::kSeekBegin, -1);  // a huge position: reads fail without wrapping around
    // The position is now 2^64 - 1. Adding the 2 bytes asked for would wrap to 1, which looks as
    // if it lay inside the 12 bytes.
    EXPECT_EQ(ErrorOf([&] { Get(*foo, 2); }), "Read past end of archive subfile");
}

TEST(ArchiveFile, RepeatedNameInADirectoryFindsTheLaterEntry) {
    // The writer refuses duplicate names, so this directory has to be built by hand. Both entries
    // are called "x", one covering "a" at 48 and the other "b" at 49.
    const std::string bytes = Crafted("ab", std::string("\0", 1) + Le(2, 4) + EntryBytes("x", 48, 1) + EntryBytes("x", 49, 1));
    ArchiveFile::Reader reader(Bytes(bytes), kType);
    ASSERT_TRUE(reader.IsReadable());
    std::uint32_t index = 0;
    EXPECT_TRUE(reader.FindSubFile("x", &index));
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(Get(*reader.OpenSubFile(std::string("x")), 1), "b");
}

TEST(ArchiveFile, CraftedDirectoriesFailCleanly) {
    const std::string v0 = std::string("\0", 1);
    const std::string good = FooBarArchive()->bytes;
    struct Case { const char* what; std::string bytes; };
    std::string wrongStart = good, wrongEnd = good, wrongType = good;
    wrongStart[0] ^= 1;
    wrongEnd[good.size() - 1] ^= 1;
    // Byte 20 lies within the archive type, which takes bytes 16 to 31.
    wrongType[20] ^= 1;
    // With no data the directory starts at 48 and the trailer at 53; with "a" as data the
    // directory starts at 49, so a sub-file must end by then. The values near 2^64 probe for
    // overflow: offset 48 plus length 2^64 - 1 wraps to 47, which would pass a plain comparison
    // with 49.
    const Case cases[] = {
        {"empty file", ""},
        {"68 bytes", good.substr(0, 68)},
        {"cut before the trailer", good.substr(0, 128)},
        {"wrong leading signature", wrongStart},
        {"wrong trailing signature", wrongEnd},
        {"wrong archive type", wrongType},
        {"directory offset 0", Crafted("", v0 + Le(0, 4), 0)},
        {"directory offset inside the header", Crafted("", v0 + Le(0, 4), 40)},
        {"directory offset past the file", Crafted("", v0 + Le(0, 4), 1000)},
        {"directory offset at the trailer", Crafted("", v0 + Le(0, 4), 53)},
        {"directory offset near 2^64", Crafted("", v0 + Le(0, 4), ~0ull - 3)},
        {"absurd count", Crafted("", v0 + Le(0xFFFFFFFF, 4))},
        {"count one too many", Crafted("a", v0 + Le(2, 4) + EntryBytes("a", 48, 1))},
        {"absurd name length", Crafted("a", v0 + Le(1, 4) + Le(65535, 2) + "a" + Le(48, 8) + Le(1, 8))},
        {"name running into the trailer", Crafted("a", v0 + Le(1, 4) + Le(2, 2) + "a" + Le(48, 8) + Le(1, 8))},
        {"sub-file running past the directory", Crafted("a", v0 + Le(1, 4) + EntryBytes("a", 48, 2))},
        {"sub-file starting in the directory", Crafted("a", v0 + Le(1, 4) + EntryBytes("a", 50, 0))},
        {"sub-file length near 2^64", Crafted("a", v0 + Le(1, 4) + EntryBytes("a", 48, ~0ull))},
        {"sub-file offset near 2^64", Crafted("a", v0 + Le(1, 4) + EntryBytes("a", ~0ull, 1))},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ArchiveFile::Reader> reader;
        // Damage like this must be reported through IsReadable, not by an exception. Should the
        // constructor throw all the same, the pointer stays null and the case is skipped after the
        // failure is recorded.
        EXPECT_NO_THROW(reader = std::make_unique<ArchiveFile::Reader>(Bytes(c.bytes), kType)) << c.what;
        if (!reader) continue;
        EXPECT_FALSE(reader->IsReadable()) << c.what;
        EXPECT_EQ(reader->NumSubFiles(), 0u) << c.what;
        EXPECT_FALSE(reader->FindSubFile("a")) << c.what;
        EXPECT_EQ(ErrorOf([&] { reader->OpenSubFile(0u); }), "Archive subfile not found") << c.what;
    }
    // The same hand-made layout with consistent numbers is accepted, which shows that the cases
    // above fail for their altered field and not for the way they are assembled.
    EXPECT_TRUE(ArchiveFile::Reader(Bytes(Crafted("a", v0 + Le(1, 4) + EntryBytes("a", 48, 1))), kType).IsReadable());
    EXPECT_FALSE(ArchiveFile::Reader(Bytes(good), kOtherType).IsReadable());
}

TEST(ArchiveFile, EveryDamagedByteIsHandled) {
    // Whatever single byte is damaged, the reader either refuses the file, reports the version,
    // or gives sub-files that lie inside the file.
    const std::string good = FooBarArchive()->bytes;
    for (std::size_t i = 0; i < good.size(); ++i) {
        // The lowest bit, the highest bit and all bits of the byte: 129 bytes times 3 gives 387
        // damaged files.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[i] = static_cast<char>(bytes[i] ^ flip);
            try {
                ArchiveFile::Reader reader(Bytes(bytes), kType);
                for (std::uint32_t k = 0; k < reader.NumSubFiles(); ++k) {
                    auto sub = reader.OpenSubFile(k);
                    // The size comes from a possibly damaged directory. A length that reached
                    // beyond the file would make this allocation or the read below throw, and the
                    // message check would catch it.
                    std::string all(sub->GetSize(), '\0');
                    sub->Read(all.data(), all.size());
                }
            } catch (const std::exception& e) {
                // The version message is the one exception accepted; a failure to open or read a
                // listed sub-file ends up here too and fails the test.
                EXPECT_STREQ(e.what(), "This version of Lumora is too old to read the archive file") << i;
            }
        }
    }
}

TEST(ArchiveFile, WorksOnSystemFiles) {
    const std::string path = testing::TempDir() + "archive-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".tmp";
    {
        // The inner scope destroys the writer, its file and the appender before the path is opened
        // again for reading.
        ArchiveFile::Writer writer(File::Open(path, File::kCreate), kType);
        auto sub = writer.AddSubFile("document");
        Put(*sub, std::string(100000, 'd'));
        writer.CloseAppender(sub);
        writer.Finish();
    }
    ArchiveFile::Reader reader(File::Open(path, File::kRead), kType);
    ASSERT_TRUE(reader.IsReadable());
    EXPECT_EQ(Get(*reader.OpenSubFile(std::string("document")), 100000), std::string(100000, 'd'));
    std::remove(path.c_str());
}

}  // namespace
