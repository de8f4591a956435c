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
#include "runtime/formatting/Formatting.h"

#include <podofo/podofo.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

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

std::optional<std::string> ExportPathProblem(const std::string& path) {
    using namespace ExportDocument;
    const auto refused = [&](const std::string& reason) { return "Cannot export to " + path + ": " + reason; };
    if (path.empty()) return refused("no file is named");
    std::error_code ignored;
    if (path.back() == '/' || std::filesystem::is_directory(path, ignored)) return refused("that is a folder");
    if (!FormatOfPath(UTF8String(path))) {
        std::string endings;
        for (const ExportFileType& type : ExportFileTypes())
            for (const char* ending : type.endings)
                if (ending) endings += (endings.empty() ? "" : ", ") + std::string(ending);
        return refused("its ending names no export format (known: " + endings + ")");
    }
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ignored)) return refused("the folder " + folder + " does not exist");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return refused("the folder " + folder + " cannot be written");
    return std::nullopt;
}

bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                const std::function<void(ExportDocument::ExportOptions&)>& adjust) {
    using namespace ExportDocument;
    if (const auto problem = ExportPathProblem(path)) {
        ErrorMessages::ReportException(Formatting::Exception(problem->c_str()));
        return false;
    }
    ExportRequest request;
    request.format = *FormatOfPath(UTF8String(path));
    try {
        if (IsRasterFile(request.format)) {
            request.options = ProposedOptions(request.format, DocumentOutput::Collect(model, {}).extent);
            if (adjust) adjust(request.options);
        }
        return ExportToFile(model, {}, UTF8String(path), request);
    } catch (const std::exception& error) {
        ErrorMessages::ReportException(error);
        return false;
    }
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
