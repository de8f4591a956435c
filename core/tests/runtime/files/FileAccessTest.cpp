/*
 * Exercises opening, sharing, seeking, reading and writing of files through the File layer, and
 * the same reading interface over a block of memory. Most failures are checked by their numeric
 * code, which CodeOf takes out of the thrown File::Exception. Some codes are fixed numbers such as
 * 87, 123 and 38, while a missing file gives the system's errno value. Files are made under the
 * test root's temporary folder, so the tests need no prepared data.
 */
#include "runtime/files/FileAccess.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class FileAccessTest : public testing::Test {
protected:
    TestRoot fRoot;
    UTF8String Name(const char* leaf) const { return UTF8String(fRoot.Temp() + "/" + leaf); }
};

// Returns -1 when nothing was thrown, so a comparison with -1 asks only whether the call was
// refused. Exceptions of other types are not caught and fail the test.
std::int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const File::Exception& e) {
        return e.GetErrorCode();
    }
    return -1;
}

TEST_F(FileAccessTest, BadModeFailsWith87BeforeTouchingTheFileSystem) {
    // The file does not exist, so reaching the system first would have given ENOENT instead of 87.
    EXPECT_EQ(CodeOf([&] { File::Open(Name("absent"), 3); }), 87);
    EXPECT_EQ(CodeOf([&] { File::Open(Name("absent"), -1); }), 87);
}

TEST_F(FileAccessTest, MissingFileGivesTheSystemCodeAndOneLineMessage) {
    try {
        File::Open(Name("absent"), File::kRead);
        FAIL();
    } catch (const File::Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ENOENT);
        const std::string text = e.what();
        EXPECT_EQ(text, "No such file or directory (2)");
    }
}

TEST_F(FileAccessTest, NamesTheSystemCannotTakeFailWith123) {
    // The length 3 is needed: without it the string would end at the NUL and become the valid name
    // "a".
    const UTF8String withNul(std::string("a\0b", 3));
    EXPECT_EQ(CodeOf([&] { File::Open(withNul, File::kCreate); }), 123);
    // The bytes FF and FE never occur in UTF-8. Creating rather than reading rules out a missing
    // file as the cause.
    EXPECT_EQ(CodeOf([&] { File::Open(UTF8String(fRoot.Temp() + "/\xff\xfe"), File::kCreate); }), 123);
}

TEST_F(FileAccessTest, ShortReadFailsWith38AndKeepsBytesRead) {
    File::WriteAll(Name("f"), "abc");
    auto file = File::Open(Name("f"), File::kRead);
    char out[5] = {};
    // Five bytes are asked for and three exist: the call fails, yet the three are delivered and
    // the position moves past them.
    EXPECT_EQ(CodeOf([&] { file->Read(out, 5); }), 38);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(file->GetPointer(), 3u);
}

TEST_F(FileAccessTest, ShareModesAdmitOnlyConcurrentReaders) {
    File::WriteAll(Name("f"), "x");
    {
        auto reader = File::Open(Name("f"), File::kRead);
        // The second reader is a temporary that closes at the end of the statement, so only the
        // first is still open for the checks below.
        EXPECT_NO_THROW(File::Open(Name("f"), File::kRead));
        EXPECT_NE(CodeOf([&] { File::Open(Name("f"), File::kReadWrite); }), -1);
        EXPECT_NE(CodeOf([&] { File::Open(Name("f"), File::kCreate); }), -1);
    }
    {
        auto writer = File::Open(Name("f"), File::kReadWrite);
        EXPECT_NE(CodeOf([&] { File::Open(Name("f"), File::kRead); }), -1);
    }
    // A refused creation must not have emptied the file of the holder.
    auto holder = File::Open(Name("f"), File::kReadWrite);
    EXPECT_NE(CodeOf([&] { File::Open(Name("f"), File::kCreate); }), -1);
    // Still one byte, so the sharing check has to come before any truncation.
    EXPECT_EQ(holder->GetSize(), 1u);
}

TEST_F(FileAccessTest, SetSizeLeavesThePositionAtTheNewEnd) {
    auto file = File::Open(Name("f"), File::kCreate);
    // Growing the empty file to 10 moves the position to 10, so the single byte written next makes
    // the size 11.
    file->SetSize(10);
    EXPECT_EQ(file->GetPointer(), 10u);
    file->Write("z", 1);
    EXPECT_EQ(file->GetSize(), 11u);
    // 7 is not one of the seek origins.
    EXPECT_EQ(CodeOf([&] { file->SetPointer(7, 0); }), 87);
}

