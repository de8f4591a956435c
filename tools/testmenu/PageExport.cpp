#include "PageExport.h"

#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/ExportCommand.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "platform/Messages.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"

#include <podofo/podofo.h>

#include <chrono>
#include <thread>

namespace TestMenu {
namespace {

// The Save dialog answering one path, in the format its extension names.
class ExportPathDialog final : public ExportDocument::IExportFileDialog {
public:
    explicit ExportPathDialog(std::string path) : fPath(std::move(path)) {}
    // Answers once: shown again (the name was not taken), it cancels rather than loop.
    bool Show(ExportDocument::SaveRequest& request) override {
        if (fAnswered) return false;
        fAnswered = true;
        request.fileName = UTF8String(fPath);
        request.filterIndex = 1;
        const auto& types = ExportDocument::ExportFileTypes();
        for (std::size_t i = 0; i < types.size(); ++i)
            for (const char* ending : types[i].endings)
                if (ending && File::HasExtension(request.fileName, UTF8String(ending)))
                    request.filterIndex = static_cast<std::int32_t>(i + 1);
        return true;
    }

private:
    std::string fPath;
    bool fAnswered = false;
};

}  // namespace

void FrameTick() {
    platform::DispatchPendingMessages();
    ThreadRenderedMessageWindow& drawing = ThreadRenderedMessageWindows::Get();
    drawing.Pump();
    drawing.Tick();
}

void WaitUntilDrawn(const std::shared_ptr<Model>& model, int milliseconds) {
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        FrameTick();
    } while (ThreadRenderedObjectManager::Instance().IsDrawing(model) ||
             ThreadRenderedMessageWindows::Get().PendingMessages() != 0);
}

bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path, DynamicUI::ScriptedDialogPresenter::Edit options) {
    const auto previousDialog = ExportDocument::SetExportFileDialog(std::make_shared<ExportPathDialog>(path));
    auto presenter = std::make_shared<DynamicUI::ScriptedDialogPresenter>();
    presenter->QueueOK(std::move(options));
    const auto previousPresenter = DynamicUI::SetDialogPresenter(presenter);
    // The file named is replaced, as a command line is expected to: an earlier run's file would
    // make the command ask before replacing it.
    if (File::Exist(UTF8String(path))) File::Delete(UTF8String(path));
    try {
        ExportDocument::RunExport(model, {}, DocumentFileHandler::GetExportBaseName(model));
    } catch (const std::exception& error) {
        ErrorMessages::ReportException(error);
    }
    DynamicUI::SetDialogPresenter(previousPresenter);
    ExportDocument::SetExportFileDialog(previousDialog);
    return File::Exist(UTF8String(path));
}

std::string DescribeWrittenFile(const std::string& path) {
    try {
        if (File::HasExtension(UTF8String(path), UTF8String("pdf"))) {
            // The reader's log would echo the file's trailer.
            PoDoFo::PdfError::EnableLogging(false);
            PoDoFo::PdfError::EnableDebug(false);
            PoDoFo::PdfMemDocument document(path.c_str());
            const int pages = document.GetPageCount();
            return path + ": " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
        }
        auto adapter = std::make_shared<LumRasterFormatIOAdapter>(File::Open(UTF8String(path), File::kRead));
        LumRasterFormat::IImageReader* reader = LumRasterFormat::TIFFReaderFactory(adapter.get());
        if (!reader) return path + ": unreadable";
        const std::string size = std::to_string(reader->Width()) + " x " + std::to_string(reader->Height()) + " pixels";
        LumRasterFormat::DisposeReaderWriter(reader);
        return path + ": " + size;
    } catch (...) {
        return path + ": unreadable";
    }
}

}  // namespace TestMenu
