/*
 * Refuses or questions a map by its pixel grid, its resolution and the memory its layers need. The
 * shorter CheckMapSize supplies the machine's memory and the run's remembered answers to the
 * longer one, which tests the hard limits first, so nobody is asked about a map that would be
 * refused anyway. The memory estimate takes its depth from BitsPerPixel, which caches by database
 * list. Refusals and a "No" both leave by exception, so a normal return means the map may be made.
 */
#include "map/sizecheck/MapSizeCheck.h"

#include "map/settings/DatabaseList.h"

#include "document/units/Units.h"
#include "numerics/hash/Hash.h"
#include "platform/Process.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/PersistMemStream.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/Cancellation.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace MapSizeCheck {

namespace {

// Each question comes back only past this factor of what was accepted.
constexpr double kAskAgainFactor = 1.25;
constexpr std::uint64_t kAssumedPhysicalMemory = 1073741824;
// The least bits per pixel a map's layers take.
constexpr unsigned kLeastBitsPerPixel = 32;
// Named in the high-resolution question whatever the threshold is: the finest detail one sees.
constexpr double kFinestVisiblePixelsPerPoint = 8.333333333333334;

// Returns only on a "Yes", so the callers' next statement can record the value as accepted.
void AskOrCancel(IAsker& asker, const char* caption, const UTF8String& message) {
    if (!asker.AskYesNo(UTF8String(caption), message)) throw cancel_exception();
}

}  // namespace

Accepted& Remembered() {
    static Accepted accepted;
    return accepted;
}

void CheckMapSize(const MapPageItemChurnDescriptor::Class& map, IAsker& asker, std::uint64_t physicalMemoryBytes,
                  Accepted& accepted) {
    const std::uint32_t w = map.fRangeWidth, h = map.fRangeHeight;
    const double r = map.fResolution;
    // Resolution is in pixels per point, so 6000 pixels at 2 per point make 3000 points.
    const double widthPoints = w / r, heightPoints = h / r;
    const double maxPoints = SpecialSettings::MaxLinearPoints();
    if (widthPoints > maxPoints || heightPoints > maxPoints)
        throw Formatting::Exception(
            UTF8String("Lumora is limited to creating maps no larger than ^1 x ^2, but this operation would create a "
                       "map that is ^3 x ^4"),
            Formatting::Length(maxPoints), Formatting::Length(maxPoints), Formatting::Length(widthPoints),
            Formatting::Length(heightPoints));
    const unsigned maxPixels = SpecialSettings::MaxLinearPixels();
    if (w > maxPixels || h > maxPixels)
        throw Formatting::Exception(
            UTF8String("Lumora is limited to creating maps with no more than ^1 x ^2 pixels, but this operation would "
                       "create a map that is ^3 x ^4 pixels"),
            Formatting::Unsigned(maxPixels), Formatting::Unsigned(maxPixels), Formatting::Unsigned(w),
            Formatting::Unsigned(h));

    // Widening w first keeps the product in 64 bits. The floor of 32 bits also covers a depth of
    // 0, when no raster database opens. A 10000 x 10000 grid at 32 bits gives 400,000,000 bytes,
    // shown as 381 megabytes.
    const std::uint64_t bytes =
        (std::uint64_t{w} * h * std::max(BitsPerPixel(map), kLeastBitsPerPixel)) >> 3;
    const double percent = SpecialSettings::WarnAbovePercentOfPhysicalMemory();
    // The accepted size starts at 0, so the first large map is always asked about; after 400 MB is
    // accepted, the next question comes only above 500 MB.
    if (bytes > physicalMemoryBytes * percent / 100 && bytes > accepted.size * kAskAgainFactor) {
        AskOrCancel(asker, "Map Size Warning",
                    Formatting::Substitute(UTF8String("This operation will create a map that is ^1 megabytes, which is "
                                                      "large for your machine and may be very slow.  Are you sure?"),
                                           Formatting::Unsigned(static_cast<std::uint32_t>(bytes >> 20))));
        // Stored at once, so this answer stays remembered even if a later question is declined.
        accepted.size = bytes;
    }
    // The accepted value starts at infinity, which divided by 1.25 is still infinity, so the first
    // low resolution is asked about. After 1.0 is accepted, only values below 0.8 ask again.
    if (r < SpecialSettings::WarnBelowPixelsPerPoint() && r < accepted.lowResolution / kAskAgainFactor) {
        AskOrCancel(asker, "Low Resolution Warning",
                    Formatting::Substitute(UTF8String("This operation will result in a map with a resolution of ^1, "
                                                      "which is so low that it will look very pixelated unless the "
                                                      "intended viewing distance is large.  Are you sure?"),
                                           Formatting::Resolution(r)));
        accepted.lowResolution = r;
    }
    if (r > SpecialSettings::WarnAbovePixelsPerPoint() && r > accepted.highResolution * kAskAgainFactor) {
        AskOrCancel(asker, "High Resolution Warning",
                    Formatting::Substitute(UTF8String("This operation will result in a map with a resolution of ^1, "
                                                      "which is probably a waste  of space and computation time as you "
                                                      "generally cannot see detail beyond ^2.  Are you sure?"),
                                           Formatting::Resolution(r), Formatting::Resolution(kFinestVisiblePixelsPerPoint)));
        accepted.highResolution = r;
    }
}

void CheckMapSize(const MapPageItemChurnDescriptor::Class& map, IAsker& asker) {
    std::uint64_t physical = platform::PhysicalMemoryBytes();
    if (physical == 0) {
        std::fputs("The machine's physical memory is not known; 1 GiB is assumed\n", stderr);
        physical = kAssumedPhysicalMemory;
    }
    CheckMapSize(map, asker, physical, Remembered());
}

unsigned BitsPerPixel(const MapPageItemChurnDescriptor::Class& map) {
    static std::map<std::uint64_t, unsigned> cache;
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream out(buffer);
        DatabaseList::Write(out, map.fDatabases);
    }
    // An empty buffer keeps key 0; otherwise the two 32-bit hash halves form one 64-bit key.
    std::uint64_t key = 0;
    if (!buffer.fBytes.empty()) {
        std::uint32_t first = 0, second = 0;
        Hash::Lookup3Pair(buffer.fBytes.data(), buffer.fBytes.size(), first, second);
        key = (std::uint64_t{second} << 32) | first;
    }
    if (const auto found = cache.find(key); found != cache.end()) return found->second;
    std::uint32_t colorSpace = 0, bitsPerChannel = 0;
    // A failure is not cached, so the same list is examined again on the next call.
    if (!map.RasterDatabaseDepth(colorSpace, bitsPerChannel)) return 0;
    const auto space = colorSpace == 1 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace;
    // The added channel is alpha: 8-bit RGB gives 8 * (3 + 1) = 32 bits, 8-bit grayscale 16.
    const unsigned bits = bitsPerChannel * (LumRasterFormat::ColorSpaceChannels(space) + 1);
    cache.emplace(key, bits);
    return bits;
}

}  // namespace MapSizeCheck
