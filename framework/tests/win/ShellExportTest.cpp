// File > Export Document... and Export Selected Items... as the window shell runs them: the view's
// commands reach the export command, whose Save dialog is the shell's prompt with the four export
// types; a chosen file is written whole, Cancel writes nothing, and a file that cannot be written
// (a folder nobody may write in, a file system that fills up) is reported once and leaves no file
// behind, without ending the program.

#include "win/portable/ShellExport.h"

#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"

#include "support/HeldDocuments.h"
#include "support/PageFixtures.h"

#include "controller/export/ExportCommand.h"
#include "runtime/persist/PreferenceStore.h"
#include "uimodel/dialogs/DialogPresenter.h"
#include "uimodel/dialogs/HeadlessPresenter.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kExportDocument = 40112, kExportSelectedItems = 40113;

// A 300 x 200 point page: red in front of blue, shown in a document view of the shell.
class ShellExportCommands : public HeldDocuments {
protected:
    void SetUp() override {
        HeldDocuments::SetUp();
        fPrevious = ShellPrompts::Install(fPrompts);
        DynamicUI::SetDialogPresenter(fOptions);
        PreferenceStore::SetInt32(UTF8String(ExportDocument::kLastFormatPreference), 0);
        ASSERT_TRUE(PageFixtures::WriteDocument(Path("Atlas.lum3"), 300, 200,
                                                {{0xFF0000, 20, 20, 100, 60}, {0x0000FF, 80, 40, 200, 100}}));
        fDocument = Open(Path("Atlas.lum3"));
        fView = ShellFacade::OpenDocumentView(fDocument, {});
        ASSERT_NE(fView, 0);
        std::filesystem::create_directory(Path("out"));
    }
    void TearDown() override {
        ShellFacade::CloseView(fView);
        DynamicUI::SetDialogPresenter(nullptr);
        ShellPrompts::Install(fPrevious);
        HeldDocuments::TearDown();
    }
    // The option dialog's answer: OK with the resolution typed as a pixel a point into its row (the
    // second of a JPEG's, the fourth of the others').
    void ConfirmOptionsAtAPixelAPoint(std::size_t resolutionRow) {
        fOptions->QueueOK([resolutionRow](DynamicUI::DialogForm& form) {
            form.ChooseUnit(resolutionRow, 3);  // pixels/point
            form.EnterText(resolutionRow, UTF8String("1"));
        });
    }
    // Answers the next Save dialog with `path` and the type `filter` (1 TIFF, 2 JPEG, 3 PSB, 4 PDF).
    void Choose(const std::string& path, std::uint32_t filter) { fPrompts->saveAnswers.push_back(ShellPrompts::SaveAnswer{path, filter}); }
    std::vector<std::string> FilesIn(const std::string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string Head(const std::string& path, std::size_t bytes) {
        std::ifstream in(path, std::ios::binary);
        std::string head(bytes, '\0');
        in.read(head.data(), std::streamsize(bytes));
        return head.substr(0, std::size_t(in.gcount()));
    }

    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    std::shared_ptr<DynamicUI::ScriptedDialogPresenter> fOptions = std::make_shared<DynamicUI::ScriptedDialogPresenter>();
    std::shared_ptr<ShellPrompts::IPrompts> fPrevious;
    ShellFacade::DocumentId fDocument = 0;
    ShellFacade::ViewId fView = 0;
};

TEST_F(ShellExportCommands, TheSaveDialogIsThePromptWithTheFourTypesAndTheDocumentsName) {
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, kExportDocument), 1);
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportDocument));
    ASSERT_EQ(fPrompts->saves.size(), 1u);
    const ShellPrompts::SaveRequest& asked = fPrompts->saves[0];
    EXPECT_EQ(asked.title, "Choose a file name and type to export to");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"TIFF File", "*.tif;*.tiff"}, {"JPEG File", "*.jpg;*.jpeg"}, {"PSB (Photoshop)", "*.psb"}, {"PDF", "*.pdf"}};
    ASSERT_EQ(asked.filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(asked.filters[i].description, expected[i].first);
        EXPECT_EQ(asked.filters[i].pattern, expected[i].second);
    }
    EXPECT_EQ(asked.filter, 1u) << "nothing stored: TIFF first";
    EXPECT_EQ(asked.proposedName, "Atlas");
    // Cancelled (no answer queued): no option dialog, no file, nothing reported.
    EXPECT_TRUE(fOptions->ShownDialogs().empty());
    EXPECT_TRUE(FilesIn(Path("out")).empty());
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(ShellExportCommands, EachTypeIsWrittenWholeUnderItsCompletedNameAndTheTypeIsKeptForNextTime) {
    const struct {
        std::uint32_t filter;
        const char* typed;
        const char* written;
        std::string magic;
        bool options;
        std::size_t resolutionRow;
    } cases[] = {
        {4, "page", "page.pdf", "%PDF-", false, 0},
        {1, "page", "page.tif", std::string("II*\0", 4), true, 3},
        {2, "page.tif", "page.tif.jpg", "\xFF\xD8\xFF", true, 1},
        {3, "page", "page.psb", "8BPS", true, 3},
    };
    std::uint32_t last = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Choose(Path("out") + "/" + c.typed, c.filter);
        if (c.options) ConfirmOptionsAtAPixelAPoint(c.resolutionRow);
        const std::size_t shown = fOptions->ShownDialogs().size();
        ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportDocument));
        EXPECT_EQ(fPrompts->saves.back().filter, last) << "the dialog opens on the type chosen last";
        EXPECT_EQ(fOptions->ShownDialogs().size(), shown + (c.options ? 1 : 0)) << "raster types ask their options";
        EXPECT_EQ(Head(Path("out") + "/" + c.written, c.magic.size()), c.magic);
        EXPECT_TRUE(DrainErrors().empty());
        last = c.filter;
    }
    // Only the four files: nothing written beside them was left over.
    EXPECT_EQ(FilesIn(Path("out")).size(), 4u);
}

