// Copy and paste between documents through the private clipboard file.

#include "DocumentsTestSupport.h"

#include "controller/documents/ClipboardFile.h"
#include "controller/documents/DocumentController.h"

#include "document/file/ProgressDialog.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/files/Folders.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace DocumentsTest;

class CopyPasteTest : public testing::Test {
protected:
    void SetUp() override {
        TakeErrors();
        // The clipboard belongs to the process and outlives a test, so it is dropped here;
        // otherwise a first CanPaste could answer for an earlier test's copy.
        ClipboardFile::Release();
    }
    void TearDown() override { EXPECT_TRUE(TakeErrors().empty()); }
};

// The open descriptors of this process that lead to the clipboard file.
std::vector<std::string> ClipboardDescriptors() {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        char target[PATH_MAX] = {};
        const ssize_t length = ::readlink(entry.path().c_str(), target, sizeof target - 1);
        // readlink adds no terminating zero, so the string is built from the length. The name is
        // searched for and not compared, because the kernel appends " (deleted)" to the target of
        // a file that has lost its folder entry.
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)).find("lumclipboard") != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

TEST_F(CopyPasteTest, PastesAreOffsetFromTheCopiedItemsAndFrontMost) {
    const auto a = NewDocument(1000, 1000);
    const auto front = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    AddSquare(a, 'X', Rect2(300, 300, 350, 350));
    const auto back = AddSquare(a, 'B', Rect2(200, 100, 250, 150));
    const auto b = NewDocument(1000, 1000);
    AddSquare(b, 'C', Rect2(10, 10, 60, 60));
    const std::size_t undoBefore = UndoCount(b);

    DocumentController copier(a);
    EXPECT_FALSE(copier.CanPaste());
    ASSERT_TRUE(copier.Copy({back, front}));
    DocumentController paster(b);
    ASSERT_TRUE(paster.CanPaste());
    DocumentController::Objects first, second;
    ASSERT_TRUE(paster.Paste(first));
    ASSERT_TRUE(paster.Paste(second));
    // Each paste is one undo step; copies keep their clipboard order, the later paste in front.
    EXPECT_EQ(UndoCount(b), undoBefore + 2);
    // Copy got B before A, yet each paste puts A in front: the clipboard follows the stacking
    // order of the source, not the order of the list.
    EXPECT_EQ(Order(b), "ABABC");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(TopGroup(b)->GetChild(0), second[0]);
    for (const auto& pasted : {first, second}) {
        // Both pastes land 20 points from the originals (100 to 120, 200 to 220); the offset does
        // not grow with the second paste.
        EXPECT_DOUBLE_EQ(BoundsOf(pasted[0]).x0, 120);
        EXPECT_DOUBLE_EQ(BoundsOf(pasted[1]).x0, 220);
        EXPECT_DOUBLE_EQ(BoundsOf(pasted[1]).y0, 120);
    }
    // The source is untouched and still pasteable after it is gone.
    EXPECT_EQ(Order(a), "AXB");
    // The three steps are the three AddSquare calls; copying files none.
    EXPECT_EQ(UndoCount(a), 3u);
}

TEST_F(CopyPasteTest, PastedItemsOutsideTheAreaMoveToItsFirstCorner) {
    const auto large = NewDocument(2000, 2000);
    const auto far = AddSquare(large, 'F', Rect2(1500, 1500, 1600, 1600));
    const auto near = AddSquare(large, 'N', Rect2(50, 50, 100, 100));
    DocumentController copier(large);
    ASSERT_TRUE(copier.Copy({far, near}));
    const auto small = NewDocument(500, 500);
    DocumentController paster(small);
    DocumentController::Objects pasted;
    ASSERT_TRUE(paster.Paste(pasted));
    ASSERT_EQ(pasted.size(), 2u);
    // With the offset of 20, F would start at 1520, outside a 500-point page, so it goes to the
    // area's corner (5, 5). N would start at 70, which fits, and stays there: each item is judged
    // by itself and the spacing between them is not kept.
    EXPECT_EQ(BoundsOf(pasted[0]).x0, 5);
    EXPECT_EQ(BoundsOf(pasted[0]).y0, 5);
    EXPECT_EQ(BoundsOf(pasted[1]).x0, 70);
}

TEST_F(CopyPasteTest, ARefusedCopyKeepsThePreviousClipboard) {
    const auto a = NewDocument(1000, 1000);
    const auto item = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    AddSquare(a, 'B', Rect2(200, 100, 250, 150));
    DocumentController controller(a);
    ASSERT_TRUE(controller.Copy({item}));
    std::shared_ptr<ModelObject> group;
    ASSERT_TRUE(controller.Group(TopGroup(a)->GetChildren(), group));
    // Grouping has made the square a nested object, which Copy refuses. The paste below still
    // brings the A of the first copy, as it stood before the grouping.
    EXPECT_FALSE(controller.Copy({group->GetChild(0)}));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{DocumentController::kTopLevelText});
    DocumentController::Objects pasted;
    ASSERT_TRUE(controller.Paste(pasted));
    EXPECT_EQ(Order(a), "A(AB)");
}

