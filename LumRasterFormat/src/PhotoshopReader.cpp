/*
 * Reads the merged image of a Photoshop document row by row. ReadStructure walks the sections in
 * file order, checks the header and lengths, and records where the pixel data, or each packed row,
 * begins. The file stores whole channels one after another, so ReadRow gathers one row from each
 * delivered channel through that channel's own ChannelReader, corrects the samples in fPlanes and
 * interleaves them into the caller's buffer. AcceptAlpha adds a channel to the row and so changes
 * RowBytes; call it before sizing the buffer.
 */
#include "PhotoshopReader.h"

#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "LumRasterFormat/ImageClaim.h"
#include "LumRasterFormat/LumRasterFormat.h"
#include "PackBits.h"
#include "RowMath.h"

namespace LumRasterFormat {

namespace {

constexpr std::uint64_t kWindowBytes = 0x100000;
constexpr std::uint16_t kResolutionInfo = 0x03ED;
// The best PackBits can do is 128 bytes from 2.
constexpr std::uint64_t kPackBitsMaxRatio = 64;

bool ReadAt(IVirtualIO& stream, std::uint64_t offset, void* out, std::uint64_t n) {
  return stream.Seek(offset, 0) == offset && stream.Read(out, n) == n;
}

// Flipping all bits equals the maximum minus the value: 255 becomes 0 and 55 becomes 200. The
// samples go through memcpy because the planes are plain bytes.
template <class Sample>
void InvertPlanes(std::uint8_t* planes, std::size_t samples) {
  for (std::size_t i = 0; i < samples; ++i) {
    Sample v;
    std::memcpy(&v, planes + i * sizeof(Sample), sizeof(Sample));
    v = static_cast<Sample>(~v);
    std::memcpy(planes + i * sizeof(Sample), &v, sizeof(Sample));
  }
}

// Colour samples times alpha, rounded: (v * a + max / 2) / max.
template <class Sample>
void Premultiply(std::uint8_t* planes, std::size_t colourPlanes, std::size_t width,
                 std::size_t planeBytes) {
  constexpr std::uint32_t kMax = sizeof(Sample) == 1 ? 255 : 65535;
  const std::uint8_t* alpha = planes + colourPlanes * planeBytes;
  for (std::size_t c = 0; c < colourPlanes; ++c) {
    std::uint8_t* plane = planes + c * planeBytes;
    for (std::size_t x = 0; x < width; ++x) {
      Sample v, a;
      std::memcpy(&v, plane + x * sizeof(Sample), sizeof(Sample));
      std::memcpy(&a, alpha + x * sizeof(Sample), sizeof(Sample));
      // 8-bit example: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The largest 16-bit case,
      // 65535 * 65535 + 32767, still fits in 32 bits.
      v = static_cast<Sample>((std::uint32_t{v} * a + kMax / 2) / kMax);
      std::memcpy(plane + x * sizeof(Sample), &v, sizeof(Sample));
    }
  }
}

// Sample x of plane p lands at sample x * planeCount + p: with three planes, sample 2 of plane 1
// becomes output sample 7.
void Interleave(const std::uint8_t* planes, std::size_t planeCount, std::size_t width,
                std::size_t sampleBytes, std::size_t planeBytes, std::uint8_t* out) {
  for (std::size_t p = 0; p < planeCount; ++p) {
    const std::uint8_t* plane = planes + p * planeBytes;
    std::uint8_t* dst = out + p * sampleBytes;
    const std::size_t step = planeCount * sampleBytes;
    if (sampleBytes == 1) {
      for (std::size_t x = 0; x < width; ++x) dst[x * step] = plane[x];
    } else {
      for (std::size_t x = 0; x < width; ++x) std::memcpy(dst + x * step, plane + 2 * x, 2);
    }
  }
}

}  // namespace

// Copies n bytes from the window, refilling it as often as the request runs past its end. Once the
// offset lies inside the stream, the window holds at least one byte there, so each pass makes
// progress; a request for 0 bytes succeeds without touching the stream.
bool PhotoshopReader::ChannelReader::Read(std::uint64_t offset, std::uint8_t* out,
                                          std::uint64_t n) {
  while (n > 0) {
    if (offset >= fStreamSize) return false;
    if (offset < fFirst || offset >= fEnd) {
      const std::uint64_t end = std::min(fStreamSize, offset + kWindowBytes);
      // Allocated at first use, so channels that are never delivered cost no window memory.
      if (fWindow.empty()) fWindow.resize(std::min(fStreamSize, kWindowBytes));
      // The window counts as empty until the read succeeds; otherwise a failed read could leave
      // old offsets describing overwritten bytes.
      fFirst = fEnd = 0;
      if (!ReadAt(*fStream, offset, fWindow.data(), end - offset)) return false;
      fFirst = offset;
      fEnd = end;
    }
    const std::uint64_t take = std::min(n, fEnd - offset);
    std::memcpy(out, fWindow.data() + (offset - fFirst), take);
    out += take;
    offset += take;
    n -= take;
  }
  return true;
}

std::unique_ptr<PhotoshopReader> PhotoshopReader::Open(IVirtualIO& stream) {
  std::unique_ptr<PhotoshopReader> reader(new PhotoshopReader(stream));
  if (!reader->ReadStructure()) return nullptr;
  return reader;
}

// Fills in all fields that the row methods rely on. A false result makes Open discard the reader,
// so fields left half set on failure are never seen.
bool PhotoshopReader::ReadStructure() {
  fStreamSize = fStream.Size();
  std::uint8_t header[26];
  if (!ReadAt(fStream, 0, header, sizeof header)) return false;
  if (std::memcmp(header, "8BPS", 4) != 0) return false;
  const std::uint16_t version = LoadBE16(header + 4);
  if (version != 1 && version != 2) return false;
  // Version 2 widens the layer section's length from 4 to 8 bytes and the row table's entries from
  // 2 to 4.
  fLargeDocument = version == 2;
  fFileChannels = LoadBE16(header + 12);
  fHeight = LoadBE32(header + 14);
  fWidth = LoadBE32(header + 18);
  fDepth = LoadBE16(header + 22);
  fColorMode = LoadBE16(header + 24);

  const bool deep = fDepth == 8 || fDepth == 16;
  switch (fColorMode) {
    case 0: if (fDepth != 1) return false; fColorSpace = kGrayscaleSpace; break;
    case 1: if (!deep) return false; fColorSpace = kGrayscaleSpace; break;
    case 3: if (!deep) return false; fColorSpace = kRGBSpace; break;
    case 4: if (!deep) return false; fColorSpace = kCMYKSpace; break;
    case 9: if (!deep) return false; fColorSpace = kCIELABSpace; break;
    default: return false;
  }
  const std::uint32_t colourChannels = ColorSpaceChannels(fColorSpace);
  if (fFileChannels < colourChannels) return false;
  // A bitmap image delivers its one bit plane only, so it has no alpha to offer.
  fHasAlpha = fFileChannels > colourChannels && fColorMode != 0;
  fChannels = static_cast<std::uint16_t>(colourChannels);
  fAlphaAccepted = false;
  // Tested with the alpha channel included, so that a later AcceptAlpha cannot push RowBytes past
  // 32 bits.
  if (!FitsRowBytes(fWidth, colourChannels + (fHasAlpha ? 1 : 0), fDepth)) return false;
  fPlaneRowBytes = RowBytes32(fWidth, 1, fDepth);

  std::uint8_t field[8];
  if (!ReadAt(fStream, 26, field, 4)) return false;
  // The colour mode section is skipped: 26 header bytes and its 4-byte length field put its data
  // at 30, and the resources' length follows that data.
  const std::uint64_t resourcesLengthAt = 30 + std::uint64_t{LoadBE32(field)};
  if (!ReadAt(fStream, resourcesLengthAt, field, 4)) return false;
  const std::uint64_t resourcesBegin = resourcesLengthAt + 4;
  const std::uint64_t resourcesEnd = resourcesBegin + LoadBE32(field);
  if (!ReadResources(resourcesBegin, resourcesEnd)) return false;

  const std::uint64_t lengthBytes = fLargeDocument ? 8 : 4;
  if (!ReadAt(fStream, resourcesEnd, field, lengthBytes)) return false;
  const std::uint64_t layersLength = fLargeDocument ? LoadBE64(field) : LoadBE32(field);
  // This length can be any 64-bit value in a version 2 file; bounding it by the stream size keeps
  // the next sum from wrapping.
  if (layersLength > fStreamSize) return false;
  const std::uint64_t compressionAt = resourcesEnd + lengthBytes + layersLength;
  if (!ReadAt(fStream, compressionAt, field, 2)) return false;
  const std::uint16_t compression = LoadBE16(field);
  if (compression > 1) return false;
  fCompressed = compression == 1;
  fDataStart = compressionAt + 2;
  {
    // The colour planes' rows at the least: as they are, or packed with a row table before them.
    const std::uint64_t planeRows = SaturatingProduct(colourChannels, fHeight);
    const std::uint64_t rowTable = SaturatingProduct(SaturatingProduct(fFileChannels, fHeight), fLargeDocument ? 4 : 2);
    const std::uint64_t rows = fCompressed
                                   ? SaturatingProduct(planeRows, LeastStoredBytes(fPlaneRowBytes, kPackBitsMaxRatio))
                                   : SaturatingProduct(planeRows, fPlaneRowBytes);
    const std::uint64_t pixelBytes = fCompressed ? SaturatingSum(rowTable, rows) : rows;
    if (!ImageClaimHolds(fStream, fWidth, fHeight, SaturatingSum(fDataStart, pixelBytes))) return false;
  }

  if (fCompressed) {
    // The row table: one byte count per row of every channel, channel after channel.
    const std::uint64_t rows = std::uint64_t{fFileChannels} * fHeight;
    const std::uint64_t entryBytes = fLargeDocument ? 4 : 2;
    // Checked before the table is allocated, so its memory never exceeds the bytes the stream has
    // left. The product cannot wrap: 16-bit channels times 32-bit height times 4 stays below 2^50.
    if (fDataStart > fStreamSize || rows * entryBytes > fStreamSize - fDataStart) return false;
    std::vector<std::uint8_t> table(rows * entryBytes);
    // An empty table (no rows) is not read: its buffer may be null.
    if (!table.empty() && fStream.Read(table.data(), table.size()) != table.size()) return false;
    fRowOffsets.resize(rows);
    fRowSizes.resize(rows);
    // Packed rows lie back to back after the table, so each offset is the sum of the counts before
    // it. If the table ends at 1000 and the counts are 10 and 12, the rows start at 1000 and 1010.
    std::uint64_t offset = fDataStart + table.size();
    for (std::uint64_t i = 0; i < rows; ++i) {
      const std::uint8_t* entry = table.data() + i * entryBytes;
      fRowSizes[i] = fLargeDocument ? LoadBE32(entry) : LoadBE16(entry);
      fRowOffsets[i] = offset;
      offset += fRowSizes[i];
    }
    if (fPlaneRowBytes > kPackBitsMaxRatio * fStreamSize) return false;
  } else if (fPlaneRowBytes > fStreamSize) {
    return false;  // not one row of one channel fits in the file
  }
  // One reader per channel, because a row's planes lie far apart in the file: a shared window
  // would be refilled at nearly every change of channel, while separate ones each move forward
  // through their own plane.
  fChannelReaders.assign(fFileChannels, ChannelReader(fStream, fStreamSize));
  return true;
}

bool PhotoshopReader::ReadResources(std::uint64_t begin, std::uint64_t end) {
  // Each block lies strictly after the one before, so the walk ends.
  for (std::uint64_t block = begin; block < end;) {
    std::uint8_t head[7];
    if (!ReadAt(fStream, block, head, sizeof head)) return false;
    if (std::memcmp(head, "8BIM", 4) != 0) return false;
    const std::uint16_t id = LoadBE16(head + 4);
    // The name is a length byte plus its characters, padded to an even total: length 0 takes 2
    // bytes, 3 takes 4 and 4 takes 6. The 6 added below covers the signature and the id.
    const std::uint64_t nameBytes = (std::uint64_t{head[6]} + 2) & ~std::uint64_t{1};
    const std::uint64_t sizeAt = block + 6 + nameBytes;
    std::uint8_t field[4];
    if (!ReadAt(fStream, sizeAt, field, 4)) return false;
    const std::uint64_t size = LoadBE32(field);
    if (id == kResolutionInfo) {
      fResolutionPresent = true;
      std::uint8_t info[16];
      // The payload directly follows the size field just read, so no seek is needed. A resolution
      // block of another size refuses the whole file.
      if (size != 16 || fStream.Read(info, 16) != 16) return false;
      // 16.16 fixed point: 0x00480000 gives 72.0.
      fXResolution = LoadBE32(info) / 65536.0;
      fYResolution = LoadBE32(info + 8) / 65536.0;
      // The horizontal unit decides for both axes. Dividing by 2.54 turns pixels per inch into
      // pixels per centimetre: 254 becomes 100.
      if (LoadBE16(info + 4) == 2) {
        fXResolution /= 2.54;
        fYResolution /= 2.54;
        fResolutionUnit = kPixelsPerCentimetre;
      } else {
        fResolutionUnit = kPixelsPerInch;
      }
    }
    // Payloads are padded to an even length, so a size of 5 moves on by 6.
    block = sizeAt + 4 + ((size + 1) & ~std::uint64_t{1});
  }
  return true;
}

// Repeated calls add the channel only once. The alpha is the file channel right after the colour
// ones; further channels are never delivered.
void PhotoshopReader::AcceptAlpha() {
  if (fHasAlpha && !fAlphaAccepted) {
    fAlphaAccepted = true;
    ++fChannels;
  }
}

bool PhotoshopReader::Resolution(double& x, double& y, std::int32_t& unit) {
  if (!fResolutionPresent) return false;
  x = fXResolution;
  y = fYResolution;
  unit = fResolutionUnit;
  return true;
}

std::uint32_t PhotoshopReader::RowBytes() { return RowBytes32(fWidth, fChannels, fDepth); }

bool PhotoshopReader::ReadPlaneRow(std::uint32_t channel, std::uint32_t row, std::uint8_t* out) {
  // Channels are stored whole, one after another: at height 100, row 5 of channel 2 is row 205 of
  // the data. The row table uses the same numbering.
  const std::uint64_t index = std::uint64_t{channel} * fHeight + row;
  ChannelReader& reader = fChannelReaders[channel];
  if (!fCompressed) {
    if (!reader.Read(fDataStart + index * fPlaneRowBytes, out, fPlaneRowBytes)) return false;
  } else {
    const std::uint32_t size = fRowSizes[index];
    // A count larger than the file cannot be genuine and is refused before the buffer grows to
    // hold it.
    if (size > fStreamSize) return false;
    if (fCompressedRow.size() < size) fCompressedRow.resize(size);
    if (!reader.Read(fRowOffsets[index], fCompressedRow.data(), size) ||
        !UnpackBits(fCompressedRow.data(), size, out, fPlaneRowBytes)) {
      return false;
    }
  }
  // Swapped here so that inversion and premultiplying work on native 16-bit values.
  if (fDepth == 16) SwapBigEndian16(out, fPlaneRowBytes / 2);
  return true;
}

bool PhotoshopReader::ReadRow(void* buffer) {
  // The counter moves on even when the row fails, so the next call asks for the following row.
  const std::uint32_t r = fNextRow++;
  if (r >= fHeight) return false;
  // Row buffers and channel windows are allocated while reading; running out of memory becomes a
  // failed row instead of an exception for the caller.
  try {
    return ReadRowOrFail(static_cast<std::uint8_t*>(buffer), r);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool PhotoshopReader::ReadRowOrFail(std::uint8_t* out, std::uint32_t r) {
  if (fColorMode == 0) {
    if (!ReadPlaneRow(0, r, out)) return false;
    // Whole bytes are flipped, including any padding bits at the end of the row.
    for (std::uint32_t i = 0; i < fPlaneRowBytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
    return true;
  }
  const std::size_t planeBytes = fPlaneRowBytes;
  fPlanes.resize(fChannels * planeBytes);
  for (std::uint32_t c = 0; c < fChannels; ++c) {
    if (!ReadPlaneRow(c, r, fPlanes.data() + c * planeBytes)) return false;
  }
  const bool wide = fDepth == 16;
  const std::size_t sampleBytes = wide ? 2 : 1;
  // Photoshop stores ink amounts as 255 for none; delivered CMYK has 0 for none.
  if (fColorMode == 4) {
    // Covers just the four ink planes at the front of fPlanes, leaving an accepted alpha plane as
    // stored. It must precede premultiplying, which scales towards 0 and therefore needs 0 to mean
    // no ink.
    const std::size_t samples = 4 * std::size_t{fWidth};
    wide ? InvertPlanes<std::uint16_t>(fPlanes.data(), samples)
         : InvertPlanes<std::uint8_t>(fPlanes.data(), samples);
  }
  if (fAlphaAccepted) {
    // The accepted alpha is the last plane. It scales the others and is itself delivered unchanged
    // by Interleave.
    const std::size_t colourPlanes = fChannels - 1u;
    wide ? Premultiply<std::uint16_t>(fPlanes.data(), colourPlanes, fWidth, planeBytes)
         : Premultiply<std::uint8_t>(fPlanes.data(), colourPlanes, fWidth, planeBytes);
  }
  Interleave(fPlanes.data(), fChannels, fWidth, sampleBytes, planeBytes, out);
  return true;
}

}  // namespace LumRasterFormat
