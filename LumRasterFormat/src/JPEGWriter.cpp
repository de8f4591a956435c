/*
 * Compresses rows with libjpeg and passes the result to the caller's stream in pieces of up to 256
 * KiB. The constructor creates the compressor and attaches a destination manager; the setters then
 * collect settings, and the first WriteRow applies quality and density and starts compression. The
 * row that reaches the height also finishes the file. fState enforces this order, so SetFormat has
 * to succeed before a row is taken. libjpeg errors return by longjmp to the setjmp point of the
 * running method; in SetFormat and WriteRow they set fBroken, after which the setters and WriteRow
 * answer false.
 */
#include "JPEGWriter.h"

#include <jerror.h>

#include <new>

#include "LumRasterFormat/LumRasterFormat.h"
#include "RowMath.h"

namespace LumRasterFormat {

namespace {

constexpr std::size_t kOutputBufferBytes = 0x40000;

// libjpeg's destination manager over an IVirtualIO.
struct VirtualIODestinationManager {
  jpeg_destination_mgr pub;  // first member: libjpeg sees only this
  IVirtualIO* stream;
  JOCTET* buffer;
};

VirtualIODestinationManager& DestinationOf(j_compress_ptr info) {
  return *reinterpret_cast<VirtualIODestinationManager*>(info->dest);
}

// Runs inside jpeg_start_compress. The buffer comes from libjpeg's image pool, which libjpeg
// releases itself when the image is finished or the object destroyed, so nothing here frees it.
void InitDestination(j_compress_ptr info) {
  VirtualIODestinationManager& destination = DestinationOf(info);
  destination.buffer = static_cast<JOCTET*>((*info->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, kOutputBufferBytes));
  destination.pub.next_output_byte = destination.buffer;
  destination.pub.free_in_buffer = kOutputBufferBytes;
}

// Has no result to check: a short write leaves through the error handler and lands at the setjmp
// in WriteRow.
void WriteOrRaise(j_compress_ptr info, std::size_t count) {
  VirtualIODestinationManager& destination = DestinationOf(info);
  if (destination.stream->Write(destination.buffer, count) != count) {
    JPEGError::Raise(reinterpret_cast<j_common_ptr>(info), JERR_FILE_WRITE);
  }
}

boolean EmptyOutputBuffer(j_compress_ptr info) {
  // libjpeg calls this with the buffer full and expects all of it to be written, whatever
  // free_in_buffer says at that moment.
  WriteOrRaise(info, kOutputBufferBytes);
  VirtualIODestinationManager& destination = DestinationOf(info);
  destination.pub.next_output_byte = destination.buffer;
  destination.pub.free_in_buffer = kOutputBufferBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr info) {
  // Writes the partly filled last buffer: with 0x3FF00 bytes still free, 0x100 bytes are held and
  // go out.
  const std::size_t held = kOutputBufferBytes - DestinationOf(info).pub.free_in_buffer;
  if (held > 0) WriteOrRaise(info, held);
}

// JFIF densities are 16-bit fields.
std::uint16_t Density(double value) {
  const double rounded = value + 0.5;
  // The negated test also catches NaN, whose conversion to an integer would be undefined. 72.4
  // gives 72 and 72.5 gives 73.
  if (!(rounded >= 0)) return 0;
  if (rounded >= 65535) return 65535;
  return static_cast<std::uint16_t>(rounded);
}

}  // namespace

JPEGWriter::JPEGWriter(IVirtualIO& stream) {
  fError.Install(*reinterpret_cast<j_common_ptr>(&fInfo));
  // A constructor that throws never runs the destructor, so the libjpeg object is released here
  // first.
  if (setjmp(fError.jump)) {
    jpeg_destroy_compress(&fInfo);
    throw std::bad_alloc();
  }
  fError.armed = true;
  jpeg_create_compress(&fInfo);
  // The permanent pool keeps the manager until jpeg_destroy_compress, unlike the output buffer,
  // which lasts for one image.
  auto* destination = static_cast<VirtualIODestinationManager*>(
      (*fInfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&fInfo), JPOOL_PERMANENT,
                                sizeof(VirtualIODestinationManager)));
  fError.armed = false;
  destination->stream = &stream;
  destination->buffer = nullptr;
  destination->pub.init_destination = InitDestination;
  destination->pub.empty_output_buffer = EmptyOutputBuffer;
  destination->pub.term_destination = TermDestination;
  fInfo.dest = &destination->pub;
  fState = kCreated;
}

