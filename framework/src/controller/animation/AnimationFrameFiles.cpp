/*
 * Names, finds, parses and removes the temporary and final TIFF files of an animation, and holds
 * the bodies of the two threads that write them. The image size and alignment pixel travel from
 * the render thread to the finalize thread inside the temporary file's name, so the name builder
 * and the parser must stay in step. Rendering goes to a provisional name and ends with a rename,
 * while finalizing looks that file up again and pastes its rows into a larger canvas. Both runs
 * pass through one wrapper that records failures, lets cancellation through and deletes an output
 * that was not completed.
 */
#include "controller/animation/AnimationFrameFiles.h"

#include "controller/export/RasterExport.h"

#include "LumRasterFormat/LumRasterFormat.h"
#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/threads/Cancellation.h"

#include <cmath>
#include <vector>

namespace {

// Readers and writers come from the library's factories and go back through its own dispose
// function, so a FrameHolder must not fall back to plain delete.
struct FrameReaderWriterDisposal {
    void operator()(LumRasterFormat::IImageReaderWriterBase* object) const { LumRasterFormat::DisposeReaderWriter(object); }
};
template <class T>
using FrameHolder = std::unique_ptr<T, FrameReaderWriterDisposal>;

constexpr std::int32_t kLZWCompression = 1;

// With an all-zero geometry this gives the provisional name, such as
// Animation-tempframe-00007_0_0_0_0.tif. ParseTempFrameName reads the same field order back, so
// change both together.
UTF8String TempFrameName(const AnimationOutput& output, std::uint32_t frame, const TempFrameGeometry& g) {
    return output.baseName + Formatting::Printf("-tempframe-%05u_%u_%u_%d_%d.tif", frame, g.width, g.height, g.x, g.y);
}

// The temporary files of a frame, the provisional one left out.
std::vector<UTF8String> TempFrameCandidates(const AnimationOutput& output, std::uint32_t frame) {
    std::vector<UTF8String> found;
    // The underscore after the number keeps longer frame numbers apart: the pattern for frame
    // 10000 does not match a file of frame 100000.
    File::ListFolder(found, output.folder, output.baseName + Formatting::Printf("-tempframe-%05u_*.tif", frame),
                     File::kListFiles);
    const UTF8String provisional = TempFrameName(output, frame, TempFrameGeometry{});
    std::vector<UTF8String> complete;
    for (const UTF8String& path : found)
        if (File::NameWithoutPath(path).s != provisional.s) complete.push_back(path);
    return complete;
}

}  // namespace

UTF8String AnimationFrames::TempFramePath(const AnimationOutput& output, std::uint32_t frame, const TempFrameGeometry& g) {
    return File::Concat(output.folder, TempFrameName(output, frame, g));
}

UTF8String AnimationFrames::FinalFramePath(const AnimationOutput& output, std::uint32_t frame) {
    return File::Concat(output.folder, output.baseName + Formatting::Printf("-frame-%05u.tif", frame));
}

bool AnimationFrames::TempFrameExists(const AnimationOutput& output, std::uint32_t frame) {
    return !TempFrameCandidates(output, frame).empty();
}

// More than one match is refused rather than picked from, because each name may carry another size
// and alignment pixel.
UTF8String AnimationFrames::FindTempFrame(const AnimationOutput& output, std::uint32_t frame, TempFrameGeometry& geometry) {
    const std::vector<UTF8String> found = TempFrameCandidates(output, frame);
    if (found.empty())
        throw Formatting::Exception(UTF8String("Could not find animation temp frame ^1 to finalize"), Formatting::Unsigned(frame));
    if (found.size() > 1)
        throw Formatting::Exception(UTF8String("Found ^1 occurances of animation temp frame ^2 to finalize.  Expected only 1."),
                                    Formatting::Unsigned(static_cast<std::uint32_t>(found.size())), Formatting::Unsigned(frame));
    const UTF8String& path = found.front();
    if (!ParseTempFrameName(File::NameWithoutPath(path), geometry))
        throw Formatting::Exception(UTF8String("Malformed animation temp frame filename: ^1"), path);
    return path;
}

void AnimationFrames::RemoveTempFrames(const AnimationOutput& output, std::uint32_t frame) noexcept {
    try {
        std::vector<UTF8String> found;
        File::ListFolder(found, output.folder, output.baseName + Formatting::Printf("-tempframe-%05u_*.tif", frame),
                         File::kListFiles);
        for (const UTF8String& path : found) {
            // The inner try lets the loop go on to the remaining files when one cannot be deleted.
            // The outer one covers a failed listing, since an exception leaving a noexcept
            // function would end the process.
            try {
                File::Delete(path);
            } catch (...) {
            }
        }
    } catch (...) {
    }
}

