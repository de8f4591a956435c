#include "TIFFReader.h"

#include <algorithm>
#include <cstring>

#include "LumRasterFormat/ImageClaim.h"
#include "LumRasterFormat/LumRasterFormat.h"
#include "RowMath.h"
#include "TIFFStream.h"

namespace LumRasterFormat {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// Strips are decoded whole, so their size bounds the reader's memory: all the strip buffers of a
// reader together stay within this. Files stored as one large strip are legitimate; a few
// hundred bytes claiming gigabytes are not.
std::uint64_t MaxStripBufferBytes(std::uint64_t streamSize) {
  const std::uint64_t bySize = streamSize > (4096 * kMiB) / 16 ? 4096 * kMiB : 16 * streamSize;
  return std::max<std::uint64_t>(256 * kMiB, bySize);
}

bool ColorSpaceOfPhotometric(std::uint16_t photometric, ColorSpace& space) {
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK: space = kGrayscaleSpace; return true;
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_PALETTE: space = kRGBSpace; return true;
    case PHOTOMETRIC_SEPARATED: space = kCMYKSpace; return true;
    case PHOTOMETRIC_YCBCR: space = kYCrCbSpace; return true;
    case PHOTOMETRIC_CIELAB: space = kCIELABSpace; return true;
    case PHOTOMETRIC_ICCLAB: space = kICCLABSpace; return true;
    case PHOTOMETRIC_ITULAB: space = kITULABSpace; return true;
    default: return false;
  }
}

// Kinds whose colour samples scale with alpha: grey, RGB and ink. The others (YCbCr, Lab) are
// delivered as stored, with chroma that is signed or offset, so their unassociated alpha is
// skipped like any other extra sample.
bool PremultipliesByAlpha(std::uint16_t photometric) {
  return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
         photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED;
}

// Colour samples times their pixel's alpha, the last of `channels` samples, rounded as
// (v * a + max / 2) / max.
template <class Sample>
void PremultiplyRow(std::uint8_t* row, std::uint32_t width, std::uint32_t channels) {
  constexpr std::uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  for (std::uint64_t x = 0; x < width; ++x) {
    Sample pixel[5] = {};
    std::memcpy(pixel, row + x * channels * sizeof(Sample), channels * sizeof(Sample));
    const std::uint32_t a = pixel[channels - 1];
    for (std::uint32_t c = 0; c + 1 < channels; ++c) {
      pixel[c] = static_cast<Sample>((pixel[c] * a + kMax / 2) / kMax);
    }
    std::memcpy(row + x * channels * sizeof(Sample), pixel, channels * sizeof(Sample));
  }
}

// Most bytes one stored byte can decode to under a compression. PackBits: 128 from 2; LZW: a code
// of at least 9 bits stands for a string of at most 4096 bytes; Deflate: 1032 at best. The fax
// codings store a 1-bit row in as little as one bit, so they are bounded by rows instead (0 here);
// a compression not named bounds nothing but the pixel count (also 0).
std::uint64_t MostBytesPerStoredByte(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_LZW: return 4096;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    default: return 0;
  }
}

bool IsFaxCoding(std::uint16_t compression) {
  return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
         compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
}

// The fewest bytes a file needs for the rows of one plane that its tags claim.
std::uint64_t LeastTIFFBytes(std::uint32_t width, std::uint32_t height, std::uint16_t compression,
                             std::uint16_t bitsPerSample, std::uint16_t samplesInRow) {
  if (IsFaxCoding(compression)) return LeastStoredBytes(height, 8);
  const std::uint64_t ratio = MostBytesPerStoredByte(compression);
  if (ratio == 0) return 0;
  const std::uint64_t rowBytes = RowBytes64(width, samplesInRow, bitsPerSample);
  return LeastStoredBytes(SaturatingProduct(rowBytes, height), ratio);
}

}  // namespace

std::unique_ptr<TIFFReader> TIFFReader::Open(IVirtualIO& stream) {
  std::uint8_t mark[4];
  if (stream.Seek(0, 0) != 0 || stream.Read(mark, 4) != 4 || stream.Seek(0, 0) != 0) {
    return nullptr;
  }
  static constexpr std::uint8_t kBigEndian[4] = {0x4D, 0x4D, 0x00, 0x2A};
  static constexpr std::uint8_t kLittleEndian[4] = {0x49, 0x49, 0x2A, 0x00};
  // Classic TIFF only: a BigTIFF mark (43) is refused here, before libtiff sees it.
  if (std::memcmp(mark, kBigEndian, 4) != 0 && std::memcmp(mark, kLittleEndian, 4) != 0) {
    return nullptr;
  }
  std::unique_ptr<TIFFReader> reader(new TIFFReader);
  reader->fStream = &stream;
  reader->fHandle = OpenTIFFStream(stream, "rm");
  if (reader->fHandle == nullptr || !reader->ReadDescription(stream.Size())) return nullptr;
  return reader;
}

