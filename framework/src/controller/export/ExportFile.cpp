/*
 * Stages an export's output in a temporary file and puts it in place only when no write has
 * failed. Writers work through the FailureKeeper, which forwards to the temporary file and
 * remembers the first error; Commit consults it before the replacement happens. Fail gives errors
 * of creation, writing and committing one wording with the destination's path.
 */
#include "controller/export/ExportFile.h"

#include "runtime/files/SafeReplace.h"
#include "runtime/formatting/Formatting.h"

#include <mutex>

// Passes every operation to the temporary file and keeps the first failure of those that change
// it. The export thread writes; the command may ask for the failure afterwards.
class ExportDocument::ExportFile::FailureKeeper final : public File::IFileAccess {
public:
    explicit FailureKeeper(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)) {}

    UTF8String GetName() const override { return fFile->GetName(); }
    std::uint64_t GetSize() override { return fFile->GetSize(); }
    std::uint64_t GetPointer() override { return fFile->GetPointer(); }
    void Read(void* destination, std::uint64_t count) override { fFile->Read(destination, count); }
    void SetSize(std::uint64_t size) override {
        Kept([&] { fFile->SetSize(size); });
    }
    void SetPointer(std::int32_t origin, std::int64_t offset) override {
        Kept([&] { fFile->SetPointer(origin, offset); });
    }
    void Write(const void* source, std::uint64_t count) override {
        Kept([&] { fFile->Write(source, count); });
    }

    std::exception_ptr Failure() const {
        std::lock_guard hold(fLock);
        return fFailure;
    }

private:
    template <class Operation>
    void Kept(const Operation& operation) {
        try {
            operation();
        } catch (...) {
            std::lock_guard hold(fLock);
            // A later failure does not overwrite the first. The rethrow still lets the writer see
            // the error itself, and the lock covers the record, not the file operation.
            if (!fFailure) fFailure = std::current_exception();
            throw;
        }
    }

    std::shared_ptr<File::IFileAccess> fFile;
    mutable std::mutex fLock;
    std::exception_ptr fFailure;
};

ExportDocument::ExportFile::ExportFile(const UTF8String& path) : fPath(path) {
    try {
        fReplacement = std::make_unique<File::SafeReplacement>(path);
    } catch (const std::exception& failure) {
        // Fail does not return, so fReplacement is set whenever the lines below use it.
        Fail(failure);
    }
    fKeeper = std::make_shared<FailureKeeper>(fReplacement->Access());
    fAccess = fKeeper;
}

// Defined here because unique_ptr needs the complete SafeReplacement to delete it, and the header
// only declares that class.
ExportDocument::ExportFile::~ExportFile() = default;

void ExportDocument::ExportFile::Fail(const std::exception& failure) const {
    throw Formatting::Exception(UTF8String("The file ^1 could not be written: ^2"), fPath, UTF8String(failure.what()));
}

void ExportDocument::ExportFile::ThrowIfWriteFailed() const {
    const std::exception_ptr failure = fKeeper->Failure();
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        Fail(e);
    }
}

void ExportDocument::ExportFile::Commit() {
    // Has to come first: after the replacement the old file is gone, and a file with a lost write
    // would stand in its place.
    ThrowIfWriteFailed();
    try {
        fReplacement->Commit();
    } catch (const std::exception& failure) {
        Fail(failure);
    }
}
