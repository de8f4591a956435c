#include "controller/export/FileExport.h"

#include "controller/export/ExportFile.h"
#include "controller/export/PDFExport.h"
#include "controller/export/RasterExport.h"

#include "document/file/ProgressDialog.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"

namespace {

using namespace ExportDocument;

struct WriterDisposal {
    void operator()(LumRasterFormat::IImageWriter* writer) const { LumRasterFormat::DisposeReaderWriter(writer); }
};
using WriterHolder = std::unique_ptr<LumRasterFormat::IImageWriter, WriterDisposal>;

// The format's writer over `stream`, its compression or quality set.
WriterHolder MakeWriter(ExportFormat format, const ExportOptions& options, LumRasterFormat::IVirtualIO* stream) {
    WriterHolder writer;
    if (format == ExportFormat::kTIFF) {
        LumRasterFormat::ITIFFWriter* tiff = LumRasterFormat::TIFFWriterFactory(stream);
        writer.reset(tiff);
        if (!tiff) throw Formatting::Exception("Unable to create image writer");
        if (!tiff->SetCompression(options.tiffCompression)) throw Formatting::Exception("Unsupported image compression type");
    } else if (format == ExportFormat::kJPEG) {
        LumRasterFormat::IJPEGWriter* jpeg = LumRasterFormat::JPEGWriterFactory(stream);
        writer.reset(jpeg);
        if (!jpeg) throw Formatting::Exception("Unable to create image writer");
        if (!jpeg->SetQuality(options.jpegQuality)) throw Formatting::Exception("Unsupported image quality");
    } else if (format == ExportFormat::kPSB) {
        writer.reset(LumRasterFormat::PhotoshopWriterFactory(stream));
        if (!writer) throw Formatting::Exception("Unable to create image writer");
    } else {
        throw Formatting::Exception("Unsupported export type");
    }
    return writer;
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

bool ExportDocument::ExportToFile(const std::shared_ptr<Model>& model,
                                  const std::vector<std::shared_ptr<ModelObject>>& pageItems, const UTF8String& path,
                                  const ExportRequest& request) {
    if (request.format == ExportFormat::kPDF) {
        ExportAsPDFThread thread(PDFExportSettings{model, pageItems, path, false});
        ProgressDialog::RunThread(thread, true);
        return thread.IsFinished();
    }
    if (!IsRasterFile(request.format)) throw Formatting::Exception("Unsupported export type");

    ExportFile file(path);
    auto adapter = std::make_shared<LumRasterFormatIOAdapter>(file.Access());
    WriterHolder writer = MakeWriter(request.format, request.options, adapter.get());

    RasterExportSettings settings;
    settings.model = model;
    settings.pageItems = pageItems;
    settings.format = request.format;
    settings.writer = writer.get();
    settings.resolution = request.options.resolution;
    settings.bitsPerChannel = request.options.bitsPerChannel;
    settings.channels = request.options.Channels();
    settings.alpha = request.options.alpha;
    ExportAsRasterThread thread(settings);
    ProgressDialog::RunThread(thread, true);
    if (!thread.IsFinished()) return false;
    // The writer completed the file with its last row; what it wrote then may have failed unheard.
    writer.reset();
    adapter.reset();
    try {
        file.Commit();
    } catch (const std::exception& error) {
        ErrorMessages::ReportException(error);
        return false;
    }
    return true;
}
