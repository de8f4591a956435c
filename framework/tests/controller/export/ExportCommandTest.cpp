// The export command: the Save dialog with its type list, extensions and replace question, the
// remembered type, the option dialogs and what their answers become, and the command from file to
// finished export, including a cancelled export, a full disk and a refused option dialog, none of
// which leaves a file.

#include "ExportTestSupport.h"

#include "controller/export/ExportCommand.h"
#include "controller/export/RasterExport.h"

#include "document/file/ProgressDialog.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/HeadlessPresenter.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/persist/PreferenceStore.h"

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>

namespace {

using namespace ExportTest;
using ExportDocument::ExportFormat;
using ExportDocument::ExportOptions;

// The Save dialog as a user answers it: queued answers, each a typed name and a type index
// (0: Cancel), and what each showing was asked.
class ScriptedSaveDialog final : public ExportDocument::IExportFileDialog {
public:
    struct Answer {
        std::string name;
        std::int32_t filterIndex;
    };
    // The request is recorded before it is answered, so `asked` holds what the command proposed,
    // not what the user typed. Running out of answers counts as Cancel, which ends a command that
    // asks once too often instead of letting it loop. Cancel leaves the request unchanged.
    bool Show(ExportDocument::SaveRequest& request) override {
        asked.push_back(request);
        if (answers.empty()) return false;
        const Answer answer = answers.front();
        answers.pop_front();
        if (answer.filterIndex == 0) return false;
        request.fileName = UTF8String(answer.name);
        request.filterIndex = answer.filterIndex;
        return true;
    }
    std::deque<Answer> answers;
    std::vector<ExportDocument::SaveRequest> asked;
};

// Message boxes answered Yes or No as told, recording their texts.
class AnsweringBoxes final : public CoreUI::IMessageBoxes {
public:
    // Caption and text are joined into one string for comparison; `shown` and `secondIsDefault`
    // grow together, so the same index means the same box.
    CoreUI::BoxAnswer Show(const CoreUI::BoxRequest& request) override {
        shown.push_back(request.caption.s + ": " + request.text.s);
        secondIsDefault.push_back(request.secondIsDefault);
        return yes ? CoreUI::BoxAnswer::kYes : CoreUI::BoxAnswer::kNo;
    }
    // No unless a test says otherwise, so an unexpected replace question never lets a file be
    // overwritten.
    bool yes = false;
    std::vector<std::string> shown;
    std::vector<bool> secondIsDefault;
};

class ExportCommandTest : public ExportFixture {
protected:
    void SetUp() override {
        ExportFixture::SetUp();
        saveDialog = std::make_shared<ScriptedSaveDialog>();
        boxes = std::make_shared<AnsweringBoxes>();
        presenter = std::make_shared<DynamicUI::ScriptedDialogPresenter>();
        ExportDocument::SetExportFileDialog(saveDialog);
        // The boxes installed before are kept so that TearDown can put them back; the other two
        // hooks go back to null.
        previousBoxes = CoreUI::SetMessageBoxes(boxes);
        DynamicUI::SetDialogPresenter(presenter);
    }
    void TearDown() override {
        ExportDocument::SetExportFileDialog(nullptr);
        CoreUI::SetMessageBoxes(previousBoxes);
        DynamicUI::SetDialogPresenter(nullptr);
        // Only the cancellation test installs a runner. Clearing it here removes it even when that
        // test stops early at a failed assertion.
        ProgressDialog::InstallRunner(nullptr);
        ExportFixture::TearDown();
    }
    // Pops until the queue is empty, so a second call returns only errors reported since the
    // first.
    static std::vector<std::string> Errors() {
        std::vector<std::string> texts;
        UTF8String text;
        while (ErrorMessages::Pop(text)) texts.push_back(text.s);
        return texts;
    }

