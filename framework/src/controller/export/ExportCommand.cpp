#include "controller/export/ExportCommand.h"

#include "controller/export/PDFExport.h"
#include "controller/export/RasterExport.h"

#include "document/file/ProgressDialog.h"
#include "uimodel/coreui/CoreUI.h"
#include "uimodel/dialogs/DialogPresenter.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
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

std::shared_ptr<IExportFileDialog> FileDialog() {
    std::lock_guard<std::mutex> hold(gFileDialogLock);
    return gFileDialog;
}

// The first `count` characters of a UTF-8 text (a character never cut in two).
UTF8String FirstCharacters(const UTF8String& text, std::size_t count) {
    std::size_t characters = 0, i = 0;
    for (; i < text.s.size(); ++i) {
        if ((static_cast<unsigned char>(text.s[i]) & 0xC0) == 0x80) continue;
        if (characters == count) break;
        ++characters;
    }
    return UTF8String(text.s.substr(0, i));
}

struct WriterDisposal {
    void operator()(LumRasterFormat::IImageWriter* writer) const { LumRasterFormat::DisposeReaderWriter(writer); }
};
using WriterHolder = std::unique_ptr<LumRasterFormat::IImageWriter, WriterDisposal>;

std::shared_ptr<DynamicUI::PopUpControl> PopUp(const char* label, std::initializer_list<const char*> choices,
                                               std::uint64_t selection) {
    auto control = std::make_shared<DynamicUI::PopUpControl>();
    control->SetLabel(UTF8String(label));
    for (const char* choice : choices) control->AddChoice(UTF8String(choice));
    control->SetSelection(selection);
    return control;
}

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

void CheckRasterFormat(std::int32_t format) {
    if (format < kFormatTIFF || format > kFormatPSB) throw Formatting::Exception("Unsupported export type");
}

}  // namespace

const std::array<ExportFileType, 4>& ExportDocument::ExportFileTypes() {
    static const std::array<ExportFileType, 4> types = {{
        {"TIFF File", "*.tif;*.tiff", {".tif", ".tiff"}},
        {"JPEG File", "*.jpg;*.jpeg", {".jpg", ".jpeg"}},
        {"PSB (Photoshop)", "*.psb", {".psb", nullptr}},
        {"PDF", "*.pdf", {".pdf", nullptr}},
    }};
    return types;
}

UTF8String ExportDocument::CompleteExtension(const UTF8String& path, std::int32_t format) {
    const ExportFileType& type = ExportFileTypes().at(static_cast<std::size_t>(format));
    for (const char* ending : type.endings)
        if (ending && File::HasExtension(path, UTF8String(ending))) return path;
    return UTF8String(path.s + type.endings[0]);
}

std::shared_ptr<IExportFileDialog> ExportDocument::SetExportFileDialog(std::shared_ptr<IExportFileDialog> dialog) {
    if (!dialog) dialog = std::make_shared<CancellingFileDialog>();
    std::lock_guard<std::mutex> hold(gFileDialogLock);
    std::swap(dialog, gFileDialog);
    return dialog;
}

bool ExportDocument::ChooseExportFile(UTF8String& path, std::int32_t& format, const UTF8String& proposedName) {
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
        format = request.filterIndex - 1;
        path = CompleteExtension(request.fileName, format);
        if (File::Exist(path) &&
            !CoreUI::AskYesNo(UTF8String("File already exists"),
                              Formatting::Substitute(UTF8String("^1 already exists.\n\nDo you want to replace it?"), path),
                              false))
            continue;
        PreferenceStore::SetInt32(UTF8String(kLastFormatPreference), request.filterIndex);
        return true;
    }
}

std::shared_ptr<DynamicUI::Dialog> ExportDocument::MakeOptionsDialog(std::int32_t format,
                                                                     const DocumentOutput::ContentExtent& extent,
                                                                     bool offerZip) {
    CheckRasterFormat(format);
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    const std::uint64_t bits = extent.imagesSeen && extent.bitsPerChannel == 16 ? 1 : 0;
    auto resolution = std::make_shared<DynamicUI::UnitizedValueControl>(DynamicUI::UnitizedValueControl::kResolution);
    resolution->SetLabel(UTF8String("Resolution"));
    resolution->SetValue(extent.imagesSeen ? extent.resolution : 1.0);
    dialog->AddControl(PopUp("Color space", {"RGB", "Grayscale"}, 0));
    if (format == kFormatJPEG) {
        dialog->SetTitle(UTF8String("JPEG Export Options"));
        dialog->AddControl(resolution);
        dialog->AddControl(PopUp("Quality", {"Best", "Better", "Good"}, 0));
        return dialog;
    }
    dialog->SetTitle(UTF8String(format == kFormatTIFF ? "TIFF Export Options"
                                                      : "Photoshop Large Document Format Export Options"));
    dialog->AddControl(PopUp("Bits per sample", {"8", "16"}, bits));
    dialog->AddControl(PopUp("Export alpha channel", {"Yes", "No"}, 0));
    dialog->AddControl(resolution);
    if (format == kFormatTIFF) {
        auto compression = PopUp("Compression", {"None", "LZW"}, 0);
        if (offerZip) compression->AddChoice(UTF8String("ZIP"));
        dialog->AddControl(compression);
    }
    return dialog;
}

