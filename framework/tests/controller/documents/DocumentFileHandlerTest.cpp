// The File menu's commands on documents, headless: scripted Save and Open dialogs, scripted
// message boxes, and windows counted by the headless window manager.

#include "DocumentsTestSupport.h"

#include "controller/documents/DocumentController.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/documents/DocumentUI.h"
#include "controller/documents/RecentFiles.h"

#include "document/file/LumDocumentUtils.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/coreui/Headless.h"

#include "runtime/files/FileException.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cancellation.h"

namespace {

using namespace DocumentsTest;
using Handler = DocumentFileHandler;

class DocumentFileHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        RecentFiles::ResetForTesting();
        dialogs = std::make_shared<DocumentUI::ScriptedFileDialogs>();
        boxes = std::make_shared<CoreUI::ScriptedMessageBoxes>();
        windows = std::make_shared<DocumentUI::HeadlessWindowManager>();
        // Dialogs, message boxes and the window manager are process-wide. The three setters hand
        // back what was installed before, so that TearDown can put it back.
        previousDialogs = DocumentUI::SetFileDialogs(dialogs);
        previousBoxes = CoreUI::SetMessageBoxes(boxes);
        previousWindows = DocumentUI::SetWindowManager(windows);
        TakeErrors();
    }
    void TearDown() override {
        // The loop walks a copy, because RemoveOpenDocument takes handlers out of the list being
        // walked. It runs before the previous window manager returns, so the headless one is still
        // in place meanwhile.
        for (const auto& handler : std::vector<std::shared_ptr<Handler>>(Handler::OpenDocuments()))
            Handler::RemoveOpenDocument(handler);
        DocumentUI::SetFileDialogs(previousDialogs);
        CoreUI::SetMessageBoxes(previousBoxes);
        DocumentUI::SetWindowManager(previousWindows);
        RecentFiles::ResetForTesting();
        EXPECT_TRUE(TakeErrors().empty());
    }

    // Goes through a controller, so the handler sees a modified document. It returns void because
    // ASSERT_TRUE needs that.
    static void Edit(const std::shared_ptr<Handler>& handler, char letter) {
        DocumentController controller(handler->GetModel());
        ASSERT_TRUE(controller.AddText(UTF8String(std::string(1, letter)), UTF8String("DejaVu Sans"), 12));
    }
    // The newest entry stands first in the list. An empty list gives an empty string, since
    // front() on it is undefined.
    static std::string FirstRecent() { return RecentFiles::GetList().empty() ? "" : RecentFiles::GetList().front().s; }

    Folder folder;
    std::shared_ptr<DocumentUI::ScriptedFileDialogs> dialogs;
    std::shared_ptr<CoreUI::ScriptedMessageBoxes> boxes;
    std::shared_ptr<DocumentUI::HeadlessWindowManager> windows;
    std::shared_ptr<DocumentUI::IFileDialogs> previousDialogs;
    std::shared_ptr<CoreUI::IMessageBoxes> previousBoxes;
    std::shared_ptr<DocumentUI::IDocumentWindowManager> previousWindows;
};