// Positioned reads and writes leave the position alone; a write past the end grows the file with
// zeros before it, and a read past the end fails with 38.
TEST_F(FileAccessTest, PositionedWritesAndReadsLeaveThePositionAlone) {
    File::Win32FileAccess file(Name("p"), File::kCreate);
    file.Write("abc", 3);
    // Two bytes at offset 6 of a three-byte file make the size 8 and leave zeros at offsets 3 to
    // 5.
    file.WriteAt(6, "xy", 2);
    file.WriteAt(1, "B", 1);
    EXPECT_EQ(file.GetPointer(), 3u);
    EXPECT_EQ(file.GetSize(), 8u);
    char back[8] = {};
    file.ReadAt(0, back, 8);
    EXPECT_EQ(std::string(back, 8), std::string("aBc\0\0\0xy", 8));
    EXPECT_EQ(file.GetPointer(), 3u);
    // Only one of the two bytes asked for at offset 7 exists.
    EXPECT_EQ(CodeOf([&] { file.ReadAt(7, back, 2); }), 38);
}

// Pieces written at an offset land back to back, past the end too, and leave the position alone;
// more pieces than one system call takes still land in order.
TEST_F(FileAccessTest, PiecesWrittenAtAnOffsetLandBackToBack) {
    File::Win32FileAccess file(Name("v"), File::kCreate);
    file.Write("abc", 3);
    const char* pieces[] = {"12", "34", "56"};
    // Three pieces of two bytes fill offsets 5 to 10, which makes the file 11 bytes long with
    // zeros at 3 and 4.
    file.WritePiecesAt(5, reinterpret_cast<const void* const*>(pieces), 3, 2);
    EXPECT_EQ(file.GetPointer(), 3u);
    char back[11] = {};
    file.ReadAt(0, back, 11);
    EXPECT_EQ(std::string(back, 11), std::string("abc\0\0", 5) + "123456");
    // Linux takes at most 1024 pieces in one vectored call, so 3000 need several. The vector gets
    // its full size at once because the pointers collected below would dangle if its strings
    // moved.
    std::vector<std::string> many(3000);
    std::vector<const void*> manyPieces;
    std::string expected;
    for (std::size_t i = 0; i < many.size(); ++i) {
        // Gives "1000" to "3999": each has the four bytes the call states as piece size, and no
        // two are alike, so a swapped or lost piece shows.
        many[i] = std::to_string(1000 + i);
        manyPieces.push_back(many[i].data());
        expected += many[i];
    }
    file.WritePiecesAt(1, manyPieces.data(), manyPieces.size(), 4);
    std::string all(expected.size(), '\0');
    file.ReadAt(1, all.data(), all.size());
    EXPECT_EQ(all, expected);
}

TEST_F(FileAccessTest, ReadAllAndWriteAllRoundTripBinaryAndLargeContent) {
    std::string bytes(200000, '\0');
    // Since 7 is odd, the values run through all 256 bytes before repeating, NUL and line ends
    // included.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    File::WriteAll(Name("big"), bytes);
    // Old content must be replaced, not appended to.
    std::string back = "old";
    File::ReadAll(Name("big"), back);
    EXPECT_EQ(back, bytes);
    File::WriteAll(Name("big"), "");
    File::ReadAll(Name("big"), back);
    EXPECT_EQ(back, "");
}

TEST(ReadOnlyMemFile, SeeksWithoutCheckAndReadsOnlyInsideTheRange) {
    const char data[] = "01234567";
    // The range ends before the literal's terminating NUL, so exactly eight bytes are readable.
    File::ReadOnlyMemFile file(data, data + 8, "foo");
    char out[8];
    // Seeking before the start is accepted; the error comes only when a byte is read there.
    file.SetPointer(File::kSeekBegin, -5);
    EXPECT_NO_THROW(file.Read(out, 0));  // zero bytes never fail
    EXPECT_THROW(file.Read(out, 1), std::runtime_error);
    file.SetPointer(File::kSeekEnd, 0);
    EXPECT_THROW(file.Read(out, 1), std::runtime_error);
    file.SetPointer(File::kSeekBegin, 6);
    // Offset 6 plus 3 bytes would end at 9, one past the range.
    EXPECT_THROW(file.Read(out, 3), std::runtime_error);
    EXPECT_EQ(file.GetPointer(), 6u);  // a refused read consumes nothing
    // From position 6 this sum does not fit in a signed 64-bit number, and the next read must
    // still be refused.
    file.SetPointer(File::kSeekCurrent, INT64_MAX);
    EXPECT_THROW(file.Read(out, 1), std::runtime_error);
    try {
        file.SetPointer(9, 0);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Operation not supported on ReadOnlyMemFile");
    }
}

}  // namespace
