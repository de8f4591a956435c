// The library's exported functions. No exception leaves them: a factory that cannot build its
// object answers null.

#include <new>

#include "JPEGReader.h"
#include "JPEGWriter.h"
#include "LumRasterFormat/LumRasterFormat.h"
#include "LumRawReader.h"
#include "PhotoshopReader.h"
#include "PhotoshopWriter.h"
#include "TIFFReader.h"
#include "TIFFWriter.h"

namespace LumRasterFormat {

namespace {

// Open hands back an owning pointer, and release passes that ownership to the caller. A refused
// stream gives an empty pointer, whose release is null, so the caller cannot tell refusal from an
// exception.
template <class Reader>
Reader* OpenOrNull(IVirtualIO* stream) noexcept {
  if (stream == nullptr) return nullptr;
  try {
    return Reader::Open(*stream).release();
  } catch (...) {
    // The function is noexcept, so an exception that got past this point would end the process.
    return nullptr;
  }
}

template <class Writer>
Writer* MakeOrNull(IVirtualIO* stream) noexcept {
  if (stream == nullptr) return nullptr;
  try {
    // If the constructor throws, the new expression frees the memory itself before the handler
    // runs.
    return new Writer(*stream);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

std::uint32_t ColorSpaceChannels(ColorSpace space) {
  switch (space) {
    case kGrayscaleSpace: return 1;
    case kCMYKSpace:
    case kYCCKSpace: return 4;
    case kRGBSpace:
    case kYCrCbSpace:
    case kCIELABSpace:
    case kICCLABSpace:
    case kITULABSpace: return 3;
  }
  // Reached by values outside the enumerators, which the enum's fixed 32-bit type can hold; the
  // fuzz driver takes 0 to mean an unknown space.
  return 0;
}

const char* ColorSpaceName(ColorSpace space) {
  switch (space) {
    case kGrayscaleSpace: return "Grayscale";
    case kRGBSpace: return "RGB";
    case kCMYKSpace: return "CMYK";
    case kYCrCbSpace: return "YCrCb";
    case kYCCKSpace: return "YCCK";
    case kCIELABSpace: return "CIELAB";
    case kICCLABSpace: return "ICCLAB";
    case kITULABSpace: return "ITULAB";
  }
  return "Unknown";
}

// The stream must still be alive here: a JPEG reader's destructor calls into libjpeg to finish or
// abort, and finishing may read more input.
void DisposeReaderWriter(IImageReaderWriterBase* object) { delete object; }

ILumRawReader* LumRawReaderFactory(IVirtualIO* stream) { return OpenOrNull<LumRawReader>(stream); }
IJPEGReader* JPEGReaderFactory(IVirtualIO* stream) { return OpenOrNull<JPEGReader>(stream); }
IPhotoshopReader* PhotoshopReaderFactory(IVirtualIO* stream) {
  return OpenOrNull<PhotoshopReader>(stream);
}
ITIFFReader* TIFFReaderFactory(IVirtualIO* stream) { return OpenOrNull<TIFFReader>(stream); }

IJPEGWriter* JPEGWriterFactory(IVirtualIO* stream) { return MakeOrNull<JPEGWriter>(stream); }
IPhotoshopWriter* PhotoshopWriterFactory(IVirtualIO* stream) {
  return MakeOrNull<PhotoshopWriter>(stream);
}
ITIFFWriter* TIFFWriterFactory(IVirtualIO* stream) { return MakeOrNull<TIFFWriter>(stream); }

}  // namespace LumRasterFormat
