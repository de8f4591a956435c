// Self-tests of the file layer: file access through a real file, memory files, path rules and
// temporary files.

#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// True when the call throws a std::exception. Anything else thrown passes through and ends the
// test.
template <class F>
bool Fails(F f) {
    try {
        f();
    } catch (const std::exception&) {
        return true;
    }
    return false;
}

// Reads exactly n bytes from the current position. A short read has to surface as an exception
// from Read, since no count is returned here.
std::string ReadString(File::IFileAccess& file, std::uint64_t n) {
    std::string out(n, '\0');
    file.Read(out.data(), n);
    return out;
}

// Takes one real file through creation, rewriting, reading and truncation. Each block closes its
// handle before the next one opens the file, so later blocks check what reached the file and not
// the state of an earlier handle.
void TestFileAccess() {
    const UTF8String name = File::Concat(File::GetFolderPath(File::kTempFolder), "TestFileImpl.tmp");
    // A file left by an interrupted run would make the checks for a missing file fail.
    if (File::Exist(name)) File::Delete(name);
    UNIT_TEST_CHECK(Fails([&] { File::Delete(name); }));
    UNIT_TEST_CHECK(Fails([&] { File::Open(name, File::kRead); }));
    UNIT_TEST_CHECK(Fails([&] { File::Open(name, File::kReadWrite); }));
    {
        auto file = File::Open(name, File::kCreate);
        UNIT_TEST_CHECK(file->GetSize() == 0);
        UNIT_TEST_CHECK(file->GetPointer() == 0);
        file->SetSize(5);
        UNIT_TEST_CHECK(file->GetSize() == 5);
        // Builds "hello" out of order to exercise the three seek origins: "o" goes to offset 4 and
        // leaves the pointer at 5, four back is 1, "ell" fills 1 to 3, and "h" goes to 0.
        file->SetPointer(File::kSeekEnd, -1);
        UNIT_TEST_CHECK(file->GetPointer() == 4);
        file->Write("o", 1);
        file->SetPointer(File::kSeekCurrent, -4);
        UNIT_TEST_CHECK(file->GetPointer() == 1);
        file->Write("ell", 3);
        UNIT_TEST_CHECK(file->GetPointer() == 4);
        file->SetPointer(File::kSeekBegin, 0);
        UNIT_TEST_CHECK(file->GetPointer() == 0);
        file->Write("h", 1);
    }
    {
        auto file = File::Open(name, File::kReadWrite);
        UNIT_TEST_CHECK(file->GetSize() == 5);
        UNIT_TEST_CHECK(file->GetPointer() == 0);
        UNIT_TEST_CHECK(ReadString(*file, 5) == "hello");
        // Cuts "hello" to "he"; "lp" written at offset 2 then makes "help" and grows the file to 4
        // bytes.
        file->SetSize(2);
        UNIT_TEST_CHECK(file->GetSize() == 2);
        // The earlier read left the pointer at 5, beyond the new end.
        file->SetPointer(File::kSeekBegin, 2);
        file->Write("lp", 2);
        UNIT_TEST_CHECK(file->GetSize() == 4);
    }
    {
        auto file = File::Open(name, File::kRead);
        UNIT_TEST_CHECK(ReadString(*file, 4) == "help");
        UNIT_TEST_CHECK(Fails([&] { file->Write("me", 2); }));
    }
    {
        // Asking for 5 bytes of a 4-byte file must fail with the end-of-file code in particular,
        // so the exception is examined instead of using Fails.
        auto file = File::Open(name, File::kRead);
        bool endOfFile = false;
        try {
            ReadString(*file, 5);
        } catch (const File::Exception& e) {
            endOfFile = e.GetErrorCode() == File::kErrorEndOfFile;
        }
        UNIT_TEST_CHECK(endOfFile);
    }
    // Creating over an existing file empties it. The handle is a temporary that ends with this
    // statement, before the file is deleted.
    UNIT_TEST_CHECK(File::Open(name, File::kCreate)->GetSize() == 0);
    File::Delete(name);
}

