// Self-test of the archive container, run from the Test menu: writes a two-file archive in the
// temporary folder, reads it back through every access path, and deletes it.

#include "runtime/archive/ArchiveFile.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

#include <cstring>
#include <string>

namespace {

// The two types differ in their last byte only, so the check with kOtherType fails unless the
// whole type is compared.
const ArchiveFile::ArchiveType kTestType = {'T', 'e', 's', 't', 'A', 'r', 'c', 'h', 'i', 'v', 'e', 'T', 'y', 'p', 'e', '1'};
const ArchiveFile::ArchiveType kOtherType = {'T', 'e', 's', 't', 'A', 'r', 'c', 'h', 'i', 'v', 'e', 'T', 'y', 'p', 'e', '2'};

void Write(File::IFileAccess& file, const char* text) { file.Write(text, std::strlen(text)); }

std::string Read(File::IFileAccess& file, std::size_t count) {
    std::string bytes(count, '\0');
    file.Read(bytes.data(), count);
    return bytes;
}

// True only when reading one byte throws and the text of the exception equals `message` exactly; a
// read that succeeds gives false.
bool ReadFails(File::IFileAccess& file, const char* message) {
    try {
        Read(file, 1);
    } catch (const std::exception& e) {
        return std::strcmp(e.what(), message) == 0;
    }
    return false;
}

// The writer and both appenders share the file and go out of scope on return, before
// CheckTestArchive opens the path again.
void WriteTestArchive(const UTF8String& path) {
    ArchiveFile::Writer writer(File::Open(path, File::kCreate), kTestType);

    auto foo = writer.AddSubFile("foo");
    UNIT_TEST_CHECK(foo->GetSize() == 0 && foo->GetPointer() == 0);
    Write(*foo, "01234");
    UNIT_TEST_CHECK(foo->GetSize() == 5 && foo->GetPointer() == 5);
    Write(*foo, "56789");
    UNIT_TEST_CHECK(foo->GetSize() == 10 && foo->GetPointer() == 10);
    foo->SetPointer(File::kSeekBegin, 1);
    // Overwrites positions 1 and 2 in place: "0AB3456789".
    Write(*foo, "AB");
    UNIT_TEST_CHECK(foo->GetSize() == 10 && foo->GetPointer() == 3);
    foo->SetPointer(File::kSeekCurrent, 1);
    // The position was 3 and is now 4, so "45" is replaced: "0AB3CD6789".
    Write(*foo, "CD");
    UNIT_TEST_CHECK(foo->GetSize() == 10 && foo->GetPointer() == 6);
    foo->SetPointer(File::kSeekEnd, -1);
    // Starts on the "9" at position 9 and runs three bytes past the old end: "0AB3CD678XYZW", 13
    // bytes.
    Write(*foo, "XYZW");
    UNIT_TEST_CHECK(foo->GetSize() == 13 && foo->GetPointer() == 13);
    // Cuts off the "W". CloseAppender must record these 12 bytes and not the 13 written before;
    // CheckTestArchive looks at that size.
    foo->SetSize(12);
    UNIT_TEST_CHECK(foo->GetSize() == 12);
    foo->SetPointer(File::kSeekBegin, 0);
    UNIT_TEST_CHECK(Read(*foo, 12) == "0AB3CD678XYZ");
    writer.CloseAppender(foo);

    auto bar = writer.AddSubFile("bar");
    Write(*bar, "barbar");
    writer.CloseAppender(bar);
    writer.Finish();
}

void CheckTestArchive(const UTF8String& path) {
    auto file = File::Open(path, File::kRead);
    // The same file object serves a second reader below, which works because the constructor
    // positions the file itself before it reads.
    UNIT_TEST_CHECK(!ArchiveFile::Reader(file, kOtherType).IsReadable());

    ArchiveFile::Reader reader(file, kTestType);
    UNIT_TEST_CHECK(reader.IsReadable());
    UNIT_TEST_CHECK(reader.NumSubFiles() == 2);
    UNIT_TEST_CHECK(reader.SubFileName(0) == "foo" && reader.SubFileName(1) == "bar");
    UNIT_TEST_CHECK(reader.SubFileSize(0) == 12 && reader.SubFileSize(1) == 6);
    // 99 is no index of this archive, so the checks below show that FindSubFile really stored one.
    std::uint32_t index = 99;
    UNIT_TEST_CHECK(reader.FindSubFile("foo", &index) && index == 0);
    UNIT_TEST_CHECK(reader.FindSubFile("bar", &index) && index == 1);
    UNIT_TEST_CHECK(reader.FindSubFile("foo") && reader.FindSubFile("bar"));
    UNIT_TEST_CHECK(!reader.FindSubFile("Bar") && !reader.FindSubFile("Foo"));

    auto foo = reader.OpenSubFile(0);
    UNIT_TEST_CHECK(foo->GetSize() == 12 && foo->GetPointer() == 0);
    UNIT_TEST_CHECK(Read(*foo, 12) == "0AB3CD678XYZ" && foo->GetPointer() == 12);
    foo->SetPointer(File::kSeekBegin, 0);
    UNIT_TEST_CHECK(foo->GetPointer() == 0);
    UNIT_TEST_CHECK(Read(*foo, 1) == "0" && foo->GetPointer() == 1);
    foo->SetPointer(File::kSeekCurrent, 1);
    UNIT_TEST_CHECK(foo->GetPointer() == 2);
    UNIT_TEST_CHECK(Read(*foo, 1) == "B" && foo->GetPointer() == 3);
    foo->SetPointer(File::kSeekEnd, -1);
    UNIT_TEST_CHECK(Read(*foo, 1) == "Z");
    // Reading the "Z" left the position at 12, which is the length, so a single further byte must
    // be refused.
    UNIT_TEST_CHECK(ReadFails(*foo, "Read past end of archive subfile"));

    auto bar = reader.OpenSubFile(std::string("bar"));
    UNIT_TEST_CHECK(bar->GetSize() == 6 && Read(*bar, 6) == "barbar");
    bool failed = false;
    try {
        reader.OpenSubFile(std::string("FOO"));
    } catch (const std::exception&) {
        failed = true;
    }
    UNIT_TEST_CHECK(failed);
}

void TestArchiveFile() {
    const UTF8String path = File::Concat(File::GetFolderPath(File::kTempFolder), "TestFileImpl.tmp");
    // A file left over from a run that broke off would otherwise fail the next check.
    if (File::Exist(path)) File::Delete(path);
    UNIT_TEST_CHECK(!File::Exist(path));
    try {
        WriteTestArchive(path);
        CheckTestArchive(path);
    } catch (...) {
        // Removes the file after an exception too, then passes the exception on; the test for
        // existence covers a failure before the file was created.
        if (File::Exist(path)) File::Delete(path);
        throw;
    }
    File::Delete(path);
}

// TestArchiveFile is not called directly here; the constructor of this object is given its name
// and address.
UnitTests::Register gTestArchiveFile("TestArchiveFile", TestArchiveFile);

}  // namespace