ExportDocument::ExportOptions ExportDocument::ReadOptions(std::int32_t format, const DynamicUI::Dialog& dialog) {
    CheckRasterFormat(format);
    ExportOptions options;
    const bool rgb = Selection(dialog, 0) == 0;
    if (format == kFormatJPEG) {
        options.resolution = Resolution(dialog, 1);
        static constexpr std::uint32_t kQualities[] = {100, 80, 60};
        const std::uint64_t quality = Selection(dialog, 2);
        options.jpegQuality = quality < 3 ? kQualities[quality] : 100;
        options.alpha = false;
    } else {
        options.bitsPerChannel = Selection(dialog, 1) == 1 ? 16 : 8;
        options.alpha = Selection(dialog, 2) == 0;
        options.resolution = Resolution(dialog, 3);
        if (format == kFormatTIFF) options.tiffCompression = static_cast<std::int32_t>(Selection(dialog, 4));
    }
    options.channels = (rgb ? 3 : 1) + (options.alpha ? 1 : 0);
    return options;
}

void ExportDocument::RunExport(const std::shared_ptr<Model>& model,
                               const std::vector<std::shared_ptr<ModelObject>>& pageItems, const UTF8String& proposedName) {
    UTF8String path;
    std::int32_t format = 0;
    if (!ChooseExportFile(path, format, proposedName)) return;

    if (format == kFormatPDF) {
        ExportAsPDFThread thread(PDFExportSettings{model, pageItems, path, false});
        ProgressDialog::RunThread(thread, true);
        if (!thread.IsFinished()) {
            try {
                if (File::Exist(path)) File::Delete(path);
            } catch (...) {
                // A file that cannot be deleted stays; the failure was already reported.
            }
        }
        return;
    }

    CheckRasterFormat(format);
    const DocumentOutput::Collected collected = DocumentOutput::Collect(model, pageItems);
    const std::shared_ptr<DynamicUI::Dialog> dialog =
        MakeOptionsDialog(format, collected.extent, SpecialSettings::GetBool("export/offer_tiff_zip", false));
    if (!DynamicUI::RunDialog(dialog)) return;
    const ExportOptions options = ReadOptions(format, *dialog);

    std::shared_ptr<File::IFileAccess> file = File::Open(path, File::kCreate);
    auto adapter = std::make_shared<LumRasterFormatIOAdapter>(file);
    file.reset();
    WriterHolder writer;
    if (format == kFormatTIFF) {
        LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(adapter.get());
        writer.reset(tiff);
        if (!tiff) throw Formatting::Exception("Unable to create image writer");
        if (!tiff->SetCompression(options.tiffCompression)) throw Formatting::Exception("Unsupported image compression type");
    } else if (format == kFormatJPEG) {
        LumRasterFormat::IJPEGWriter* jpeg = LumRasterFormat::JPEGWriterFactory(adapter.get());
        writer.reset(jpeg);
        if (!jpeg) throw Formatting::Exception("Unable to create image writer");
        if (!jpeg->SetQuality(options.jpegQuality)) throw Formatting::Exception("Unsupported image quality");
    } else {
        writer.reset(LumRasterFormat::PhotoshopWriterFactory(adapter.get()));
        if (!writer) throw Formatting::Exception("Unable to create image writer");
    }

    RasterExportSettings settings;
    settings.model = model;
    settings.pageItems = pageItems;
    settings.format = format;
    settings.writer = writer.get();
    settings.resolution = options.resolution;
    settings.bitsPerChannel = options.bitsPerChannel;
    settings.channels = options.channels;
    settings.alpha = options.alpha;
    ExportAsRasterThread thread(settings);
    ProgressDialog::RunThread(thread, true);
    if (!thread.IsFinished()) {
        writer.reset();
        adapter.reset();
        File::Delete(path);
    }
}