    std::shared_ptr<ScriptedSaveDialog> saveDialog;
    std::shared_ptr<AnsweringBoxes> boxes;
    std::shared_ptr<CoreUI::IMessageBoxes> previousBoxes;
    std::shared_ptr<DynamicUI::ScriptedDialogPresenter> presenter;
};

// An ending is matched without regard to case and kept as typed. The ending of another type is not
// replaced but followed by the right one: "map.tif" as JPEG becomes "map.tif.jpg". A dot in a
// folder name does not count as an ending.
TEST(ExportFileTypes, ExtensionsAreCompletedUnlessTheNameEndsInOneOfTheType) {
    const struct {
        const char* name;
        ExportFormat format;
        const char* completed;
    } cases[] = {
        {"map", ExportFormat::kTIFF, "map.tif"},        {"map.TIFF", ExportFormat::kTIFF, "map.TIFF"},
        {"map.tif", ExportFormat::kJPEG, "map.tif.jpg"}, {"map.Jpeg", ExportFormat::kJPEG, "map.Jpeg"},
        {"map.jpg", ExportFormat::kJPEG, "map.jpg"},    {"map.psd", ExportFormat::kPSB, "map.psd.psb"},
        {"map.PSB", ExportFormat::kPSB, "map.PSB"},     {"map", ExportFormat::kPDF, "map.pdf"},
        {"a.b/map.pdf", ExportFormat::kPDF, "a.b/map.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExportDocument::CompleteExtension(UTF8String(c.name), c.format).s, c.completed);
    // Read the other way: the format a name's ending names, if any.
    const struct {
        const char* name;
        std::optional<ExportFormat> format;
    } named[] = {
        {"a/map.TIF", ExportFormat::kTIFF}, {"map.tiff", ExportFormat::kTIFF}, {"map.jpeg", ExportFormat::kJPEG},
        {"map.JPG", ExportFormat::kJPEG},   {"map.psb", ExportFormat::kPSB},   {"map.pdf", ExportFormat::kPDF},
        {"map.psd", std::nullopt},          {"map.xyz", std::nullopt},         {"map", std::nullopt},
        {"pdf", std::nullopt},              {"map.pdf/", std::nullopt},
    };
    // A bare "pdf" has no dot and "map.pdf/" ends in a slash, so neither names a format; nor does
    // ".psd", although PSB is offered.
    for (const auto& c : named) EXPECT_EQ(ExportDocument::FormatOfPath(UTF8String(c.name)), c.format) << c.name;
    // The dialog's filter index counts from 1, so types[0] is index 1 and types[3], PDF, is index
    // 4.
    const auto& types = ExportDocument::ExportFileTypes();
    EXPECT_STREQ(types[0].label, "TIFF File");
    EXPECT_STREQ(types[1].patterns, "*.jpg;*.jpeg");
    EXPECT_STREQ(types[2].label, "PSB (Photoshop)");
    EXPECT_STREQ(types[3].patterns, "*.pdf");
}

TEST_F(ExportCommandTest, TheSaveDialogOpensOnTheTypeLastChosen) {
    UTF8String path;
    // Starts as a format that is not among the four file types, so the checks below show that the
    // call set it.
    ExportFormat format = ExportFormat::kPrinting;
    // A PDF, a JPEG, then Cancel: each accepted choice should become the opening type of the next
    // showing.
    saveDialog->answers = {{TempPath("first"), 4}, {TempPath("second"), 2}, {"", 0}};
    ASSERT_TRUE(ExportDocument::ChooseExportFile(path, format, UTF8String("Proposed")));
    EXPECT_EQ(path.s, TempPath("first") + ".pdf");
    EXPECT_EQ(format, ExportFormat::kPDF);
    ASSERT_TRUE(ExportDocument::ChooseExportFile(path, format, UTF8String("Proposed")));
    EXPECT_EQ(format, ExportFormat::kJPEG);
    EXPECT_FALSE(ExportDocument::ChooseExportFile(path, format, UTF8String("Proposed")));
    ASSERT_EQ(saveDialog->asked.size(), 3u);
    EXPECT_EQ(saveDialog->asked[0].filterIndex, 1);  // nothing stored: "TIFF File"
    EXPECT_EQ(saveDialog->asked[1].filterIndex, 4);  // after a PDF export: "PDF"
    EXPECT_EQ(saveDialog->asked[2].filterIndex, 2);
    EXPECT_EQ(saveDialog->asked[0].title.s, "Choose a file name and type to export to");
    EXPECT_EQ(saveDialog->asked[0].fileName.s, "Proposed");
    EXPECT_EQ(saveDialog->asked[0].types.size(), 4u);
    // Still the 2 of the JPEG choice, since the cancelled third showing stores nothing.
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("lastExportFormatIndex"), 0), 2);
    // A value only an edited preferences file holds opens on the first type.
    for (std::int32_t stored : {0, 5, -3}) {
        // The four types have the indices 1 to 4; these values lie outside that range on both
        // sides.
        PreferenceStore::SetInt32(UTF8String("lastExportFormatIndex"), stored);
        saveDialog->answers = {{"", 0}};
        EXPECT_FALSE(ExportDocument::ChooseExportFile(path, format, UTF8String()));
        EXPECT_EQ(saveDialog->asked.back().filterIndex, 1) << stored;
    }
}

TEST_F(ExportCommandTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
    const std::string existing = TempPath("old.tif");
    std::ofstream(existing) << "keep";
    UTF8String path;
    ExportFormat format = ExportFormat::kPrinting;
    // The first answer leads to the existing "old.tif" and the box says No, so the dialog must
    // come back for the second. The check for an existing file uses the completed name: "old" was
    // typed, "old.tif" is found.
    saveDialog->answers = {{TempPath("old"), 1}, {TempPath("new"), 2}};
    ASSERT_TRUE(ExportDocument::ChooseExportFile(path, format, UTF8String("x")));
    EXPECT_EQ(path.s, TempPath("new") + ".jpg");
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0], "File already exists: " + existing + " already exists.\n\nDo you want to replace it?");
    EXPECT_TRUE(boxes->secondIsDefault[0]);
    // The dialog showed again from the name and type just chosen.
    ASSERT_EQ(saveDialog->asked.size(), 2u);
    // The name as typed, before the extension was completed.
    EXPECT_EQ(saveDialog->asked[1].fileName.s, TempPath("old"));
    EXPECT_EQ(saveDialog->asked[1].filterIndex, 1);

    boxes->yes = true;
    // This name already ends in ".tif", so it is used unchanged, and the Yes lets it through at
    // the first showing.
    saveDialog->answers = {{existing, 1}};
    ASSERT_TRUE(ExportDocument::ChooseExportFile(path, format, UTF8String("x")));
    EXPECT_EQ(path.s, existing);
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("lastExportFormatIndex"), 0), 1);
}

