#pragma once
// Whether a map may be made at its size and resolution, checked before a map page item takes new
// settings: two hard limits (refused with Formatting::Exception), and questions before a map that
// needs a large share of the machine's memory or whose resolution is unusually low or high (a "No"
// raises cancel_exception, which callers treat as a silent abort). Each question is asked again
// only for a map at least 25% larger (memory, high resolution) or lower (low resolution) than the
// last one the user accepted in this run. UI thread only; nothing here is locked.
//
// The message box is a later layer: the questions go through IAsker.

#include "map/settings/MapDescriptor.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <limits>

namespace MapSizeCheck {

// Asks a yes/no question whose default answer is No.
class IAsker {
public:
    virtual ~IAsker() = default;
    virtual bool AskYesNo(const UTF8String& caption, const UTF8String& message) = 0;
};

// What the user accepted so far.
struct Accepted {
    std::uint64_t size = 0;  // bytes
    double lowResolution = std::numeric_limits<double>::infinity();
    double highResolution = 0;
};

// The run's accepted values (process-wide).
Accepted& Remembered();

// The check against the expert settings "map/max_linear_points", "map/max_linear_pixels",
// "map/warn_above_percent_of_physical_memory", "map/warn_below_pixels_per_point" and
// "map/warn_above_pixels_per_point", the machine's physical memory (1 GiB when the system does
// not tell) and the run's accepted values. The size checked is the layer images' (the range map's
// whole grid, fRangeWidth x fRangeHeight): what is allocated, and what the page box shows.
void CheckMapSize(const MapPageItemChurnDescriptor::Class& map, IAsker& asker);
// The same with the physical memory and the accepted values given.
void CheckMapSize(const MapPageItemChurnDescriptor::Class& map, IAsker& asker, std::uint64_t physicalMemoryBytes,
                  Accepted& accepted);

// Bits per pixel of the raster layer the map's databases would make: bits per channel times the
// channels of the colour space plus alpha; 0 when no active raster database opens. Remembered for
// the run under a hash of the stored database list, so that one list is examined once.
unsigned BitsPerPixel(const MapPageItemChurnDescriptor::Class& map);

}  // namespace MapSizeCheck