JPEGWriter::~JPEGWriter() {
  if (fState != kNotSetUp) jpeg_destroy_compress(&fInfo);
}

std::uint32_t JPEGWriter::RowBytes() { return RowBytes32(fWidth, fChannels, fBitsPerChannel); }

bool JPEGWriter::SetFormat(ColorSpace space, std::uint32_t width, std::uint32_t height,
                           std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) {
  if (!Configurable() || bitsPerChannel != 8 || alpha || width == 0 || height == 0 ||
      width >= 65536 || height >= 65536 || channels != ColorSpaceChannels(space)) {
    return false;
  }
  J_COLOR_SPACE input = JCS_UNKNOWN;
  switch (space) {
    case kGrayscaleSpace: input = JCS_GRAYSCALE; break;
    case kRGBSpace: input = JCS_RGB; break;
    case kYCrCbSpace: input = JCS_YCbCr; break;
    default: return false;
  }
  if (setjmp(fError.jump)) {
    fBroken = true;
    return false;
  }
  fError.armed = true;
  fInfo.image_width = width;
  fInfo.image_height = height;
  fInfo.input_components = static_cast<int>(channels);
  fInfo.in_color_space = input;
  // Needs the component count and input colour space set above. It also resets quality and
  // density, which is why those are kept in fields and applied only at the first row; the setters
  // may thus come in either order.
  jpeg_set_defaults(&fInfo);
  fInfo.dct_method = JDCT_FLOAT;
  fError.armed = false;
  fWidth = width;
  fHeight = height;
  fColorSpace = space;
  fBitsPerChannel = bitsPerChannel;
  fChannels = channels;
  fState = kFormatSet;
  return true;
}

bool JPEGWriter::SetResolution(double x, double y, std::int32_t unit) {
  if (!Configurable() || unit < 0 || unit > 2) return false;
  fXDensity = Density(x);
  fYDensity = Density(y);
  fDensityUnit = static_cast<std::uint8_t>(unit);
  fDensitySet = true;
  return true;
}

bool JPEGWriter::SetQuality(std::uint32_t quality) {
  if (!Configurable() || quality > 100) return false;
  fQuality = quality;
  fQualitySet = true;
  return true;
}

bool JPEGWriter::WriteRow(const void* row) {
  if (fBroken || (fState != kFormatSet && fState != kWriting)) return false;
  if (setjmp(fError.jump)) {
    fBroken = true;
    return false;
  }
  fError.armed = true;
  if (fState == kFormatSet) {
    // TRUE limits the quantisation table entries to 255, as baseline JPEG demands.
    if (fQualitySet) jpeg_set_quality(&fInfo, static_cast<int>(fQuality), TRUE);
    if (fDensitySet) {
      fInfo.density_unit = fDensityUnit;
      fInfo.X_density = fXDensity;
      fInfo.Y_density = fYDensity;
    }
    jpeg_start_compress(&fInfo, TRUE);
    fState = kWriting;
    fRowsWritten = 0;
  }
  // libjpeg only reads the row; its interface lacks the const.
  JSAMPROW samples = static_cast<JSAMPROW>(const_cast<void*>(row));
  if (jpeg_write_scanlines(&fInfo, &samples, 1) != 1) {
    fError.armed = false;
    return false;
  }
  // Finishing happens while the error jump is still armed, so a failure to write the end of the
  // file makes the last row answer false.
  if (++fRowsWritten >= fHeight) {
    jpeg_finish_compress(&fInfo);
    fState = kFinished;
  }
  fError.armed = false;
  return true;
}

}  // namespace LumRasterFormat