TEST_F(ExportCommandTest, LongProposedNamesAreCutToTheDialogsBuffer) {
    std::string name;
    // Each of these characters takes two bytes, so a cut counted in bytes gives a different result
    // from one counted in characters.
    for (int i = 0; i < 300; ++i) name += "\xC3\xA9";  // 300 characters, 600 bytes
    UTF8String path;
    ExportFormat format;
    // With no answer queued the dialog is cancelled; only the proposal it received matters here.
    ExportDocument::ChooseExportFile(path, format, UTF8String(name));
    ASSERT_EQ(saveDialog->asked.size(), 1u);
    // 259 whole characters remain, which is 518 bytes, and no character is split.
    EXPECT_EQ(saveDialog->asked[0].fileName.s, name.substr(0, 2 * 259));
}

// Labels come in control order, so a position in this list is the index that Choices and the
// scripted forms use.
std::vector<std::string> Labels(const DynamicUI::Dialog& dialog) {
    std::vector<std::string> labels;
    for (std::uint64_t i = 0; i < dialog.Count(); ++i) labels.push_back(dialog.GetControl(i)->GetLabel().s);
    return labels;
}

// Appends the selection as a last entry, so that one comparison covers both the choices and the
// initial one. A control that is not a pop-up gives an empty list.
std::vector<std::string> Choices(const DynamicUI::Dialog& dialog, std::uint64_t index) {
    auto control = std::dynamic_pointer_cast<DynamicUI::PopUpControl>(dialog.GetControl(index));
    std::vector<std::string> choices;
    for (std::uint64_t i = 0; control && i < control->Count(); ++i) choices.push_back(control->GetChoice(i).s);
    if (control) choices.push_back("selected " + std::to_string(control->GetSelection()));
    return choices;
}

