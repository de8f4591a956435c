#pragma once
// Exporting a document's page items into a file, with nothing asked: the format and its options
// come with the request. The export command asks them in its dialogs and then calls this; the
// main job calls it directly.

#include "controller/export/DocumentOutput.h"
#include "controller/export/ExportFormat.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace ExportDocument {

// The options of a raster file, as the export option dialogs decide them.
struct ExportOptions {
    bool rgb = true;                   // RGB, else grey
    bool alpha = false;                // an alpha channel after the colour (never in a JPEG)
    std::uint32_t bitsPerChannel = 8;  // 8 or 16 (a JPEG 8)
    double resolution = 1;             // pixels per point
    std::int32_t tiffCompression = 0;  // 0 none, 1 LZW, 2 ZIP
    std::uint32_t jpegQuality = 100;   // 100 "Best", 80 "Better", 60 "Good"

    // 1 grey, 2 grey and alpha, 3 RGB, 4 RGB and alpha.
    std::uint32_t Channels() const noexcept { return (rgb ? 3u : 1u) + (alpha ? 1u : 0u); }
};

// What the option dialogs propose for content of that extent: RGB with alpha (JPEG without), 16
// bits when the extent's images reach 16 (JPEG 8), the finest resolution of its images (1 pixel a
// point without images), no compression, the best quality. A raster format.
ExportOptions ProposedOptions(ExportFormat format, const DocumentOutput::ContentExtent& extent);

struct ExportRequest {
    ExportFormat format = ExportFormat::kTIFF;  // a file format
    ExportOptions options;                      // the raster formats' only
};

struct ExportTarget {
    UTF8String path;
    ExportRequest request;
};

// Exports the page items of `model` (the whole page when `pageItems` is empty) into each target's
// file as its request says, from one collection of what the page items
// rendered: the raster targets of one resolution share their layers, each drawn again or
// resampled once. Each file is made beside its path and replaces what is there only once it is
// complete (ExportFile.h). Returns, per target in order, null when its file was written or the
// failure that kept its path as it was: the errors of the raster and PDF exports, "Unable to
// create image writer", "Unsupported image compression type", "Unsupported image quality",
// "Unsupported export type", and a file that cannot be made or written. Errors of the collection
// (the page items' own, "The document has no page") and a cancellation (cancel_exception) end the
// whole call; the files written before it stay written. With `reportProgress` every file is
// written on the calling thread in turn; without, PDF files are written on the worker pool beside
// the others.
std::vector<std::exception_ptr> ExportToFiles(const std::shared_ptr<Model>& model,
                                              const std::vector<std::shared_ptr<ModelObject>>& pageItems,
                                              const std::vector<ExportTarget>& targets, bool reportProgress);

// ExportToFiles of one target on a worker thread under the progress dialog. True when the file
// was written; a failure is reported as a thread reports its failure, a cancellation to nobody,
// and either leaves the path as it was.
bool ExportToFile(const std::shared_ptr<Model>& model, const std::vector<std::shared_ptr<ModelObject>>& pageItems,
                  const UTF8String& path, const ExportRequest& request);

}  // namespace ExportDocument
