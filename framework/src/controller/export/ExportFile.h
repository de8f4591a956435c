#pragma once
// The file an export writes, made as documents are saved: the content goes into a temporary file
// beside the destination (File::SafeReplacement), which is flushed to the device and renamed over
// the destination only once it is complete. A failed, cancelled or killed export therefore leaves
// the file it was to replace whole, and a new file never appears half written; the temporary
// file of a killed export is removed by the next export into the same folder. Its name is short,
// so that a destination whose name is as long as the file system allows can be written too.
//
// The raster writers and the PDF library do not all report a failed write: a TIFF's directory is
// written as the writer closes, a PDF's end as the document closes, and nobody hears of those
// writes failing. So every failed write on the file is kept here, and Commit refuses a file that
// lost one.

#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <exception>
#include <memory>

namespace File {
class SafeReplacement;
}

namespace ExportDocument {

class ExportFile {
public:
    // Makes the temporary file. Failures here and below are Formatting::Exception "The file ^1
    // could not be written: ^2", the path and the file system's account (a folder that does not
    // exist, a full disk: "No space left on device (28)").
    explicit ExportFile(const UTF8String& path);
    // Without a Commit, the temporary file goes and the destination stays as it was.
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // The temporary file, written from its first byte; each operation throws as a file's does.
    const std::shared_ptr<File::IFileAccess>& Access() const noexcept { return fAccess; }
    // Throws the first failure of a write (a write, a seek or a change of size) if there was one.
    void ThrowIfWriteFailed() const;
    // ThrowIfWriteFailed; then flushes the file to the device, renames it over the destination
    // and flushes the folder. On failure the destination is as it was.
    void Commit();

private:
    class FailureKeeper;

    [[noreturn]] void Fail(const std::exception& failure) const;

    UTF8String fPath;
    std::unique_ptr<File::SafeReplacement> fReplacement;
    std::shared_ptr<FailureKeeper> fKeeper;
    std::shared_ptr<File::IFileAccess> fAccess;
};

}  // namespace ExportDocument