TEST(ExportOptionDialogs, ControlsAndInitialChoicesFollowTheContent) {
    // Left at its defaults, which stand for content without images: 8 bits and 1 pixel a point.
    DocumentOutput::ContentExtent none;
    DocumentOutput::ContentExtent deep;
    deep.imagesSeen = true;
    deep.bitsPerChannel = 16;
    // 300 pixels an inch at 72 points an inch, about 4.17 pixels a point.
    deep.resolution = 300.0 / 72;

    // The last argument decides whether ZIP is offered: false here gives None and LZW, true below
    // adds ZIP at index 2.
    auto tiff = ExportDocument::MakeOptionsDialog(ExportFormat::kTIFF, deep, false);
    EXPECT_EQ(tiff->GetTitle().s, "TIFF Export Options");
    EXPECT_EQ(Labels(*tiff), (std::vector<std::string>{"Color space", "Bits per sample", "Export alpha channel",
                                                       "Resolution", "Compression"}));
    EXPECT_EQ(Choices(*tiff, 0), (std::vector<std::string>{"RGB", "Grayscale", "selected 0"}));
    // The 16-bit content preselects 16, while the empty content below preselects 8.
    EXPECT_EQ(Choices(*tiff, 1), (std::vector<std::string>{"8", "16", "selected 1"}));
    EXPECT_EQ(Choices(*tiff, 2), (std::vector<std::string>{"Yes", "No", "selected 0"}));
    EXPECT_EQ(Choices(*tiff, 4), (std::vector<std::string>{"None", "LZW", "selected 0"}));
    auto resolution = std::dynamic_pointer_cast<DynamicUI::UnitizedValueControl>(tiff->GetControl(3));
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->GetUnitKind(), DynamicUI::UnitizedValueControl::kResolution);
    EXPECT_DOUBLE_EQ(resolution->GetValue(), 300.0 / 72);

    auto plain = ExportDocument::MakeOptionsDialog(ExportFormat::kTIFF, none, true);
    EXPECT_EQ(Choices(*plain, 1), (std::vector<std::string>{"8", "16", "selected 0"}));
    EXPECT_EQ(Choices(*plain, 4), (std::vector<std::string>{"None", "LZW", "ZIP", "selected 0"}));
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<DynamicUI::UnitizedValueControl>(plain->GetControl(3))->GetValue(), 1.0);

    auto jpeg = ExportDocument::MakeOptionsDialog(ExportFormat::kJPEG, deep, true);
    EXPECT_EQ(jpeg->GetTitle().s, "JPEG Export Options");
    // JPEG offers neither bit depth nor alpha, even though the content is 16-bit.
    EXPECT_EQ(Labels(*jpeg), (std::vector<std::string>{"Color space", "Resolution", "Quality"}));
    EXPECT_EQ(Choices(*jpeg, 2), (std::vector<std::string>{"Best", "Better", "Good", "selected 0"}));

    auto psb = ExportDocument::MakeOptionsDialog(ExportFormat::kPSB, deep, true);
    EXPECT_EQ(psb->GetTitle().s, "Photoshop Large Document Format Export Options");
    EXPECT_EQ(Labels(*psb), (std::vector<std::string>{"Color space", "Bits per sample", "Export alpha channel", "Resolution"}));

    // PDF has no options dialog, so asking for one throws. The command therefore exports a PDF
    // without consuming a scripted dialog answer.
    EXPECT_EQ(TextOf([&] { ExportDocument::MakeOptionsDialog(ExportFormat::kPDF, none, false); }), "Unsupported export type");
}

