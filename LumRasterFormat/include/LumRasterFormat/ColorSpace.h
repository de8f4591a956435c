#pragma once

#include <cstdint>

namespace LumRasterFormat {

// Colour space of the samples an image delivers or takes. No reader or writer converts between
// spaces: samples stay as the file stores them (Lab kinds included).
enum ColorSpace : std::int32_t {
  kGrayscaleSpace = 0,  // grey, 0 = black
  kRGBSpace = 1,        // R, G, B
  kCMYKSpace = 2,       // C, M, Y, K
  kYCrCbSpace = 3,      // three samples as stored
  kYCCKSpace = 4,       // four samples as stored
  kCIELABSpace = 5,     // L, a, b as stored
  kICCLABSpace = 6,
  kITULABSpace = 7,
};

// Resolution units used by readers and writers.
enum ResolutionUnit : std::int32_t {
  kNoUnit = 0,           // a bare ratio
  kPixelsPerInch = 1,
  kPixelsPerCentimetre = 2,
};

}  // namespace LumRasterFormat