TIFFReader::~TIFFReader() {
  if (fHandle != nullptr) TIFFClose(fHandle);
}

bool TIFFReader::ReadDescription(std::uint64_t streamSize) {
  TIFF* const tif = fHandle;
  std::uint16_t compression = 0;
  std::uint16_t planar = 0;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_IMAGEWIDTH, &fWidth) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_IMAGELENGTH, &fHeight) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &fPhotometric) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &fBitsPerSample) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &fSamplesPerPixel) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar)) {
    return false;
  }
  fContiguous = planar == PLANARCONFIG_CONTIG;
  // Before anything is sized by the claim (libtiff has only read the directory so far).
  if (!ImageClaimHolds(*fStream, fWidth, fHeight,
                       LeastTIFFBytes(fWidth, fHeight, compression, fBitsPerSample,
                                      fContiguous ? fSamplesPerPixel : 1))) {
    return false;
  }
  if (!ColorSpaceOfPhotometric(fPhotometric, fColorSpace)) return false;
  fChannels = static_cast<std::uint16_t>(ColorSpaceChannels(fColorSpace));
  if (fBitsPerSample != 1 && fBitsPerSample != 8 && fBitsPerSample != 16) return false;
  // Tiles are not strips: libtiff would refuse every strip read.
  if (TIFFIsTiled(tif)) return false;

  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &fRowsPerStrip) || fRowsPerStrip == 0) {
    return false;
  }
  const std::uint32_t stripCount = TIFFNumberOfStrips(tif);
  if (stripCount == 0) return false;
  std::uint64_t* offsets = nullptr;
  std::uint64_t* byteCounts = nullptr;
  if (!TIFFGetFieldDefaulted(tif, TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetFieldDefaulted(tif, TIFFTAG_STRIPBYTECOUNTS, &byteCounts) || offsets == nullptr ||
      byteCounts == nullptr) {
    return false;
  }
  if (fSamplesPerPixel == 0) return false;
  fStripsPerPlane = fContiguous ? stripCount : stripCount / fSamplesPerPixel;
  const std::uint64_t neededStrips =
      (std::uint64_t{fHeight} + fRowsPerStrip - 1) / fRowsPerStrip;
  if (fStripsPerPlane != neededStrips) return false;

  // One extra sample that is alpha: associated alpha is delivered as stored, unassociated alpha
  // premultiplies the colour samples as they are delivered.
  std::uint16_t extraCount = 0;
  std::uint16_t* extraKinds = nullptr;
  const bool oneExtra =
      TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) &&
      extraCount == 1 && extraKinds != nullptr;
  fPremultiply = oneExtra && extraKinds[0] == EXTRASAMPLE_UNASSALPHA &&
                 PremultipliesByAlpha(fPhotometric);
  fHasAlpha = oneExtra && (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || fPremultiply);

  if (fPhotometric == PHOTOMETRIC_PALETTE) {
    // The row copy takes one 8-bit index per pixel.
    if (fSamplesPerPixel != 1 || fBitsPerSample != 8) return false;
    fDeliveredBits = 16;
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
      return false;
    }
    fRedMap = red;
    fGreenMap = green;
    fBlueMap = blue;
    fHasAlpha = false;
    fPremultiply = false;
  } else {
    fDeliveredBits = fBitsPerSample;
    // Every delivered sample must exist in the file.
    if (fSamplesPerPixel < fChannels) return false;
    if (fBitsPerSample == 1 && fColorSpace != kGrayscaleSpace) return false;
    if (fPhotometric == PHOTOMETRIC_YCBCR) {
      std::uint16_t horizontal = 0, vertical = 0;
      if (!TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical) ||
          horizontal != 1 || vertical != 1) {
        return false;
      }
    }
    if (fSamplesPerPixel < fChannels + 1) fHasAlpha = false;
  }
  fPremultiply = fPremultiply && fHasAlpha;
  fAlphaAccepted = false;

  // Sizes: the delivered row (with alpha, should it be accepted), the row within a strip and the
  // strip itself must fit the interface and the memory bounds.
  if (!FitsRowBytes(fWidth, fChannels + (fHasAlpha ? 1 : 0), fDeliveredBits)) return false;
  const std::uint64_t samplesInStripRow = fContiguous ? fSamplesPerPixel : 1;
  fStripRowBytes = RowBytes64(fWidth, samplesInStripRow, fBitsPerSample);
  if (fStripRowBytes > 0xFFFFFFFFu) return false;
  fStripBytes = static_cast<std::uint64_t>(TIFFStripSize64(tif));
  const std::uint64_t rowsInStrip = std::min<std::uint64_t>(fRowsPerStrip, fHeight);
  // With separate planes a row takes a strip of every plane delivered, alpha included, and each
  // plane keeps its strip: the buffers of all those planes share the bound.
  const std::uint64_t buffers =
      fContiguous || fPhotometric == PHOTOMETRIC_PALETTE ? 1 : fChannels + (fHasAlpha ? 1 : 0);
  const std::uint64_t maxBufferBytes = MaxStripBufferBytes(streamSize);
  if (fStripBytes == 0 || fStripBytes < rowsInStrip * fStripRowBytes ||
      fStripBytes > maxBufferBytes || fStripBytes * buffers > maxBufferBytes) {
    return false;
  }
  (void)compression;  // every compression libtiff decodes is read; others fail row by row
  return true;
}

