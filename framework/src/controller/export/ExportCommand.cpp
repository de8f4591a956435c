/*
 * Takes the user from the export command to a running export: a Save dialog settles path and
 * format, an options dialog settles how a raster file is written, and the answers go to
 * ExportToFile. MakeOptionsDialog and ReadOptions depend on each other through the order of the
 * controls, since the second finds each answer by its index. The Save dialog is a replaceable
 * object shared by the whole process and guarded by a mutex. PDF has no options dialog and goes
 * straight on to the export.
 */
#include "controller/export/ExportCommand.h"

#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/DialogPresenter.h"

#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/settings/SpecialSettings.h"

#include <mutex>

namespace {

using namespace ExportDocument;

class CancellingFileDialog final : public IExportFileDialog {
public:
    bool Show(SaveRequest&) override { return false; }
};

std::mutex gFileDialogLock;
std::shared_ptr<IExportFileDialog> gFileDialog = std::make_shared<CancellingFileDialog>();

// Returns a shared owner, so a dialog being shown stays alive if SetExportFileDialog replaces it
// meanwhile. The lock is released before the dialog is shown.
std::shared_ptr<IExportFileDialog> FileDialog() {
    std::lock_guard<std::mutex> hold(gFileDialogLock);
    return gFileDialog;
}

// The first `count` characters of a UTF-8 text (a character never cut in two).
UTF8String FirstCharacters(const UTF8String& text, std::size_t count) {
    std::size_t characters = 0, i = 0;
    for (; i < text.s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the loop can
        // stop only where a character begins. With count 2, "aéb" (bytes 61 C3 A9 62) stops at
        // index 3 and gives "aé".
        if ((static_cast<unsigned char>(text.s[i]) & 0xC0) == 0x80) continue;
        if (characters == count) break;
        ++characters;
    }
    return UTF8String(text.s.substr(0, i));
}

std::shared_ptr<DynamicUI::PopUpControl> PopUp(const char* label, std::initializer_list<const char*> choices,
                                               std::uint64_t selection) {
    auto control = std::make_shared<DynamicUI::PopUpControl>();
    control->SetLabel(UTF8String(label));
    for (const char* choice : choices) control->AddChoice(UTF8String(choice));
    control->SetSelection(selection);
    return control;
}

// The index is the place at which MakeOptionsDialog added the control; a control of another kind
// there raises the exception.
std::uint64_t Selection(const DynamicUI::Dialog& dialog, std::uint64_t index) {
    const auto control = std::dynamic_pointer_cast<DynamicUI::SingleSelectionControl>(dialog.GetControl(index));
    if (!control) throw Formatting::Exception("Unsupported export type");
    return control->GetSelection();
}

double Resolution(const DynamicUI::Dialog& dialog, std::uint64_t index) {
    const auto control = std::dynamic_pointer_cast<DynamicUI::UnitizedValueControl>(dialog.GetControl(index));
    if (!control) throw Formatting::Exception("Unsupported export type");
    return control->GetValue();
}

void CheckRasterFormat(ExportFormat format) {
    if (!IsRasterFile(format)) throw Formatting::Exception("Unsupported export type");
}

}  // namespace

std::shared_ptr<IExportFileDialog> ExportDocument::SetExportFileDialog(std::shared_ptr<IExportFileDialog> dialog) {
    if (!dialog) dialog = std::make_shared<CancellingFileDialog>();
    std::lock_guard<std::mutex> hold(gFileDialogLock);
    // After the swap the parameter holds the dialog installed before, which goes back to the
    // caller.
    std::swap(dialog, gFileDialog);
    return dialog;
}

bool ExportDocument::ChooseExportFile(UTF8String& path, ExportFormat& format, const UTF8String& proposedName) {
    SaveRequest request;
    request.title = UTF8String("Choose a file name and type to export to");
    for (const ExportFileType& type : ExportFileTypes()) request.types.push_back(&type);
    request.fileName = FirstCharacters(proposedName, kMaxFileNameCharacters);
    const std::int32_t stored = PreferenceStore::GetInt32(UTF8String(kLastFormatPreference), 0);
    request.filterIndex = stored >= 1 && stored <= 4 ? stored : 1;
    const std::shared_ptr<IExportFileDialog> dialog = FileDialog();
    for (;;) {
        if (!dialog->Show(request)) return false;
        if (request.filterIndex < 1 || request.filterIndex > 4) throw Formatting::Exception("Unsupported export type");
        request.fileName = FirstCharacters(request.fileName, kMaxFileNameCharacters);
        // The index counts from 1 and the table from 0: index 2 takes entry 1, JPEG. The range
        // check above keeps the lookup inside the table.
        format = ExportFileTypes()[static_cast<std::size_t>(request.filterIndex - 1)].format;
        path = CompleteExtension(request.fileName, format);
        // The completed path is tested, not the typed one: "map" saved as TIFF asks about
        // "map.tif". After a No the same request is shown again, with the typed name and type
        // still in it. The output arguments are already overwritten by then, so they count only
        // when true is returned.
        if (File::Exist(path) &&
            !CoreUI::AskYesNo(UTF8String("File already exists"),
                              Formatting::Substitute(UTF8String("^1 already exists.\n\nDo you want to replace it?"), path),
                              false))
            continue;
        // Reached only with an accepted name, so a cancelled or declined choice leaves the stored
        // type alone.
        PreferenceStore::SetInt32(UTF8String(kLastFormatPreference), request.filterIndex);
        return true;
    }
}

