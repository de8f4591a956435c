#include "PageExport.h"

#include "controller/export/DocumentOutput.h"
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

bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                const std::function<void(ExportDocument::ExportOptions&)>& adjust) {
    using namespace ExportDocument;
    ExportRequest request;
    request.format = FormatOfPath(UTF8String(path)).value_or(ExportFormat::kTIFF);
    const UTF8String file = CompleteExtension(UTF8String(path), request.format);
    try {
        if (IsRasterFile(request.format)) {
            request.options = ProposedOptions(request.format, DocumentOutput::Collect(model, {}).extent);
            if (adjust) adjust(request.options);
        }
        ExportToFile(model, {}, file, request);
    } catch (const std::exception& error) {
        ErrorMessages::ReportException(error);
    }
    return File::Exist(file);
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