TEST_F(ShellExportCommands, SelectedItemsExportTheirOwnExtentAndCancelInTheOptionsWritesNothing) {
    ASSERT_EQ(ShellFacade::PressSelection(fView, {30, 30}, false), DocumentViewTools::SelectionPress::kGrabbed);
    EXPECT_EQ(ShellFacade::ViewCommandEnabled(fView, kExportSelectedItems), 1);
    Choose(Path("out") + "/red", 2);
    fOptions->QueueCancel();
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportSelectedItems));
    EXPECT_TRUE(FilesIn(Path("out")).empty());

    Choose(Path("out") + "/red", 2);
    ConfirmOptionsAtAPixelAPoint(1);
    ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportSelectedItems));
    ASSERT_EQ(fOptions->ShownDialogs().size(), 2u);
    EXPECT_EQ(fOptions->ShownDialogs()[1].title.s, "JPEG Export Options");
    // The red rectangle alone, 80 x 40 points at a pixel a point: its JPEG frame says 80 x 40.
    const std::string jpeg = Head(Path("out") + "/red.jpg", 1 << 16);
    std::size_t at = 2;  // past the start of image; then segment by segment to the frame header
    while (at + 9 < jpeg.size() && !(jpeg[at] == '\xFF' && (jpeg[at + 1] == '\xC0' || jpeg[at + 1] == '\xC2')))
        at += 2 + std::size_t(static_cast<unsigned char>(jpeg[at + 2])) * 256 + static_cast<unsigned char>(jpeg[at + 3]);
    ASSERT_LT(at + 9, jpeg.size());
    const auto byte = [&](std::size_t i) { return unsigned(static_cast<unsigned char>(jpeg[at + i])); };
    EXPECT_EQ(byte(5) * 256 + byte(6), 40u);
    EXPECT_EQ(byte(7) * 256 + byte(8), 80u);
}

// The file-size limit: the process's own, lifted again when the test ends. Its signal is left as
// the program set it, so that a program that did not ignore it ends here.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &fSaved);
        rlimit limited = fSaved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &fSaved); }

private:
    rlimit fSaved{};
};

TEST_F(ShellExportCommands, AFileThatCannotBeWrittenIsReportedOnceAndLeavesNoFile) {
    // A folder nobody may create files in (also not the superuser), and one that does not exist.
    for (const std::string& path : {std::string("/proc/Atlas.pdf"), Path("missing") + "/Atlas.pdf"}) {
        SCOPED_TRACE(path);
        Choose(path, 4);
        ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportDocument));
        const std::vector<std::string> errors = DrainErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("could not be written"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // A file system that fills up while the TIFF is written: the previous file stays as it was,
    // and nothing is left beside it.
    const std::string tiff = Path("out") + "/Atlas.tif";
    { std::ofstream(tiff) << "previous"; }
    Choose(tiff, 1);
    fPrompts->messageAnswers = {ShellPrompts::Answer::kYes};  // "File already exists": replace it
    ConfirmOptionsAtAPixelAPoint(3);  // 300 x 200 pixels of RGB and alpha: 240,000 bytes, past the limit
    {
        const FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(ShellFacade::RunViewCommand(fView, kExportDocument));
    }
    ASSERT_EQ(fPrompts->messages.size(), 1u);
    EXPECT_EQ(fPrompts->messages[0].caption, "File already exists");
    const std::vector<std::string> errors = DrainErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("could not be written"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("File too large"), std::string::npos) << errors[0];
    EXPECT_EQ(Head(tiff, 64), "previous");
    EXPECT_EQ(FilesIn(Path("out")), std::vector<std::string>{"Atlas.tif"});
}

}  // namespace
