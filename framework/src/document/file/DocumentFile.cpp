// Document files: the head, the body through the body threads, and the safe save.

#include "document/file/LumDocumentUtils.h"

#include "document/file/ProgressDialog.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/FileException.h"
#include "runtime/files/SafeReplace.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/CompressedStream.h"
#include "runtime/persist/PersistFileStream.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"

#include <optional>

namespace LumDocumentUtils {
namespace {

constexpr const char* kNotADocument = "Not a valid Lumora document file";

// Thrown when the body's thread did not succeed: its error is already reported (or it was
// cancelled), and the streams must be abandoned as they unwind, not closed.
struct BodyAbandoned {};

std::shared_ptr<Model> ReadWholeFile(PersistIStream& file, bool withProgress);

}  // namespace

bool SaveCompressed() { return PreferenceStore::GetBool(UTF8String("saveCompressed2"), true); }
bool SaveCompressedFast() { return PreferenceStore::GetBool(UTF8String("saveCompressedFast"), true); }
bool SaveEmbedsImages() { return PreferenceStore::GetBool(UTF8String("saveEmbedsImages"), true); }

UTF8String HeaderText() {
    return Formatting::Printf(
        "\r\n\r\nThis is a binary Lumora document.\r\nGo to %s for more information about Lumora.\r\n\r\n"
        "Last saved from Build:%s Config:%s\r\n\r\n",
        AppInfo::WebSite().s.c_str(), AppInfo::Version().s.c_str(), AppInfo::Platform().s.c_str());
}

bool RunPersistThread(const std::shared_ptr<Model>& model, PersistOStream& stream, bool withProgress) {
    PersistDocumentToStreamThread thread(model, &stream);
    if (!withProgress) {
        thread.RunHere();
        return thread.Succeeded();
    }
    ProgressDialog::RunThread(thread, false);
    return thread.Succeeded();
}

std::shared_ptr<Model> RunReconstituteThread(PersistIStream& stream, bool withProgress) {
    ReconstituteDocumentFromStreamThread thread(&stream);
    if (!withProgress) {
        thread.RunHere();
        return thread.Result();
    }
    thread.KeepFailure();
    ProgressDialog::RunThread(thread, true);
    if (const std::exception_ptr failure = thread.Failure()) std::rethrow_exception(failure);
    return thread.Result();
}

bool WriteDocumentFile(const std::shared_ptr<Model>& model, PersistOStream& file, int method, bool withProgress) {
    {
        PersistOStream::TypeTagGuard raw(file, true);
        file.WriteBytes(kSignature.data(), kSignature.size());
    }
    file.WriteVersion(kFileVersion);
    file.WriteUTF8String(HeaderText());
    file.WriteChar(method != 0 ? 1 : 0);
    try {
        if (method != 0) {
            CompressedOStream stream(file, method);
            if (!RunPersistThread(model, stream, withProgress)) throw BodyAbandoned{};
            stream.Close();
        } else if (!RunPersistThread(model, file, withProgress)) {
            throw BodyAbandoned{};
        }
    } catch (const BodyAbandoned&) {
        return false;
    }
    return true;
}

std::shared_ptr<Model> ReadDocumentFile(PersistIStream& file, bool withProgress) {
    try {
        return ReadWholeFile(file, withProgress);
    } catch (const File::Exception& e) {
        // A file that ends before its head does was cut short: not a document.
        if (e.GetErrorCode() == File::kErrorEndOfFile) throw Formatting::Exception(kNotADocument);
        throw;
    }
}

namespace {

std::shared_ptr<Model> ReadWholeFile(PersistIStream& file, bool withProgress) {
    std::array<std::uint8_t, kSignature.size()> signature{};
    try {
        PersistIStream::TypeTagGuard raw(file, true);
        file.ReadBytes(signature.data(), signature.size());
    } catch (const std::exception&) {
        throw Formatting::Exception(kNotADocument);  // shorter than a signature
    }
    if (signature != kSignature) throw Formatting::Exception(kNotADocument);
    const PersistObjectVersion version = file.ReadVersion();
    if (version == kFileVersion) {
        UTF8String header;
        file.ReadUTF8String(header);
    } else if (version != kFileVersionWithoutHeader) {
        PersistIStream::RaiseUnexpectedVersion(version);
    }
    char compressed = 0;
    file.ReadChar(compressed);
    std::shared_ptr<Model> model;
    if (compressed != 0) {
        CompressedIStream stream(file);
        model = RunReconstituteThread(stream, withProgress);
        // The terminator must follow the tree: a body cut short after its last object is not whole.
        if (model && !stream.AtEnd()) throw Formatting::Exception(kNotADocument);
    } else {
        model = RunReconstituteThread(file, withProgress);
    }
    if (model && !file.AtEnd()) throw Formatting::Exception(kNotADocument);
    return model;
}

}  // namespace

bool SaveDocument(const std::shared_ptr<Model>& model, const UTF8String& path) {
    try {
        Progress::Level level(0, 1, UTF8String("Saving document"));
        // The old file stays as it is until the new one is whole on the device; a failure below
        // removes the temporary file as the replacement goes.
        File::SafeReplacement replacement(path);
        {
            PersistFileOStream file(replacement.Access(), true);
            try {
                if (SaveEmbedsImages()) file.SetAttribute("embedImages", "true");
                const int method = !SaveCompressed()    ? 0
                                   : SaveCompressedFast() ? CompressedStreams::kMethodLZJB
                                                          : CompressedStreams::kMethodZlib;
                if (!WriteDocumentFile(model, file, method, true)) {
                    file.Discard();
                    return false;
                }
                file.Flush();
            } catch (...) {
                file.Discard();  // reported once, below, not again by the stream's destructor
                throw;
            }
        }
        replacement.Commit();
        return true;
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
    return false;
}

std::shared_ptr<Model> OpenDocument(const UTF8String& path) {
    try {
        Progress::Level level(0, 1, UTF8String("Opening document"));
        File::RemoveLeftoverTemporaries(path);
        PersistFileIStream file(File::Open(path, File::kRead), true);
        return ReadDocumentFile(file, true);
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        // The user may be opening several files: the message says which one failed.
        try {
            ErrorMessages::Post(
                Formatting::Substitute(UTF8String(kCannotOpenText), path, ErrorMessages::FromException(e)));
        } catch (...) {
            ErrorMessages::ReportException(e);
        }
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
    return nullptr;
}

}  // namespace LumDocumentUtils