TEST_F(DocumentFileHandlerTest, NewSaveAsEditSaveRevertSaveACopy) {
    Handler::New();
    ASSERT_EQ(Handler::OpenDocuments().size(), 1u);
    const auto handler = Handler::OpenDocuments().front();
    EXPECT_EQ(handler->GetTitle().s, "Untitled");
    EXPECT_FALSE(handler->IsModified());
    EXPECT_FALSE(handler->CanRevert());
    // Kept to show that saving leaves the history in memory as it was; the extra entry goes into
    // the file alone.
    const std::size_t history = handler->GetModel()->GetPersistHistory().size();

    // Save on an untitled document goes through Save As, which proposes "Untitled".
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("map")), 1});
    handler->SaveOrSaveAs();
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0].title.s, "Save as");
    EXPECT_EQ(dialogs->saveRequests[0].proposedName.s, "Untitled");
    EXPECT_EQ(dialogs->saveRequests[0].selectedFilter, 1u);
    EXPECT_EQ(dialogs->saveRequests[0].bufferUnits, 260u);
    const std::string path = folder.Path("map.lum3");
    // The dialog answered "map" without an extension; the save adds .lum3, and path, title and
    // recent list take the full name.
    EXPECT_EQ(handler->GetPath().s, path);
    EXPECT_EQ(handler->GetTitle().s, "map.lum3");
    EXPECT_FALSE(handler->IsModified());
    EXPECT_EQ(FirstRecent(), path);
    EXPECT_EQ(handler->GetModel()->GetPersistHistory().size(), history);

    Edit(handler, 'A');
    EXPECT_TRUE(handler->IsModified());
    EXPECT_TRUE(handler->CanRevert());
    handler->SaveOrSaveAs();
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);  // a titled document saves without asking
    EXPECT_FALSE(handler->IsModified());
    const std::string saved = Fingerprint(handler->GetModel());
    // The file carries one more history entry than the document in memory.
    const auto reopened = LumDocumentUtils::OpenDocument(UTF8String(path));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetPersistHistory().size(), handler->GetModel()->GetPersistHistory().size() + 1);
    const std::string entry = reopened->GetPersistHistory().back().second.s;
    EXPECT_NE(entry.find("Save"), std::string::npos);
    EXPECT_NE(entry.find("Document"), std::string::npos);

    Edit(handler, 'B');
    // If the edit left the fingerprint alone, the comparison after Revert would prove nothing.
    EXPECT_NE(Fingerprint(handler->GetModel()), saved);
    // Holding the old model keeps its address in use, so the new one cannot be mistaken for it in
    // the comparison below.
    const auto oldModel = handler->GetModel();
    boxes->QueueAnswer(CoreUI::BoxAnswer::kYes);
    handler->Revert();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption.s, "Revert");
    // Revert loads the file into a new model and keeps the handler, so the window count and the
    // list of open documents stay as they were. Code that held on to the model from before has to
    // fetch it again.
    EXPECT_NE(handler->GetModel(), oldModel);
    EXPECT_EQ(Fingerprint(handler->GetModel()), saved);
    EXPECT_FALSE(handler->IsModified());
    EXPECT_EQ(windows->WindowCount(handler.get()), 1);
    EXPECT_EQ(Handler::OpenDocuments(), std::vector<std::shared_ptr<Handler>>{handler});
    // Nothing to revert now: no question.
    handler->Revert();
    EXPECT_EQ(boxes->Shown().size(), 1u);

    Edit(handler, 'C');
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("copy")), 1});
    handler->SaveACopy();
    EXPECT_EQ(dialogs->saveRequests.back().title.s, "Save a copy");
    EXPECT_EQ(dialogs->saveRequests.back().proposedName.s, folder.Path("map"));
    EXPECT_EQ(handler->GetPath().s, path);
    // A copy does not count as a save: edit C is still missing from map.lum3, so the document
    // stays modified and keeps its path. The copy does enter the recent list.
    EXPECT_TRUE(handler->IsModified());
    EXPECT_EQ(handler->GetKind(), Handler::kDocument);
    EXPECT_EQ(FirstRecent(), folder.Path("copy.lum3"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"copy.lum3", "map.lum3"}));
}

