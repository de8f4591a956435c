/*
 * Turns a refused image size into an exception that names the file and the figures. Check has the
 * library judge the numbers it is given, while ThrowIfRefused relays a verdict already kept by the
 * stream adapter; both end in Refuse.
 */
#include "imaging/adapters/ImageClaims.h"

#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"

#include "LumRasterFormat/ImageClaim.h"

#include <string>

namespace {

// Any verdict but kBeyondBudget gets the message about the file's bytes, so callers must come here
// only with a refusal, never with kPlausible.
[[noreturn]] void Refuse(const UTF8String& path, std::uint64_t width, std::uint64_t height, std::uint64_t fileBytes,
                         LumRasterFormat::ClaimVerdict verdict) {
    const UTF8String name = File::NameWithoutPath(path);
    const UTF8String wide(std::to_string(width));
    const UTF8String high(std::to_string(height));
    if (verdict == LumRasterFormat::ClaimVerdict::kBeyondBudget)
        throw Formatting::Exception(UTF8String("The image file ^1 claims ^2 x ^3 pixels, more than the ^4 pixels an image may have"),
                                    name, wide, high, UTF8String(std::to_string(LumRasterFormat::kMaxImagePixels)));
    throw Formatting::Exception(UTF8String("The image file ^1 claims ^2 x ^3 pixels, far more than its ^4 bytes can hold"), name,
                                wide, high, UTF8String(std::to_string(fileBytes)));
}

}  // namespace

void ImageClaims::Check(const UTF8String& path, std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
                        std::uint64_t fileBytes) {
    const LumRasterFormat::ClaimVerdict verdict = LumRasterFormat::JudgeImageClaim(width, height, leastBytes, fileBytes);
    if (verdict != LumRasterFormat::ClaimVerdict::kPlausible) Refuse(path, width, height, fileBytes, verdict);
}

void ImageClaims::ThrowIfRefused(const UTF8String& path, const LumRasterFormatIOAdapter& stream) {
    // An empty optional means no claim was refused, and the function simply returns. The byte
    // count is the one recorded at the refusal, not asked of the file again.
    if (const auto refused = stream.RefusedClaim())
        Refuse(path, refused->width, refused->height, refused->fileBytes,
               static_cast<LumRasterFormat::ClaimVerdict>(refused->verdict));
}