// In the pop-ups 0 means RGB, 8 bits or alpha Yes. The first row picks 0, 1, 0, 1, which gives
// RGB, 16 bits, alpha and LZW, hence 4 channels; grayscale without alpha gives 1. The JPEG quality
// choices 0, 1 and 2 become 100, 80 and 60.
TEST(ExportOptionDialogs, AnswersBecomeSettings) {
    struct Case {
        ExportFormat format;
        std::vector<std::uint64_t> selections;  // per pop-up, in control order
        double resolution;
        std::uint32_t channels;
        ExportOptions expected;  // rgb, alpha, bits, resolution, compression, quality
    };
    const ExportFormat tiff = ExportFormat::kTIFF, jpeg = ExportFormat::kJPEG, psb = ExportFormat::kPSB;
    const Case cases[] = {
        {tiff, {0, 1, 0, 1}, 2, 4, {true, true, 16, 2, 1, 100}},
        {tiff, {1, 0, 1, 2}, 3, 1, {false, false, 8, 3, 2, 100}},
        {tiff, {1, 1, 0, 0}, 1, 2, {false, true, 16, 1, 0, 100}},
        {jpeg, {0, 2}, 1.5, 3, {true, false, 8, 1.5, 0, 60}},
        {jpeg, {1, 1}, 1, 1, {false, false, 8, 1, 0, 80}},
        {jpeg, {0, 0}, 1, 3, {true, false, 8, 1, 0, 100}},
        {psb, {1, 0, 0}, 4, 2, {false, true, 8, 4, 0, 100}},
        {psb, {0, 1, 1}, 4, 3, {true, false, 16, 4, 0, 100}},
    };
    for (const Case& c : cases) {
        // Built with ZIP on offer, since the second row selects compression 2.
        auto dialog = ExportDocument::MakeOptionsDialog(c.format, DocumentOutput::ContentExtent(), true);
        std::size_t next = 0;
        for (std::uint64_t i = 0; i < dialog->Count(); ++i) {
            auto control = dialog->GetControl(i);
            // Selections are used up by pop-ups only. The TIFF resolution sits between alpha and
            // compression, so compression, control 4, takes the fourth selection. A row with too
            // few selections makes at() throw.
            if (auto popUp = std::dynamic_pointer_cast<DynamicUI::PopUpControl>(control)) popUp->SetSelection(c.selections.at(next++));
            else std::dynamic_pointer_cast<DynamicUI::UnitizedValueControl>(control)->SetValue(c.resolution);
        }
        const ExportOptions o = ExportDocument::ReadOptions(c.format, *dialog);
        SCOPED_TRACE(static_cast<int>(c.format));
        EXPECT_EQ(o.rgb, c.expected.rgb);
        EXPECT_EQ(o.alpha, c.expected.alpha);
        EXPECT_EQ(o.Channels(), c.channels);
        EXPECT_EQ(o.bitsPerChannel, c.expected.bitsPerChannel);
        EXPECT_EQ(o.resolution, c.expected.resolution);
        EXPECT_EQ(o.tiffCompression, c.expected.tiffCompression);
        EXPECT_EQ(o.jpegQuality, c.expected.jpegQuality);
    }
}