TEST_F(DocumentFileHandlerTest, ReplacingAsksAndNoReturnsToTheDialog) {
    const auto handler = Handler::CreateNew();
    WriteWholeFile(folder.Path("map.LUM3"), "someone's file");
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("map.LUM3")), 1});
    dialogs->QueueSave(DocumentUI::SaveAnswer{UTF8String(folder.Path("map.LUM3")), 1});
    boxes->QueueAnswer(CoreUI::BoxAnswer::kNo);
    boxes->QueueAnswer(CoreUI::BoxAnswer::kYes);
    // The queues are used in turn: first dialog, No, second dialog, Yes. That is why two answers
    // of each sort are waiting, and why the second proposal is the path just chosen, extension
    // included.
    handler->SaveAs();
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[0].caption.s, "File already exists");
    EXPECT_EQ(boxes->Shown()[0].text.s, folder.Path("map.LUM3") + " already exists.\n\nDo you want to replace it?");
    EXPECT_TRUE(boxes->Shown()[0].secondIsDefault);
    ASSERT_EQ(dialogs->saveRequests.size(), 2u);
    EXPECT_EQ(dialogs->saveRequests[1].proposedName.s, folder.Path("map.LUM3"));
    // The extension's letter case is kept; the old content was replaced.
    EXPECT_EQ(handler->GetPath().s, folder.Path("map.LUM3"));
    EXPECT_NE(LumDocumentUtils::OpenDocument(handler->GetPath()), nullptr);
    // One name in the folder means that no second extension was added, as map.LUM3.lum3 would
    // show, and no temporary file was left behind.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"map.LUM3"});
}

TEST_F(DocumentFileHandlerTest, OpeningAnOpenFileShowsItAndTheKindIsDecidedByContent) {
    const auto handler = Handler::CreateNew();
    // A document under a database's name stays a document.
    handler->SaveAsTo(UTF8String(folder.Path("looks.lum3db")), Handler::kDocument);
    dialogs->QueueOpen({UTF8String(folder.Path("looks.lum3db"))});
    Handler::Open();
    ASSERT_EQ(dialogs->openRequests.size(), 1u);
    // The trailing star lets one filter match both .lum3 and .lum3db names, so a file's name does
    // not settle its kind.
    EXPECT_EQ(dialogs->openRequests[0].filters[0].pattern.s, "*.lum3*");
    EXPECT_TRUE(dialogs->openRequests[0].allowMultiple);
    ASSERT_EQ(Handler::OpenDocuments().size(), 1u);
    const auto opened = Handler::OpenDocuments().front();
    EXPECT_EQ(opened->GetKind(), Handler::kDocument);
    // Opening it again loads nothing and opens no window.
    EXPECT_EQ(Handler::OpenPath(UTF8String(folder.Path("looks.lum3db"))), opened);
    EXPECT_EQ(windows->WindowCount(opened.get()), 1);
    // Showing a document that is already open raises this count, which goes to 2 when the file is
    // chosen again further down; the window count stays at 1.
    EXPECT_EQ(windows->shown, 1);
    // Paths compare as bytes.
    EXPECT_EQ(Handler::FindByPath(Handler::OpenDocuments(), UTF8String(folder.Path("Looks.lum3db"))), nullptr);

    // A missing file is a file error that names the file; with several files chosen each failure
    // is reported, naming its file, and the rest open.
    const std::string missing = folder.Path("missing.lum3");
    try {
        // OpenPath throws to its caller, whereas Open below turns the failure of each chosen file
        // into a message in the error queue.
        Handler::OpenPath(UTF8String(missing));
        ADD_FAILURE() << "a missing file opened";
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(), ("The file " + missing + " could not be opened: No such file or directory (2)").c_str());
    }
    WriteWholeFile(folder.Path("junk.lum3"), "not a document at all");
    // The two bad files come first, so the open document being shown proves that the loop goes on
    // after a failure. The errors come in the order of the choice.
    dialogs->QueueOpen({UTF8String(folder.Path("missing.lum3")), UTF8String(folder.Path("junk.lum3")),
                        UTF8String(folder.Path("looks.lum3db"))});
    Handler::Open();
    EXPECT_EQ(Handler::OpenDocuments().size(), 1u);
    EXPECT_EQ(windows->shown, 2);
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "The file " + missing + " could not be opened: No such file or directory (2)");
    EXPECT_EQ(errors[1], "The file " + folder.Path("junk.lum3") + " could not be opened: Not a valid Lumora document file");
}