std::shared_ptr<DynamicUI::Dialog> ExportDocument::MakeOptionsDialog(ExportFormat format,
                                                                     const DocumentOutput::ContentExtent& extent,
                                                                     bool offerZip) {
    // Throws for PDF and printing, so the code below deals with TIFF, JPEG and PSB alone.
    const ExportOptions proposed = ProposedOptions(format, extent);
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    auto resolution = std::make_shared<DynamicUI::UnitizedValueControl>(DynamicUI::UnitizedValueControl::kResolution);
    resolution->SetLabel(UTF8String("Resolution"));
    resolution->SetValue(proposed.resolution);
    // The order of the AddControl calls fixes the indexes ReadOptions uses. Color space is 0; JPEG
    // goes on with resolution 1 and quality 2, the others with bits 1, alpha 2, resolution 3 and,
    // for TIFF, compression 4. A control moved here must move there too.
    dialog->AddControl(PopUp("Color space", {"RGB", "Grayscale"}, proposed.rgb ? 0 : 1));
    if (format == ExportFormat::kJPEG) {
        dialog->SetTitle(UTF8String("JPEG Export Options"));
        dialog->AddControl(resolution);
        dialog->AddControl(PopUp("Quality", {"Best", "Better", "Good"}, 0));
        return dialog;
    }
    dialog->SetTitle(UTF8String(format == ExportFormat::kTIFF ? "TIFF Export Options"
                                                              : "Photoshop Large Document Format Export Options"));
    dialog->AddControl(PopUp("Bits per sample", {"8", "16"}, proposed.bitsPerChannel == 16 ? 1 : 0));
    dialog->AddControl(PopUp("Export alpha channel", {"Yes", "No"}, proposed.alpha ? 0 : 1));
    dialog->AddControl(resolution);
    if (format == ExportFormat::kTIFF) {
        auto compression = PopUp("Compression", {"None", "LZW"}, 0);
        if (offerZip) compression->AddChoice(UTF8String("ZIP"));
        dialog->AddControl(compression);
    }
    return dialog;
}

ExportDocument::ExportOptions ExportDocument::ReadOptions(ExportFormat format, const DynamicUI::Dialog& dialog) {
    CheckRasterFormat(format);
    ExportOptions options;
    options.rgb = Selection(dialog, 0) == 0;
    if (format == ExportFormat::kJPEG) {
        options.resolution = Resolution(dialog, 1);
        static constexpr std::uint32_t kQualities[] = {100, 80, 60};
        const std::uint64_t quality = Selection(dialog, 2);
        // Best, Better and Good become 100, 80 and 60; a selection beyond them counts as Best.
        options.jpegQuality = quality < 3 ? kQualities[quality] : 100;
        options.alpha = false;
    } else {
        options.bitsPerChannel = Selection(dialog, 1) == 1 ? 16 : 8;
        options.alpha = Selection(dialog, 2) == 0;
        options.resolution = Resolution(dialog, 3);
        // The selection's number becomes the compression code unchanged: None 0, LZW 1, ZIP 2. The
        // optional ZIP therefore has to stay the last choice.
        if (format == ExportFormat::kTIFF) options.tiffCompression = static_cast<std::int32_t>(Selection(dialog, 4));
    }
    return options;
}

void ExportDocument::RunExport(const std::shared_ptr<Model>& model,
                               const std::vector<std::shared_ptr<ModelObject>>& pageItems, const UTF8String& proposedName) {
    UTF8String path;
    ExportRequest request;
    if (!ChooseExportFile(path, request.format, proposedName)) return;
    if (request.format != ExportFormat::kPDF) {
        CheckRasterFormat(request.format);
        // Collected here just for the extent behind the proposed options; ExportToFile collects
        // the items again for the export itself.
        const DocumentOutput::Collected collected = DocumentOutput::Collect(model, pageItems);
        const std::shared_ptr<DynamicUI::Dialog> dialog = MakeOptionsDialog(
            request.format, collected.extent, SpecialSettings::GetBool("export/offer_tiff_zip", false));
        if (!DynamicUI::RunDialog(dialog)) return;
        request.options = ReadOptions(request.format, *dialog);
    }
    ExportToFile(model, pageItems, path, request);
}