void TestPathRules() {
    UNIT_TEST_CHECK(File::NameWithoutPath("a") == UTF8String("a"));
    UNIT_TEST_CHECK(File::NameWithoutPath("a/b") == UTF8String("b"));
    UNIT_TEST_CHECK(File::Concat("a", "b") == UTF8String("a/b"));
    UNIT_TEST_CHECK(File::Concat("a/", "b") == UTF8String("a/b"));
    UTF8String rest;
    // The remainder carries no leading slash, whether or not the base path ends in one.
    UNIT_TEST_CHECK(File::IsRelativeTo("a/b/c/d", "a/b", &rest) && rest == UTF8String("c/d"));
    UNIT_TEST_CHECK(File::IsRelativeTo("a/b/c/d", "a/b/", &rest) && rest == UTF8String("c/d"));
    UNIT_TEST_CHECK(!File::IsRelativeTo("a/b/c/d", "a/c", &rest));
    // An empty extension matches every name, with or without a dot.
    UNIT_TEST_CHECK(File::HasExtension("anything", ""));
    UNIT_TEST_CHECK(File::HasExtension("anything.anythingelse", ""));
    UNIT_TEST_CHECK(File::HasExtension("a.b.tiff", "tiff"));
    UNIT_TEST_CHECK(File::HasExtension("a.b.TIFF", "tiff"));
    // The match must start right after a dot; a name that merely ends in the same letters does not
    // count.
    UNIT_TEST_CHECK(!File::HasExtension("a.b.xtiff", "tiff"));
    UNIT_TEST_CHECK(File::HasExtension("a.b.tiff", ".tiff"));
    UNIT_TEST_CHECK(File::HasExtension("a.b.TIFF", ".tiff"));
    // An extension may itself contain a dot.
    UNIT_TEST_CHECK(File::HasExtension("a.b.tiff", "b.tiff"));
    UNIT_TEST_CHECK(File::RemoveExtension("abc") == UTF8String("abc"));
    // The dot goes together with the extension, and only the last extension is removed.
    UNIT_TEST_CHECK(File::RemoveExtension("abc.") == UTF8String("abc"));
    UNIT_TEST_CHECK(File::RemoveExtension("abc.def") == UTF8String("abc"));
    UNIT_TEST_CHECK(File::RemoveExtension("abc.def.ghi") == UTF8String("abc.def"));
}

// A file from CreateTemp outlives its handle and has to be deleted by name, while one from
// CreateTempDeleteOnClose is gone as soon as its handle is.
void TestTempFiles() {
    UTF8String name;
    {
        auto file = File::CreateTemp("", "lumtmp");
        name = file->GetName();
        UNIT_TEST_CHECK(File::Exist(name));
        file->Write("data", 4);
    }
    UNIT_TEST_CHECK(File::Exist(name));
    {
        auto file = File::Open(name, File::kRead);
        UNIT_TEST_CHECK(ReadString(*file, 4) == "data");
    }
    File::Delete(name);
    UNIT_TEST_CHECK(!File::Exist(name));
    {
        auto file = File::CreateTempDeleteOnClose("", "lumtmp");
        name = file->GetName();
        UNIT_TEST_CHECK(File::Exist(name));
        file->Write("data", 4);
        // Writing left the pointer at 4, so it must go back to the start before the data can be
        // read.
        file->SetPointer(File::kSeekBegin, 0);
        UNIT_TEST_CHECK(ReadString(*file, 4) == "data");
    }
    UNIT_TEST_CHECK(!File::Exist(name));
}

void TestFile() {
    TestPathRules();
    TestFileAccess();
    TestTempFiles();
    std::printf("%s\n", File::GetFolderPath(File::kTestfilesFolder).c_str());
}

void TestReadOnlyMemFile() {
    const char data[] = "01234567";
    // The end pointer is exclusive: data + 8 leaves out the literal's terminating zero, hence the
    // size of 8.
    File::ReadOnlyMemFile file(data, data + 8, "foo");
    UNIT_TEST_CHECK(file.GetName() == UTF8String("foo"));
    UNIT_TEST_CHECK(file.GetSize() == 8);
    UNIT_TEST_CHECK(file.GetPointer() == 0);
    file.SetPointer(File::kSeekBegin, 2);
    UNIT_TEST_CHECK(file.GetPointer() == 2);
    file.SetPointer(File::kSeekEnd, -2);
    UNIT_TEST_CHECK(file.GetPointer() == 6);
    file.SetPointer(File::kSeekCurrent, 1);
    UNIT_TEST_CHECK(file.GetPointer() == 7);
    file.SetPointer(File::kSeekBegin, 0);
    UNIT_TEST_CHECK(ReadString(file, 8) == "01234567");
    UNIT_TEST_CHECK(file.GetPointer() == 8);
    // Two reads in a row show that each continues where the last one stopped: from 2 to 5, then
    // from 5 to 8.
    file.SetPointer(File::kSeekBegin, 2);
    UNIT_TEST_CHECK(ReadString(file, 3) == "234");
    UNIT_TEST_CHECK(file.GetPointer() == 5);
    UNIT_TEST_CHECK(ReadString(file, 3) == "567");
    UNIT_TEST_CHECK(file.GetPointer() == 8);
    // Returns the text of the error thrown, or an empty string when nothing was thrown, which then
    // fails the comparison.
    auto message = [](auto f) -> std::string {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "";
    };
    // The pointer stands at 8, the end of the data, so even one byte is too many.
    UNIT_TEST_CHECK(message([&] { ReadString(file, 1); }) == "Read past end of file");
    UNIT_TEST_CHECK(message([&] { file.Write("x", 1); }) == "Operation not supported on ReadOnlyMemFile");
    UNIT_TEST_CHECK(message([&] { file.SetSize(1); }) == "Operation not supported on ReadOnlyMemFile");
}

UnitTests::Register gTestFile("TestFile", TestFile);
UnitTests::Register gTestReadOnlyMemFile("TestReadOnlyMemFile", TestReadOnlyMemFile);

}  // namespace
