#pragma once
// The request of an animation export: the two maps blended from one to the other, the blend
// weights of the first and last frame, the frame count, the output scale and folder, and how the
// frames are aligned. Frames are written as TIFF files named after AnimationOutput's base name
// (AnimationFrameFiles.h).

#include "map/pageitem/MapPageItem.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <limits>
#include <memory>

struct AnimationSettings {
    static constexpr std::int32_t kAlignCentres = 0;
    static constexpr std::int32_t kAlignGeographicPoint = 1;

    std::shared_ptr<MapPageItem> firstMap;   // the map at weight 0
    std::shared_ptr<MapPageItem> secondMap;  // the map at weight 1
    double startWeight = 0.0;                // weight of frame 1, 0 to 1
    double endWeight = 1.0;                  // weight of the last frame, 0 to 1
    std::uint32_t frameCount = 10;           // at least 2
    double scale = 1.0;                      // output pixels per point of the document
    UTF8String outputFolder;
    std::int32_t alignment = kAlignCentres;
    // The point of kAlignGeographicPoint, degrees.
    double alignLatitude = std::numeric_limits<double>::quiet_NaN();
    double alignLongitude = std::numeric_limits<double>::quiet_NaN();
};

// What the view command fills in before the dialog, for its two selected maps in either order:
// the map whose bounds have the smaller left edge is the first (a tie keeps the order given),
// weights 0 to 1, ten frames, scale 1, centred frames.
AnimationSettings DefaultAnimationSettings(const std::shared_ptr<MapPageItem>& a, const std::shared_ptr<MapPageItem>& b);

// The naming record shared with the frame threads: the folder, the base name of every frame file
// and the output pixels per point.
struct AnimationOutput {
    static constexpr const char* kBaseName = "Animation";
    UTF8String folder;
    UTF8String baseName = UTF8String(kBaseName);
    double scale = 1.0;
};