// The progress dialog's Cancel pressed at once.
void CancellingRunner(thread_base& thread, bool) {
    // Cancelling before the start makes the outcome independent of timing: the work finds the
    // request already set. Join keeps the runner from returning while the thread still runs.
    thread.Cancel();
    thread.Start();
    thread.Join();
}

// Swaps the runner for as long as the object lives, so that a failing assertion that leaves the
// scope still removes it. The runner is process-wide, and later copies need the usual one back.
class CancelledProgress {
public:
    CancelledProgress() { ProgressDialog::InstallRunner(&CancellingRunner); }
    ~CancelledProgress() { ProgressDialog::InstallRunner(nullptr); }
};

TEST_F(CopyPasteTest, CancellingEmptiesTheClipboardOrPastesNothing) {
    const auto a = NewDocument(1000, 1000);
    const auto item = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    DocumentController controller(a);
    ASSERT_TRUE(controller.Copy({item}));
    {
        const CancelledProgress cancel;
        // A cancelled paste: nothing pasted, nothing reported, and the clipboard stays.
        DocumentController::Objects pasted{item};
        const std::string before = Fingerprint(a);
        EXPECT_TRUE(controller.Paste(pasted));
        // The list came in with one item in it, so finding it empty shows that Paste clears it
        // even when cancelled. Paste answers true here, while the cancelled Cut below answers
        // false.
        EXPECT_TRUE(pasted.empty());
        EXPECT_EQ(Fingerprint(a), before);
        EXPECT_TRUE(controller.CanPaste());
        // A cancelled copy: Paste is unavailable until the next copy; Cut deletes nothing.
        EXPECT_FALSE(controller.Cut({item}));
        // The copy inside Cut has already given up the old clipboard. The square survives because
        // Cut deletes after a successful copy.
        EXPECT_FALSE(controller.CanPaste());
        EXPECT_EQ(Order(a), "A");
    }
    ASSERT_TRUE(controller.Copy({item}));
    EXPECT_TRUE(controller.CanPaste());
}

TEST_F(CopyPasteTest, CutDeletesOnlyAfterACopy) {
    const auto a = NewDocument(1000, 1000);
    const auto item = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    DocumentController controller(a);
    ASSERT_TRUE(controller.Cut({item}));
    EXPECT_EQ(Order(a), "");
    DocumentController::Objects pasted;
    ASSERT_TRUE(controller.Paste(pasted));
    EXPECT_EQ(Order(a), "A");
}

// The clipboard is the process's own: made exclusively, readable by its owner alone, and without
// a name anyone could open; a failed copy empties it.
TEST_F(CopyPasteTest, TheClipboardFileIsPrivateAndGoesWithTheProcess) {
    const auto a = NewDocument(1000, 1000);
    const auto item = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    DocumentController controller(a);
    ASSERT_TRUE(controller.Copy({item}));
    const auto descriptors = ClipboardDescriptors();
    ASSERT_EQ(descriptors.size(), 1u);
    struct stat info {};
    ASSERT_EQ(::stat(descriptors[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_nlink, 0u);  // no name in any folder
    const std::string name = ClipboardFile::Get()->GetName().s;
    EXPECT_NE(name.find("lumclipboard"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(name));
    // Nothing of it is left in the temporary folder by a process that copied and ended.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running exit handlers or the rest of the tests; its status
    // tells the parent whether the copy worked.
    if (child == 0) ::_exit(controller.Copy({item}) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const auto& entry : std::filesystem::directory_iterator(File::GetTempFolder().s))
        EXPECT_EQ(entry.path().filename().string().find("lumclipboard"), std::string::npos) << entry.path();

    ClipboardFile::Release();
    EXPECT_TRUE(ClipboardDescriptors().empty());
    EXPECT_FALSE(controller.CanPaste());
}

TEST_F(CopyPasteTest, TheClipboardHoldsTheObjectCountAndEachTypeName) {
    const auto a = NewDocument(1000, 1000);
    const auto item = AddSquare(a, 'A', Rect2(100, 100, 150, 150));
    DocumentController controller(a);
    ASSERT_TRUE(controller.Copy({item}));
    const auto file = ClipboardFile::Get();
    std::string bytes(file->GetSize(), '\0');
    // Reading has to start at the first byte, and the copy may have left the pointer elsewhere.
    file->SetPointer(File::kSeekBegin, 0);
    file->Read(bytes.data(), bytes.size());
    // tag 10, count 1; tag 16, tag 17, version 0x3000000, length 5, "CPoly".
    const std::string head("\x0a\x00\x01\x00\x00\x00\x10\x00\x11\x00\x00\x00\x00\x03\x05" "CPoly", 20);
    // The head is 2 + 4 + 2 + 2 + 4 + 1 + 5 = 20 bytes, numbers with the low byte first. Its
    // length is given because the zeros in it would end a plain C string, and the literal is split
    // before CPoly because the C would otherwise be read as another hex digit of the length byte.
    EXPECT_EQ(bytes.substr(0, head.size()), head);
}

}  // namespace