TEST_F(DocumentFileHandlerTest, AFailedSaveChangesNothing) {
    const auto handler = Handler::CreateNew();
    Edit(handler, 'A');
    const std::size_t history = handler->GetModel()->GetPersistHistory().size();
    // The folder no/such/folder does not exist, so the file cannot be made. What follows checks
    // that path, modified mark, history and recent list are left as they were.
    EXPECT_ANY_THROW(handler->SaveAsTo(UTF8String(folder.Path("no/such/folder/map.lum3")), Handler::kDocument));
    TakeErrors();
    EXPECT_FALSE(handler->HasPath());
    EXPECT_TRUE(handler->IsModified());
    EXPECT_EQ(handler->GetModel()->GetPersistHistory().size(), history);
    EXPECT_TRUE(RecentFiles::GetList().empty());
    // Unlike SaveOrSaveAs, Save does not turn to a dialog when the document has no path: it throws
    // and queues no error.
    EXPECT_THROW(handler->Save(), std::exception);
    EXPECT_EQ(TakeErrors().size(), 0u);
}

TEST_F(DocumentFileHandlerTest, TheSaveDialogProposesTheNameLessItsExtensionOnly) {
    const struct {
        const char* path;
        const char* proposed;
    } cases[] = {
        {"/maps/world.final.lum3", "/maps/world.final"},
        {"/my.maps/world", "/my.maps/world"},  // a dot in a folder is no extension
        {"world.lum3", "world"},
    };
    for (const auto& c : cases) {
        // The handler is made directly with a path that needs no file behind it. No answer is
        // queued, so the dialog counts as cancelled, but its request is recorded and can be read.
        auto handler = std::make_shared<Handler>(LumDocumentUtils::NewDocument(Vector2(100, 100)), Handler::kDocument,
                                                 UTF8String(c.path));
        handler->SaveACopy();  // cancelled
        EXPECT_EQ(dialogs->saveRequests.back().proposedName.s, c.proposed);
    }
    // A proposal the dialog's 260-unit buffer cannot take is shortened to the file name.
    auto deep = std::make_shared<Handler>(LumDocumentUtils::NewDocument(Vector2(100, 100)), Handler::kDocument,
                                          UTF8String("/" + std::string(300, 'f') + "/world.lum3"));
    // Without the extension the path still has 1 + 300 + 1 + 5 = 307 characters, more than 260, so
    // the folders are dropped and "world" remains.
    deep->SaveAs();
    EXPECT_EQ(dialogs->saveRequests.back().proposedName.s, "world");
}

TEST_F(DocumentFileHandlerTest, NamesAndKinds) {
    auto handler = std::make_shared<Handler>(LumDocumentUtils::NewDocument(Vector2(100, 100)), Handler::kDocument,
                                             UTF8String("/maps/world.final.lum3"));
    EXPECT_EQ(handler->GetTitle().s, "world.final.lum3");
    // GetExportBaseName finds the name through the open documents, so the handler has to be listed
    // first. The model made on the spot below belongs to no handler and gives "Untitled".
    Handler::AddOpenDocument(handler);
    EXPECT_EQ(Handler::GetExportBaseName(handler->GetModel()).s, "world.final");
    EXPECT_EQ(Handler::GetExportBaseName(LumDocumentUtils::NewDocument(Vector2(100, 100))).s, "Untitled");
    EXPECT_EQ(Handler::FileKindName(1).s, "General Reprojection Database");
    // Kind 2 has no name, and asking for it throws instead of giving an empty text.
    EXPECT_THROW(Handler::FileKindName(2), std::exception);
    // Marking outside transactions is remembered until the next save.
    handler->MarkModified();
    EXPECT_TRUE(handler->IsModified());
    handler->MarkSaved();
    EXPECT_FALSE(handler->IsModified());
}

}  // namespace