TEST_F(ExportCommandTest, TheCommandWritesTheChosenFileWithTheChosenOptions) {
    SetPageSize(60, 40);
    Poly(0xFF0000, Rect2(0, 0, 30, 40));
    // The same typed name with two types gives "command.tif" and "command.pdf", so the second
    // export asks no replace question.
    saveDialog->answers = {{TempPath("command"), 1}, {TempPath("command"), 4}};
    // LZW, 8-bit RGB without alpha, 2 pixels a point.
    presenter->QueueOK([](DynamicUI::DialogForm& form) {
        form.Choose(2, 1);
        form.Choose(4, 1);
        // The unit is chosen before the number, so that the 2 is entered as pixels a point.
        form.ChooseUnit(3, 3);  // pixels/point
        form.EnterText(3, UTF8String("2"));
    });
    ExportDocument::RunExport(model, {}, UTF8String("command"));
    const std::string tiff = TempPath("command.tif");
    ASSERT_TRUE(std::filesystem::exists(tiff));
    const std::string info = RunTool("identify -format '%w %h %C %[channels]' '" + tiff + "'").output;
    // 60 x 40 points at 2 pixels a point make 120 x 80 pixels. "srgb" without a trailing "a" shows
    // that no alpha channel was written.
    EXPECT_EQ(info, "120 80 LZW srgb");
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("lastExportFormatIndex"), 0), 1);
    // Takes the second save answer, the PDF. The only dialog answer went to the TIFF, and this
    // export needs none.
    ExportDocument::RunExport(model, {}, UTF8String("command"));
    EXPECT_EQ(RunTool("qpdf --check '" + TempPath("command.pdf") + "'").status, 0);
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("lastExportFormatIndex"), 0), 4);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ExportCommandTest, CancellingTheOptionsOrTheExportLeavesNoFile) {
    SetPageSize(60, 400);
    Poly(0xFF0000, Rect2(0, 0, 30, 40));
    const std::string tiff = TempPath("cancelled.tif");
    // The same TIFF path is used twice; because the first run leaves no file behind, the second
    // asks no replace question.
    saveDialog->answers = {{tiff, 1}, {tiff, 1}, {TempPath("cancelled.pdf"), 4}};
    presenter->QueueCancel();
    ExportDocument::RunExport(model, {}, UTF8String());
    EXPECT_FALSE(std::filesystem::exists(tiff));

    // The progress dialog's Cancel: the thread is cancelled as soon as it runs.
    ProgressDialog::InstallRunner([](thread_base& thread, bool) {
        // Cancelling before Start means the thread is already cancelled when its work begins, so
        // the outcome does not depend on timing. Join makes sure that the thread has ended before
        // the runner returns.
        thread.Cancel();
        thread.Start();
        thread.Join();
    });
    // Accepts the options dialog with its initial choices, so that the export gets as far as the
    // progress dialog.
    presenter->QueueOK();
    ExportDocument::RunExport(model, {}, UTF8String());
    EXPECT_FALSE(std::filesystem::exists(tiff));
    // The PDF goes straight to the runner without options, so this covers cancellation in the
    // other writer.
    ExportDocument::RunExport(model, {}, UTF8String());
    EXPECT_FALSE(std::filesystem::exists(TempPath("cancelled.pdf")));
    EXPECT_TRUE(Errors().empty());  // a cancellation is reported to nobody
}

// A file-size limit stands for a full disk: the writer's refusal is reported and no partial file
// is left behind.
TEST_F(ExportCommandTest, AFullDiskIsReportedAndLeavesNoPartialFile) {
    SetPageSize(400, 400);
    Poly(0x336699, Rect2(0, 0, 400, 400));
    const std::string tiff = TempPath("full.tif");
    saveDialog->answers = {{tiff, 1}};
    // 8-bit RGB with alpha, 1 pixel a point, uncompressed: 640,000 bytes. (The proposed resolution
    // is the polygon's, 1 / 400 pixel a point.)
    presenter->QueueOK([](DynamicUI::DialogForm& form) {
        form.ChooseUnit(3, 3);
        form.EnterText(3, UTF8String("1"));
    });
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file-size limit raises SIGXFSZ, whose default action ends the process. With
    // the signal ignored, the write fails with an error that the exporter can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Well below the 640,000 bytes needed, so the limit is hit while the file is being written.
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // privileges.
    limited.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ExportDocument::RunExport(model, {}, UTF8String());
    // The limit holds for the whole process, so it is lifted before any check can fail and return
    // early. The signal handler goes back after it, once the limit no longer applies.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(std::filesystem::exists(tiff));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // 27 is EFBIG, the error a write over the limit gives.
    EXPECT_EQ(errors[0], "The file " + tiff + " could not be written: File too large (27)");
}

TEST_F(ExportCommandTest, TheLimitsAreReportedAndTheFileDeleted) {
    SetPageSize(100, 100);
    const std::string tiff = TempPath("limit.tif");
    saveDialog->answers = {{tiff, 1}};
    presenter->QueueOK([](DynamicUI::DialogForm& form) {
        form.ChooseUnit(3, 3);
        // 100 points at 300.01 pixels a point make 30001 pixels, the width that the error must
        // name.
        form.EnterText(3, UTF8String("300.01"));
    });
    ExportDocument::RunExport(model, {}, UTF8String());
    // The refusal must also leave nothing under the chosen name.
    EXPECT_FALSE(std::filesystem::exists(tiff));
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("30001 pixels wide"), std::string::npos) << errors[0];
}

}  // namespace
