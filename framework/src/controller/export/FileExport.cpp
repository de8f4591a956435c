#include "controller/export/FileExport.h"

#include "controller/export/ExportFile.h"
#include "controller/export/PDFExport.h"
#include "controller/export/RasterExport.h"

#include "document/file/ProgressDialog.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <cmath>
#include <malloc.h>
#include <map>

namespace {

using namespace ExportDocument;

struct WriterDisposal {
    void operator()(LumRasterFormat::IImageWriter* writer) const { LumRasterFormat::DisposeReaderWriter(writer); }
};
using WriterHolder = std::unique_ptr<LumRasterFormat::IImageWriter, WriterDisposal>;

// The writer's refusal, or the cancellation when the thread is cancelled: a cancelled thread's
// file refuses writes, and a TIFF writer writes its header as it is made.
[[noreturn]] void WriterFailure(const char* message) {
    CheckCancelled();
    throw Formatting::Exception(message);
}

// The format's writer over `stream`, its compression or quality set.
WriterHolder MakeWriter(ExportFormat format, const ExportOptions& options, LumRasterFormat::IVirtualIO* stream) {
    WriterHolder writer;
    if (format == ExportFormat::kTIFF) {
        LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(stream);
        writer.reset(tiff);
        if (!tiff) WriterFailure("Unable to create image writer");
        if (!tiff->SetCompression(options.tiffCompression)) WriterFailure("Unsupported image compression type");
    } else if (format == ExportFormat::kJPEG) {
        LumRasterFormat::IJPEGWriter* jpeg = LumRasterFormat::JPEGWriterFactory(stream);
        writer.reset(jpeg);
        if (!jpeg) WriterFailure("Unable to create image writer");
        if (!jpeg->SetQuality(options.jpegQuality)) WriterFailure("Unsupported image quality");
    } else if (format == ExportFormat::kPSB) {
        writer.reset(LumRasterFormat::PhotoshopWriterFactory(stream));
        if (!writer) WriterFailure("Unable to create image writer");
    } else {
        throw Formatting::Exception("Unsupported export type");
    }
    return writer;
}

// The page into a raster file at the target's path, replacing what is there once whole.
void WriteRasterFile(RasterPage& page, const ExportTarget& target, bool reportProgress) {
    const ExportOptions& options = target.request.options;
    ExportFile file(target.path);
    auto adapter = std::make_shared<LumRasterFormatIOAdapter>(file.Access());
    WriterHolder writer = MakeWriter(target.request.format, options, adapter.get());
    RasterExportSettings settings;
    settings.format = target.request.format;
    settings.writer = writer.get();
    settings.resolution = page.Resolution();
    settings.bitsPerChannel = options.bitsPerChannel;
    settings.channels = options.Channels();
    settings.alpha = options.alpha;
    settings.reportProgress = reportProgress;
    WriteRaster(page, settings);
    // The writer completed the file with its last row; what it wrote then may have failed
    // unheard, which the commit finds.
    writer.reset();
    adapter.reset();
    file.Commit();
}

}  // namespace

ExportDocument::ExportOptions ExportDocument::ProposedOptions(ExportFormat format,
                                                              const DocumentOutput::ContentExtent& extent) {
    if (!IsRasterFile(format)) throw Formatting::Exception("Unsupported export type");
    ExportOptions options;
    const bool jpeg = format == ExportFormat::kJPEG;
    options.bitsPerChannel = !jpeg && extent.imagesSeen && extent.bitsPerChannel == 16 ? 16 : 8;
    options.alpha = !jpeg;
    options.resolution = extent.imagesSeen ? extent.resolution : 1.0;
    return options;
}

namespace {

// Raster pages of up to this many pixels are written beside the PDF files, larger ones after
// them. Side by side, the two writers' working memory (the PDF's compressed pictures, the raster
// writer's bands and write blocks, some 55 MB for a world map at 1200 dpi) comes on top of the
// tile cache and took the process past the cache's budget; one after the other, a page that large
// takes about a fifth of a second longer.
constexpr double kLargestPageBeside = 8.0 * 1024 * 1024;

}  // namespace

std::vector<std::exception_ptr> ExportDocument::ExportToFiles(const std::shared_ptr<Model>& model,
                                                              const std::vector<std::shared_ptr<ModelObject>>& pageItems,
                                                              const std::vector<ExportTarget>& targets,
                                                              bool reportProgress) {
    std::vector<std::exception_ptr> failures(targets.size());
    if (targets.empty()) return failures;
    const DocumentOutput::Collected collected = DocumentOutput::Collect(model, pageItems);
    const Rect2 area = DocumentOutput::ExportArea(model, pageItems, collected.extent);
    // By resolution; a page is made when a target first needs it, and only raster targets do.
    std::map<double, RasterPage> pages;
    const auto write = [&](std::size_t i) {
        const ExportTarget& target = targets[i];
        const ExportOptions& options = target.request.options;
        CheckCancelled();
        try {
            if (target.request.format == ExportFormat::kPDF) {
                WritePDF(collected.entries, area, target.path, reportProgress);
                return;
            }
            if (!IsRasterFile(target.request.format)) throw Formatting::Exception("Unsupported export type");
            auto page = pages.find(options.resolution);
            if (page == pages.end())
                page = pages.try_emplace(options.resolution, collected.entries, area, options.resolution).first;
            WriteRasterFile(page->second, target, reportProgress);
        } catch (const cancel_exception&) {
            throw;
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::size_t> pdfs, others;
    double largestPage = 0;  // in pixels; NaN for an empty area counts as none
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const bool pdf = targets[i].request.format == ExportFormat::kPDF;
        (pdf ? pdfs : others).push_back(i);
        const double r = targets[i].request.options.resolution;
        if (!pdf) largestPage = std::fmax(largestPage, r * (area.x1 - area.x0) * r * (area.y1 - area.y0));
    }

    if (reportProgress || pdfs.empty() || others.empty() || largestPage > kLargestPageBeside) {
        std::unique_ptr<Progress::Level> outer;
        if (reportProgress && targets.size() > 1)
            outer = std::make_unique<Progress::Level>(0, targets.size(), UTF8String());
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (outer) Progress::SetCurrent(double(i), double(i + 1));
            // The heap keeps the pages a finished file's writer freed: given back before the
            // next file's writer takes its own.
            if (i != 0) malloc_trim(0);
            write(i);
        }
        return failures;
    }
    // Without progress to report (whose ranges belong to one thread), the PDF files are written
    // beside the raster files, on two tasks of the worker pool: they share only the collected
    // entries, which both read. The PDF's compression and the raster writer's are then no
    // longer one after the other.
    ProgressFraction* const fraction = CurrentProgress();
    SetCurrentProgress(nullptr);
    parallel_job job(thread_pool::Instance());
    SetCurrentProgress(fraction);
    job.AddTasks(2, [&](std::size_t k) {
        for (const std::size_t i : k == 0 ? pdfs : others) write(i);
    });
    job.Start();
    job.Wait();
    if (job.GetState() != parallel_job::kDone) ThrowCancelled();
    return failures;
}

bool ExportDocument::ExportToFile(const std::shared_ptr<Model>& model,
                                  const std::vector<std::shared_ptr<ModelObject>>& pageItems, const UTF8String& path,
                                  const ExportRequest& request) {
    functional_thread thread([&] {
        if (const std::exception_ptr failure = ExportToFiles(model, pageItems, {{path, request}}, true).front())
            std::rethrow_exception(failure);
    });
    ProgressDialog::RunThread(thread, true);
    return thread.GetState() == thread_base::kFinished;
}
