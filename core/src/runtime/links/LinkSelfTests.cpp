// The self-test of link resolution, against a set of paths standing in for the file system.

#include "runtime/files/Folders.h"
#include "runtime/links/Link.h"
#include "runtime/selftest/UnitTests.h"

#include <set>

namespace {

class MockExists {
public:
    bool operator()(const UTF8String& path) const { return fPaths.count(path.s) != 0; }
    std::set<std::string> fPaths;
};

UTF8String Resolved(const Link& link, const MockExists& mock) {
    UTF8String out("none");
    // The lambda holds a reference; passing the mock itself would copy its set of paths into the
    // std::function.
    if (!link.Resolve(&out, [&mock](const UTF8String& p) { return mock(p); })) return UTF8String("none");
    return out;
}

// The stages add and remove paths cumulatively, so their order matters. The three links share the
// ending a/b and differ in the folder, so each result shows which step of Resolve found the file.
void TestLink() {
    const UTF8String T = File::GetFolderPath(File::kTempFolder);
    const UTF8String S = File::GetFolderPath(File::kSystemDatabasesFolder);
    const UTF8String U = File::GetFolderPath(File::kUserDatabasesFolder);
    const UTF8String Tab = File::Concat(T, "a/b"), Sab = File::Concat(S, "a/b"), Uab = File::Concat(U, "a/b");
    const UTF8String Sb = File::Concat(S, "b"), Ub = File::Concat(U, "b");
    const Link temporary(Tab), system(Sab), user(Uab);
    UNIT_TEST_CHECK(temporary.fRelativeTo == File::kNoFolder);
    UNIT_TEST_CHECK(system.fRelativeTo == File::kSystemDatabasesFolder);
    UNIT_TEST_CHECK(user.fRelativeTo == File::kUserDatabasesFolder);

    MockExists mock;
    UNIT_TEST_CHECK(Resolved(temporary, mock) == UTF8String("none"));
    UNIT_TEST_CHECK(Resolved(system, mock) == UTF8String("none"));
    UNIT_TEST_CHECK(Resolved(user, mock) == UTF8String("none"));

    mock.fPaths.insert(Sab.s);
    // The temporary and user links get here through the tail a/b in the system folder, the system
    // link by its stored path.
    UNIT_TEST_CHECK(Resolved(temporary, mock) == Sab);
    UNIT_TEST_CHECK(Resolved(system, mock) == Sab);
    UNIT_TEST_CHECK(Resolved(user, mock) == Sab);

    mock.fPaths.insert(Uab.s);
    UNIT_TEST_CHECK(Resolved(temporary, mock) == Uab);
    UNIT_TEST_CHECK(Resolved(system, mock) == Sab);
    UNIT_TEST_CHECK(Resolved(user, mock) == Uab);

    // The temporary link moves from Uab to Sb, because the shorter tail b is tried in every folder
    // before a/b. The other two still stop at their stored paths.
    mock.fPaths.insert(Sb.s);
    UNIT_TEST_CHECK(Resolved(temporary, mock) == Sb);
    UNIT_TEST_CHECK(Resolved(system, mock) == Sab);
    UNIT_TEST_CHECK(Resolved(user, mock) == Uab);

    mock.fPaths.insert(Ub.s);
    UNIT_TEST_CHECK(Resolved(temporary, mock) == Ub);
    UNIT_TEST_CHECK(Resolved(system, mock) == Sab);
    UNIT_TEST_CHECK(Resolved(user, mock) == Uab);

    // With both a/b files gone, the stored and relative paths find nothing and the tail b decides;
    // the user folder is asked before the system folder, so Ub beats Sb.
    mock.fPaths.erase(Sab.s);
    mock.fPaths.erase(Uab.s);
    UNIT_TEST_CHECK(Resolved(temporary, mock) == Ub);
    UNIT_TEST_CHECK(Resolved(system, mock) == Ub);
    UNIT_TEST_CHECK(Resolved(user, mock) == Ub);
}

UnitTests::Register gTestLink("TestLink", TestLink);

}  // namespace
