/*
 * Drives drawing by hand and writes a document's page to files. Drawing makes progress here
 * through frame ticks, so waiting means ticking until the model is idle. An export first checks
 * each path, then hands the accepted ones over in a single call and maps the outcomes back to the
 * caller's list. Failures of single files go to the error queue and show up as false in the
 * result, so one bad path does not stop the others.
 */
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

// The body runs before the first test, so even an idle model gets one sleep and one tick, and
// messages already queued are handled before the state is read.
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
    // Passing an error code selects the overload that does not throw; a path that cannot be
    // examined then simply counts as no folder.
    std::error_code ignored;
    if (path.back() == '/' || std::filesystem::is_directory(path, ignored)) return refused("that is a folder");
    if (!FormatOfPath(UTF8String(path))) {
        std::string endings;
        // A type's list of endings may hold null entries, which are skipped.
        for (const ExportFileType& type : ExportFileTypes())
            for (const char* ending : type.endings)
                if (ending) endings += (endings.empty() ? "" : ", ") + std::string(ending);
        return refused("its ending names no export format (known: " + endings + ")");
    }
    // A bare name such as "map.pdf" has an empty parent path and means the current folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ignored)) return refused("the folder " + folder + " does not exist");
    // Creating an entry in a folder takes both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return refused("the folder " + folder + " cannot be written");
    return std::nullopt;
}

std::vector<bool> ExportPage(const std::shared_ptr<Model>& model, const std::vector<PageFile>& files) {
    using namespace ExportDocument;
    std::vector<bool> written(files.size(), false);
    std::vector<ExportTarget> targets;
    // Refused files get no target, so the two lists can differ in length. With a.tif, b.xyz and
    // c.pdf, where only b.xyz is refused, this holds 0 and 2, and the outcome of target 1 is
    // stored in written[2].
    std::vector<std::size_t> fileOfTarget;
    try {
        // Collected once ahead of the loop, because the proposed raster options of each file
        // depend on the page's extent.
        const DocumentOutput::ContentExtent extent = DocumentOutput::Collect(model, {}).extent;
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (const auto problem = ExportPathProblem(files[i].path)) {
                ErrorMessages::ReportException(Formatting::Exception(problem->c_str()));
                continue;
            }
            ExportTarget target{UTF8String(files[i].path), {}};
            // The optional holds a value here, since ExportPathProblem has already refused endings
            // without a format.
            target.request.format = *FormatOfPath(target.path);
            if (IsRasterFile(target.request.format)) {
                target.request.options = ProposedOptions(target.request.format, extent);
                if (files[i].adjust) files[i].adjust(target.request.options);
            }
            targets.push_back(std::move(target));
            fileOfTarget.push_back(i);
        }
        const std::vector<std::exception_ptr> failures = ExportToFiles(model, {}, targets, false);
        for (std::size_t t = 0; t < targets.size(); ++t) {
            // A null entry means that target was written. Others are rethrown just to get back the
            // exception's type and text for the queue.
            if (!failures[t]) {
                written[fileOfTarget[t]] = true;
                continue;
            }
            try {
                std::rethrow_exception(failures[t]);
            } catch (const std::exception& error) {
                ErrorMessages::ReportException(error);
            } catch (...) {
                ErrorMessages::ReportUnknownException();
            }
        }
    } catch (const std::exception& error) {
        // Reached when collecting or the export call as a whole throws; no entry has been set to
        // true by then, so all files are reported as not written.
        ErrorMessages::ReportException(error);
    }
    return written;
}

bool ExportPage(const std::shared_ptr<Model>& model, const std::string& path,
                const std::function<void(ExportDocument::ExportOptions&)>& adjust) {
    return ExportPage(model, std::vector<PageFile>{{path, adjust}}).front();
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
        // The reader gets only a raw pointer, so this adapter has to stay alive until the reader
        // is disposed of. The size text is built before that for the same reason.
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