bool AnimationFrames::ParseTempFrameName(const UTF8String& name, TempFrameGeometry& geometry) {
    std::vector<UTF8String> pieces;
    Parsing::Split(File::RemoveExtension(name), pieces, UTF8String("_"));
    unsigned width = 0, height = 0;
    int x = 0, y = 0;
    // Animation-tempframe-00007_300_200_150_-4 splits into the prefix and 300, 200, 150 and -4. An
    // underscore in the base name would add a piece and fail the count. The numbers go into locals
    // first, so a name that fails halfway leaves the caller's geometry as it was.
    if (pieces.size() != 5 || !Parsing::Unsigned(pieces[1], width) || !Parsing::Unsigned(pieces[2], height) ||
        !Parsing::Int(pieces[3], x) || !Parsing::Int(pieces[4], y))
        return false;
    geometry = TempFrameGeometry{width, height, x, y};
    return true;
}

std::int32_t AnimationFrames::AlignmentPixel(double points, double scale) {
    // At scale 2, 1.25 points give 2.5 and so pixel 3, while -1.25 points give -2.5 and so pixel
    // -2.
    const double pixel = std::floor(scale * points + 0.5);
    // The test is written as a negated range so that NaN, which fails every comparison, is refused
    // too. It must come before the cast, which is undefined for a value outside the 32-bit range.
    if (!(pixel >= -2147483648.0 && pixel <= 2147483647.0))
        throw Formatting::Exception(UTF8String("The alignment point of the frame lies at no pixel (^1 points)"),
                                    Formatting::Double(points, 2));
    return static_cast<std::int32_t>(pixel);
}

// ---- the threads ----

AnimationHelperThreadBase::~AnimationHelperThreadBase() = default;

template <class Work>
void AnimationHelperThreadBase::Recorded(Work&& work) {
    // Cancellation has its own handler ahead of the general ones, so it is not recorded as a
    // failure. The flag is set before the text is copied: if the copy throws, the failure still
    // stands, with an empty message.
    try {
        work();
    } catch (const cancel_exception&) {
        throw;
    } catch (const std::exception& error) {
        fFailed = true;
        try {
            fMessage = UTF8String(error.what());
        } catch (...) {
        }
    } catch (...) {
        fFailed = true;
        try {
            fMessage = UTF8String("Unknown exception (not a std::exception)");
        } catch (...) {
        }
    }
}

template <class Work>
void AnimationHelperThreadBase::RemovedUnlessDone(const UTF8String& path, Work&& work) {
    // Recorded swallows ordinary failures, so its normal return does not prove success; only this
    // flag, set after the work's last step, does.
    bool done = false;
    const auto remove = [&] {
        try {
            if (File::Exist(path)) File::Delete(path);
        } catch (...) {
        }
    };
    // A cancellation leaves Recorded as an exception and is rethrown after the removal. The
    // removal swallows its own errors so that they cannot replace it.
    try {
        Recorded([&] {
            work(path);
            done = true;
        });
    } catch (...) {
        remove();
        throw;
    }
    if (!done) remove();
}

// The join belongs in this destructor, not the base's: run uses this class's members, which are
// already destroyed when the base destructor starts.
ExportRenderFrameThread::~ExportRenderFrameThread() {
    if (IsJoinable()) Join();
}

void ExportRenderFrameThread::run() {
    // What a failed or cancelled render wrote is no frame.
    RemovedUnlessDone(AnimationFrames::TempFramePath(fOutput, fFrame, TempFrameGeometry{}),
                      [&](const UTF8String& provisional) { Render(provisional); });
}

void ExportRenderFrameThread::Render(const UTF8String& provisional) {
    // Filled in by the raster export. The complete name needs this size, which is one reason the
    // image is first written under the provisional name.
    std::pair<std::uint32_t, std::uint32_t> size{0, 0};
    {
        // The inner scope closes writer, stream and file before the rename below. The writer is
        // declared last because it works on the stream and must be gone before it.
        const std::shared_ptr<File::IFileAccess> file = File::Open(provisional, File::kCreate);
        LumRasterFormatIOAdapter stream(file);
        FrameHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&stream));
        if (!writer) throw Formatting::Exception("Unable to create image writer");
        if (!writer->SetCompression(kLZWCompression)) throw Formatting::Exception("Unsupported TIFF compression type");
        ExportDocument::RasterExportSettings settings;
        settings.model = fDocument;
        settings.format = ExportDocument::ExportFormat::kTIFF;
        settings.writer = writer.get();
        settings.resolution = fOutput.scale;
        settings.bitsPerChannel = 8;
        settings.channels = 4;
        settings.alpha = true;
        settings.reportProgress = false;
        settings.opaqueBackground = false;
        ExportDocument::ExportAsRaster(settings, &size);
        // The writer completes the file when it is given back; only then is it flushed.
        writer.reset();
        if (auto* system = dynamic_cast<File::Win32FileAccess*>(file.get())) system->FlushToDisk();
    }
    // The same scale sets the render resolution and the alignment pixel, so the two agree. If the
    // point fits no pixel this throws, and the provisional file is removed by the caller.
    const TempFrameGeometry geometry{size.first, size.second, AnimationFrames::AlignmentPixel(fAlignment.x, fOutput.scale),
                                     AnimationFrames::AlignmentPixel(fAlignment.y, fOutput.scale)};
    const UTF8String complete = AnimationFrames::TempFramePath(fOutput, fFrame, geometry);
    // Clears a file of the same name so that the rename finds its target free.
    if (File::Exist(complete)) File::Delete(complete);
    File::Rename(provisional, complete);
}

