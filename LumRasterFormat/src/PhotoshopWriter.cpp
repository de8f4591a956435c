/*
 * Turns interleaved rows into the separate channel planes of the file, without holding the image
 * in memory. SetFormat has to succeed first; the first WriteRow then emits everything ahead of the
 * pixel data and works out where each channel's plane starts. Each row is converted, split into
 * one row per plane and queued in that channel's writer, which seeks to its own offsets whenever
 * its buffer is full. The final row drains all the writers, so the output is complete only after
 * exactly as many rows as the height given. Failures are reported as false.
 */
#include "PhotoshopWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ByteOrder.h"
#include "LumRasterFormat/LumRasterFormat.h"
#include "RowMath.h"

namespace LumRasterFormat {

namespace {

constexpr std::uint64_t kZeroFillPiece = 65536;
constexpr std::uint64_t kRunBytes = 0x100000;

// 16.16 fixed point of a resolution, clamped into the 32-bit field.
std::uint32_t Fixed16(double value) {
  // 72 pixels per inch becomes 4718592, or 0x00480000. The negated comparison also sends NaN to 0,
  // which a plain test for <= 0 would let through to the cast.
  const double scaled = std::trunc(value * 65536.0);
  if (!(scaled > 0)) return 0;
  if (scaled >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(scaled);
}

}  // namespace

std::uint32_t PhotoshopWriter::RowBytes() { return RowBytes32(fWidth, fChannels, fDepth); }

bool PhotoshopWriter::SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                                std::uint32_t bitsPerChannel, std::uint32_t channels,
                                bool alpha) {
  // The buffers and header fields derive from these values, so a second format is refused. A
  // rejected call changes nothing and may be repeated with other arguments.
  if (fState != kCreated) return false;
  const bool bitsOk = bitsPerChannel == 8 || bitsPerChannel == 16 ||
                      (bitsPerChannel == 1 && space == kGrayscaleSpace && !alpha);
  if (!bitsOk || channels != ColorSpaceChannels(space) + (alpha ? 1 : 0)) return false;
  std::uint32_t mode = 0;
  switch (space) {
    case kGrayscaleSpace: mode = bitsPerChannel == 1 ? 0 : 1; break;
    case kRGBSpace: mode = 3; break;
    case kCMYKSpace: mode = 4; break;
    case kCIELABSpace: mode = 9; break;
    default: return false;
  }
  // An empty image has no rows to buffer, and rows must fit the 32-bit row size.
  if (width == 0 || height == 0 || !FitsRowBytes(width, channels, bitsPerChannel)) return false;
  fWidth = width;
  fHeight = height;
  fColorMode = mode;
  fDepth = static_cast<std::uint16_t>(bitsPerChannel);
  fChannels = static_cast<std::uint16_t>(channels);
  fAlpha = alpha;
  // Size of one row of a single channel, rounded up to whole bytes: 10 pixels at 1 bit take 2.
  fPlaneRowBytes = RowBytes32(width, 1, bitsPerChannel);
  fState = kFormatSet;
  return true;
}

// Allowed before or after SetFormat, but not once the headers are out, as the resolution is stored
// there. 100 per centimetre is kept as 254 per inch, and the unit is remembered only for display.
bool PhotoshopWriter::SetResolution(double x, double y, std::int32_t unit) {
  if (fState != kCreated && fState != kFormatSet) return false;
  if (unit == kPixelsPerInch) {
    fXResolution = x;
    fYResolution = y;
  } else if (unit == kPixelsPerCentimetre) {
    fXResolution = x * 2.54;
    fYResolution = y * 2.54;
  } else {
    return false;
  }
  fResolutionUnit = static_cast<std::uint32_t>(unit);
  fResolutionSet = true;
  return true;
}

bool PhotoshopWriter::WriteAll(const void* bytes, std::uint64_t count) {
  return fStream.Write(bytes, count) == count;
}

// Planes are written far apart, so a target may lie beyond the current end. From an end of 100000
// to an offset of 250000 it appends 65536, 65536 and 18928 zeros, which leaves the position
// exactly at the offset.
bool PhotoshopWriter::SeekOrExtend(std::uint64_t offset) {
  std::uint64_t end = fStream.Seek(0, 2);
  if (offset <= end) return fStream.Seek(offset, 0) == offset;
  static const std::uint8_t kZeros[kZeroFillPiece] = {};
  while (end < offset) {
    const std::uint64_t piece = std::min(kZeroFillPiece, offset - end);
    if (!WriteAll(kZeros, piece)) return false;
    end += piece;
  }
  return true;
}

bool PhotoshopWriter::WriteHeaders() {
  if (!SeekOrExtend(0)) return false;
  std::uint8_t head[26 + 4 + 4 + 28 + 52];
  std::uint8_t* p = StoreBytes(head, "8BPS", 4);
  p = StoreBE16(p, 2);
  p = StoreBytes(p, "\0\0\0\0\0\0", 6);
  p = StoreBE16(p, fChannels);
  p = StoreBE32(p, fHeight);
  p = StoreBE32(p, fWidth);
  p = StoreBE16(p, fDepth);
  p = StoreBE16(p, static_cast<std::uint16_t>(fColorMode));
  p = StoreBE32(p, 0);  // colour mode data
  // Must equal the bytes stored below: 12 of block header plus 16 for the resolution; for alpha 12
  // + 13 + 1 of padding and 12 + 14.
  p = StoreBE32(p, (fResolutionSet ? 28 : 0) + (fAlpha ? 52 : 0));
  if (fResolutionSet) {
    const auto unit = static_cast<std::uint16_t>(fResolutionUnit);
    p = StoreBytes(p, "8BIM", 4);
    p = StoreBE16(p, 0x03ED);
    p = StoreBE16(p, 0);
    p = StoreBE32(p, 16);
    p = StoreBE32(p, Fixed16(fXResolution));
    p = StoreBE16(p, unit);
    p = StoreBE16(p, unit);
    p = StoreBE32(p, Fixed16(fYResolution));
    p = StoreBE16(p, unit);
    p = StoreBE16(p, unit);
  }
  if (fAlpha) {
    p = StoreBytes(p, "8BIM", 4);
    p = StoreBE16(p, 0x03EE);
    p = StoreBE16(p, 0);
    // Counts the length byte and the 12 characters, but not the padding zero after them.
    p = StoreBE32(p, 13);
    *p++ = 12;
    p = StoreBytes(p, "Transparency", 12);
    *p++ = 0;
    p = StoreBytes(p, "8BIM", 4);
    p = StoreBE16(p, 0x03EF);
    p = StoreBE16(p, 0);
    p = StoreBE32(p, 14);
    p = StoreBE16(p, 0);  // colour space of the overlay colour
    p = StoreBE16(p, 65535);
    p = StoreBE16(p, 0);
    p = StoreBE16(p, 0);
    p = StoreBE16(p, 0);
    p = StoreBE16(p, 100);  // opacity
    *p++ = 1;               // kind
    *p++ = 0;
  }
  if (!WriteAll(head, static_cast<std::uint64_t>(p - head))) return false;

  // Zero marks a channel without a layer copy, which is what Flush tests for.
  fLayerDataPositions.fill(0);
  const std::uint64_t planeBytes = std::uint64_t{fHeight} * fPlaneRowBytes;
  // Four channels is RGB or Lab with alpha, two is grey with alpha. CMYK with alpha has five and
  // gets no layer.
  const bool layer = fAlpha && (fChannels == 4 || fChannels == 2);
  if (!layer) {
    const std::uint8_t zeros[8] = {};
    if (!WriteAll(zeros, 8)) return false;
  } else {
    const std::uint64_t n = fChannels;
    const std::uint64_t blockBytes = planeBytes + 2;  // D: compression field and raw rows
    // The record's extra data: no layer mask, no blending ranges and an empty name (a Pascal
    // string padded to four bytes).
    constexpr std::uint64_t kExtraBytes = 12;
    std::uint8_t section[8 + 84 + kExtraBytes];
    // The outer length exceeds the inner one by 12: the inner length field itself (8) and the
    // global mask length (4). With n = 4 they are 100 and 88 bytes plus four blocks.
    std::uint8_t* q = StoreBE64(section, n * blockBytes + 10 * n + 48 + kExtraBytes);
    q = StoreBE64(q, n * blockBytes + 10 * n + 36 + kExtraBytes);
    q = StoreBE16(q, 1);
    q = StoreBE32(q, 0);
    q = StoreBE32(q, 0);
    q = StoreBE32(q, fHeight);
    q = StoreBE32(q, fWidth);
    q = StoreBE16(q, static_cast<std::uint16_t>(n));
    q = StoreBE16(q, 0xFFFF);  // -1: transparency
    q = StoreBE64(q, blockBytes);
    // Ids 0 to n - 2 are the colour channels. The data blocks must follow in this same order,
    // alpha first, although alpha comes last in the rows and the merged planes.
    for (std::uint16_t c = 0; c + 1u < n; ++c) {
      q = StoreBE16(q, c);
      q = StoreBE64(q, blockBytes);
    }
    q = StoreBytes(q, "8BIMnorm", 8);
    const std::uint8_t opacityClippingFlagsFiller[4] = {255, 0, 0, 0};
    q = StoreBytes(q, opacityClippingFlagsFiller, 4);
    q = StoreBE32(q, kExtraBytes);
    q = StoreBE32(q, 0);  // layer mask data
    q = StoreBE32(q, 0);  // blending ranges
    q = StoreBE32(q, 0);  // name: length 0 and three bytes of padding
    if (!WriteAll(section, static_cast<std::uint64_t>(q - section))) return false;

    const std::uint64_t c = fStream.Seek(0, 1);
    const std::uint8_t noCompression[2] = {0, 0};
    // Reserves the blocks by writing just their compression fields; the gaps are filled with zeros
    // until Flush overwrites them with rows.
    for (std::uint64_t k = 0; k < n; ++k) {
      if (!SeekOrExtend(c + k * blockBytes) || !WriteAll(noCompression, 2)) return false;
    }
    fLayerDataPositions[n - 1] = c + 2;  // the alpha block comes first
    // With n = 4, alpha (channel 3) starts at c + 2 and channel 0 one block later.
    for (std::uint64_t i = 0; i + 1 < n; ++i) fLayerDataPositions[i] = c + (i + 1) * blockBytes + 2;
    const std::uint8_t noGlobalMask[4] = {};
    if (!SeekOrExtend(c + n * blockBytes) || !WriteAll(noGlobalMask, 4)) return false;
  }
  const std::uint8_t noCompression[2] = {0, 0};
  if (!WriteAll(noCompression, 2)) return false;
  fDataStart = fStream.Seek(0, 1);

  fChannelWriters.assign(fChannels, ChannelWriter{});
  for (std::uint32_t j = 0; j < fChannels; ++j) {
    ChannelWriter& writer = fChannelWriters[j];
    writer.mergedOffset = fDataStart + j * planeBytes;
    writer.layerOffset = fLayerDataPositions[j];
    // The extra row keeps the capacity at one or more when a single row exceeds 1 MiB. Rows of
    // 1000 bytes give 1048 + 1.
    writer.capacityRows = static_cast<std::uint32_t>(kRunBytes / fPlaneRowBytes + 1);
    writer.rows.assign(std::size_t{writer.capacityRows} * fPlaneRowBytes, 0);
  }
  fPlanes.assign(std::size_t{fChannels} * fPlaneRowBytes, 0);
  return true;
}

// Writes the held rows as one run to the merged plane and, if there is one, to the layer copy,
// advancing each offset so that the next run continues there.
bool PhotoshopWriter::Flush(ChannelWriter& writer) {
  if (writer.heldRows == 0) return true;
  const std::uint64_t bytes = std::uint64_t{writer.heldRows} * fPlaneRowBytes;
  if (!SeekOrExtend(writer.mergedOffset) || !WriteAll(writer.rows.data(), bytes)) return false;
  writer.mergedOffset += bytes;
  if (writer.layerOffset != 0) {
    if (!SeekOrExtend(writer.layerOffset) || !WriteAll(writer.rows.data(), bytes)) return false;
    writer.layerOffset += bytes;
  }
  writer.heldRows = 0;
  return true;
}

bool PhotoshopWriter::AddPlaneRow(ChannelWriter& writer, const std::uint8_t* planeRow) {
  // A full buffer is written only when another row arrives, so the last rows stay held until
  // WriteRow drains them.
  if (writer.heldRows == writer.capacityRows && !Flush(writer)) return false;
  std::memcpy(writer.rows.data() + std::size_t{writer.heldRows} * fPlaneRowBytes, planeRow,
              fPlaneRowBytes);
  ++writer.heldRows;
  return true;
}

template <class Sample>
bool PhotoshopWriter::EncodeRow(const std::uint8_t* row) {
  constexpr std::uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const std::size_t planeBytes = fPlaneRowBytes;
  const std::size_t colourPlanes = fAlpha ? fChannels - 1u : fChannels;
  for (std::size_t x = 0; x < fWidth; ++x) {
    Sample pixel[5] = {};
    std::memcpy(pixel, row + x * fChannels * sizeof(Sample), fChannels * sizeof(Sample));
    if (fAlpha) {
      // Back to straight colour; samples above their alpha (not validly premultiplied) clamp.
      const std::uint32_t a = pixel[colourPlanes];
      // At 8 bits, colour 64 under alpha 128 gives 64 * 255 / 128 = 127, while 200 would give 398
      // and clamps to 255. At 16 bits the largest product, 65535 * 65535, still fits 32 bits. Zero
      // alpha is handled apart to avoid dividing by it.
      for (std::size_t c = 0; c < colourPlanes; ++c) {
        pixel[c] = a == 0 ? static_cast<Sample>(kMax)
                          : static_cast<Sample>(std::min(kMax, std::uint32_t{pixel[c]} * kMax / a));
      }
    }
    // Ink is stored inverted, 0 meaning full ink. This has to follow the division by alpha, which
    // works on the uninverted values; alpha itself, at index 4, is left alone.
    if (fColorMode == 4) {
      for (std::size_t c = 0; c < 4; ++c) pixel[c] = static_cast<Sample>(kMax - pixel[c]);
    }
    for (std::size_t c = 0; c < fChannels; ++c) {
      std::memcpy(fPlanes.data() + c * planeBytes + x * sizeof(Sample), &pixel[c], sizeof(Sample));
    }
  }
  for (std::size_t c = 0; c < fChannels; ++c) {
    std::uint8_t* plane = fPlanes.data() + c * planeBytes;
    // Swapped only here, as the arithmetic above needs samples in native order.
    if (sizeof(Sample) == 2) SwapBigEndian16(plane, fWidth);
    if (!AddPlaneRow(fChannelWriters[c], plane)) return false;
  }
  return true;
}

bool PhotoshopWriter::WriteRow(const void* row) {
  try {
    if (fState == kFormatSet) {
      if (!WriteHeaders()) return false;
      // Set only after the headers succeed, so a failed attempt is started again from offset 0 by
      // the next call.
      fState = kWriting;
      fNextRow = 0;
    }
    if (fState != kWriting || fNextRow >= fHeight) return false;
    const std::uint32_t r = fNextRow++;
    const auto* bytes = static_cast<const std::uint8_t*>(row);
    bool ok = true;
    if (fColorMode == 0) {
      // Rows arrive with white = 1 but a bitmap stores black as 1: 0xB0 becomes 0x4F. The unused
      // bits at the end of the row are flipped too.
      for (std::uint32_t i = 0; i < fPlaneRowBytes; ++i) {
        fPlanes[i] = static_cast<std::uint8_t>(~bytes[i]);
      }
      ok = AddPlaneRow(fChannelWriters[0], fPlanes.data());
    } else {
      ok = fDepth == 16 ? EncodeRow<std::uint16_t>(bytes) : EncodeRow<std::uint8_t>(bytes);
    }
    if (!ok) return false;
    if (r >= fHeight - 1) {
      for (ChannelWriter& writer : fChannelWriters) {
        if (!Flush(writer)) return false;
      }
    }
    return true;
  } catch (const std::bad_alloc&) {
    // The plane and run buffers grow with the row size, so running out of memory is reported like
    // a failed write.
    return false;
  }
}

}  // namespace LumRasterFormat