void TIFFReader::AcceptAlpha() {
  if (fHasAlpha && !fAlphaAccepted) {
    fAlphaAccepted = true;
    ++fChannels;
  }
}

bool TIFFReader::Resolution(double& x, double& y, std::int32_t& unit) {
  std::uint16_t fileUnit = 0;
  float xResolution = 0, yResolution = 0;
  if (!TIFFGetField(fHandle, TIFFTAG_RESOLUTIONUNIT, &fileUnit) ||
      !TIFFGetField(fHandle, TIFFTAG_XRESOLUTION, &xResolution) ||
      !TIFFGetField(fHandle, TIFFTAG_YRESOLUTION, &yResolution)) {
    return false;
  }
  x = xResolution;
  y = yResolution;
  unit = fileUnit == RESUNIT_INCH ? kPixelsPerInch
         : fileUnit == RESUNIT_CENTIMETER ? kPixelsPerCentimetre
                                          : kNoUnit;
  return true;
}

std::uint32_t TIFFReader::RowBytes() { return RowBytes32(fWidth, fChannels, fDeliveredBits); }

const TIFFReader::StripBuffer* TIFFReader::Strip(std::uint32_t s, std::uint32_t plane) {
  StripBuffer& buffer = fStrips[plane];
  if (buffer.strip == s) return &buffer;
  buffer.strip = -1;
  try {
    if (buffer.bytes.size() != fStripBytes) buffer.bytes.resize(fStripBytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  const std::uint64_t index = std::uint64_t{s} + std::uint64_t{plane} * fStripsPerPlane;
  const tmsize_t decoded = TIFFReadEncodedStrip(fHandle, static_cast<std::uint32_t>(index),
                                                buffer.bytes.data(), static_cast<tmsize_t>(-1));
  if (decoded < 0) return nullptr;
  buffer.strip = s;
  buffer.valid = std::min<std::uint64_t>(static_cast<std::uint64_t>(decoded), fStripBytes);
  return &buffer;
}

bool TIFFReader::ReadRow(void* buffer) {
  const std::uint32_t r = fNextRow++;
  if (r >= fHeight) return false;
  const std::uint32_t s = r / fRowsPerStrip;
  const std::uint64_t offset = std::uint64_t{r % fRowsPerStrip} * fStripRowBytes;
  return CopyRow(static_cast<std::uint8_t*>(buffer), s, offset);
}

bool TIFFReader::CopyBitRow(std::uint8_t* out, std::uint32_t s, std::uint64_t offset) {
  // Sample c of pixel x is bit x * step + c * shift of in[c]: one strip row holding every
  // sample of a pixel side by side, or one row per plane holding that plane's sample alone.
  const std::uint8_t* in[2] = {};
  const std::uint32_t planes = fContiguous ? 1 : fChannels;
  for (std::uint32_t plane = 0; plane < planes; ++plane) {
    const StripBuffer* strip = Strip(s, plane);
    if (strip == nullptr || offset + fStripRowBytes > strip->valid) return false;
    in[plane] = strip->bytes.data() + offset;
  }
  if (fContiguous) in[1] = in[0];
  const std::uint64_t step = fContiguous ? fSamplesPerPixel : 1;
  const std::uint64_t shift = fContiguous ? 1 : 0;

  const std::uint32_t rowBytes = RowBytes();
  if (step == fChannels) {
    // The stored row already is the delivered one.
    std::memcpy(out, in[0], rowBytes);
  } else {
    std::memset(out, 0, rowBytes);
    for (std::uint64_t x = 0; x < fWidth; ++x) {
      for (std::uint32_t c = 0; c < fChannels; ++c) {
        const std::uint64_t from = x * step + c * shift;
        const std::uint64_t to = x * fChannels + c;
        const unsigned bit = (in[c][from >> 3] >> (7 - (from & 7))) & 1u;
        out[to >> 3] = static_cast<std::uint8_t>(out[to >> 3] | bit << (7 - (to & 7)));
      }
    }
  }
  if (fPhotometric == PHOTOMETRIC_MINISWHITE) {
    // Grey bits only: with alpha they are every other bit, starting at the top one.
    const std::uint8_t flip = fChannels == 1 ? 0xFF : 0xAA;
    for (std::uint32_t i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(out[i] ^ flip);
  }
  if (fAlphaAccepted && fPremultiply) {
    // Each grey bit is followed by its alpha bit: grey AND alpha, so transparent pixels are 0.
    for (std::uint32_t i = 0; i < rowBytes; ++i) {
      out[i] = static_cast<std::uint8_t>((out[i] & 0x55) | (out[i] & (out[i] << 1) & 0xAA));
    }
  }
  return true;
}

bool TIFFReader::CopyRow(std::uint8_t* out, std::uint32_t s, std::uint64_t offset) {
  const bool whiteIsZero = fPhotometric == PHOTOMETRIC_MINISWHITE;

  if (fPhotometric == PHOTOMETRIC_PALETTE) {
    const StripBuffer* strip = Strip(s, 0);
    if (strip == nullptr || offset + fWidth > strip->valid) return false;
    const std::uint8_t* index = strip->bytes.data() + offset;
    for (std::uint32_t x = 0; x < fWidth; ++x) {
      const std::uint16_t rgb[3] = {fRedMap[index[x]], fGreenMap[index[x]], fBlueMap[index[x]]};
      std::memcpy(out + 6 * std::size_t{x}, rgb, sizeof rgb);
    }
    return true;
  }

  if (fBitsPerSample == 1) return CopyBitRow(out, s, offset);
  const std::uint32_t rowBytes = RowBytes();

  const std::size_t sampleBytes = fBitsPerSample / 8;
  const std::size_t pixelBytes = fChannels * sampleBytes;
  if (fContiguous) {
    const StripBuffer* strip = Strip(s, 0);
    if (strip == nullptr || offset + fStripRowBytes > strip->valid) return false;
    const std::uint8_t* in = strip->bytes.data() + offset;
    const std::size_t stride = fSamplesPerPixel * sampleBytes;
    if (stride == pixelBytes) {
      std::memcpy(out, in, rowBytes);
    } else {
      for (std::uint32_t x = 0; x < fWidth; ++x) {
        std::memcpy(out + x * pixelBytes, in + x * stride, pixelBytes);
      }
    }
  } else {
    const std::uint64_t planeRowBytes = std::uint64_t{fWidth} * sampleBytes;
    for (std::uint32_t plane = 0; plane < fChannels; ++plane) {
      const StripBuffer* strip = Strip(s, plane);
      if (strip == nullptr || offset + planeRowBytes > strip->valid) return false;
      const std::uint8_t* in = strip->bytes.data() + offset;
      std::uint8_t* dst = out + plane * sampleBytes;
      for (std::uint32_t x = 0; x < fWidth; ++x) {
        std::memcpy(dst + x * pixelBytes, in + x * sampleBytes, sampleBytes);
      }
    }
  }

  if (whiteIsZero) {
    // Only the grey sample is inverted; alpha stays as stored.
    if (sampleBytes == 1) {
      for (std::uint32_t x = 0; x < fWidth; ++x) {
        out[x * pixelBytes] = static_cast<std::uint8_t>(255 - out[x * pixelBytes]);
      }
    } else {
      for (std::uint32_t x = 0; x < fWidth; ++x) {
        std::uint16_t v;
        std::memcpy(&v, out + x * pixelBytes, 2);
        v = static_cast<std::uint16_t>(65535 - v);
        std::memcpy(out + x * pixelBytes, &v, 2);
      }
    }
  }
  if (fAlphaAccepted && fPremultiply) {
    if (sampleBytes == 1) {
      PremultiplyRow<std::uint8_t>(out, fWidth, fChannels);
    } else {
      PremultiplyRow<std::uint16_t>(out, fWidth, fChannels);
    }
  }
  return true;
}

}  // namespace LumRasterFormat