FinalizeFrameThread::~FinalizeFrameThread() {
    if (IsJoinable()) Join();
}

void FinalizeFrameThread::run() {
    // A final frame cut short would pass for a picture.
    RemovedUnlessDone(AnimationFrames::FinalFramePath(fOutput, fFrame), [&](const UTF8String&) { Finalize(); });
}

void FinalizeFrameThread::Finalize() {
    TempFrameGeometry temp;
    const UTF8String tempPath = AnimationFrames::FindTempFrame(fOutput, fFrame, temp);
    const UTF8String finalPath = AnimationFrames::FinalFramePath(fOutput, fFrame);
    LumRasterFormatIOAdapter in(File::Open(tempPath, File::kRead));
    LumRasterFormatIOAdapter out(File::Open(finalPath, File::kCreate));
    FrameHolder<LumRasterFormat::ITIFFReader> reader(LumRasterFormat::TIFFReaderFactory(&in));
    if (!reader) throw Formatting::Exception("Animation temp frame does not appear to be a TIFF");
    FrameHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&out));
    if (!writer) throw Formatting::Exception("Unable to create TIFF writer");
    if (!writer->SetCompression(kLZWCompression)) throw Formatting::Exception("Unsupported TIFF compression type");
    // Margin bytes are 255, white, for an image without alpha; with alpha they become 0, fully
    // transparent.
    std::uint8_t fill = 255;
    if (reader->HasAlpha()) {
        reader->AcceptAlpha();
        fill = 0;
    }
    const std::int32_t W = fFinal.width, H = fFinal.height;
    // The sign is checked before the casts, since -1 would turn into 4294967295 as an unsigned
    // width.
    if (W <= 0 || H <= 0 ||
        !writer->SetFormat(reader->GetColorSpace(), std::uint32_t(W), std::uint32_t(H), reader->BitsPerChannel(),
                           reader->Channels(), reader->HasAlpha()))
        throw Formatting::Exception("Unsupported image attributes");
    double rx = 0, ry = 0;
    std::int32_t unit = 0;
    if (reader->Resolution(rx, ry, unit) && !writer->SetResolution(rx, ry, unit))
        throw Formatting::Exception("Unsupported image resolution");
    // The offsets and the fit check below use the numbers from the name, while ReadRow delivers
    // rows of the real image. They must agree, or a row could run past the buffer.
    if (reader->Width() != temp.width || reader->Height() != temp.height)
        throw Formatting::Exception("Animation temp frame actual dimensions do not match those encoded in the filename");
    // Final x 120 and temporary x 100 give dx 20, so a 300-pixel row fills columns 20 to 319 and
    // fits a width of 340. The subtraction is done in 64 bits because two 32-bit coordinates of
    // opposite sign can differ by more than 32 bits hold.
    const std::int64_t dx = std::int64_t(fFinal.x) - temp.x, dy = std::int64_t(fFinal.y) - temp.y;
    const std::int64_t w = temp.width, h = temp.height;
    if (dx < 0 || dx + w > W || dy < 0 || dy + h > H)
        throw Formatting::Exception("Animation temp frame does not fit within computed final frame");
    // Four channels of 8 bits make 4 bytes, so a dx of 20 starts the picture at byte 80 of the
    // row.
    const std::size_t pixelBytes = std::size_t(reader->Channels()) * reader->BitsPerChannel() / 8;
    std::vector<std::uint8_t> row(writer->RowBytes());
    CheckCancelled();
    for (std::int64_t i = 0; i < H; ++i) {
        CheckCancelled();
        // The buffer is reused, so each row is refilled to clear the previous picture pixels. Rows
        // outside dy to dy + h - 1 stay pure margin and do not advance the reader.
        std::fill(row.begin(), row.end(), fill);
        if (i >= dy && i < dy + h && !reader->ReadRow(row.data() + std::size_t(dx) * pixelBytes))
            throw Formatting::Exception("Error reading animation temp frame");
        if (!writer->WriteRow(row.data())) {
            // Checked again so that a write failing during a cancellation ends the thread as
            // cancelled instead of recording an error.
            CheckCancelled();
            throw Formatting::Exception("Error writing final animation frame");
        }
    }
}
