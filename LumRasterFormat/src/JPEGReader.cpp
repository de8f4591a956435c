#include "JPEGReader.h"

#include <jerror.h>

#include <algorithm>

#include "LumRasterFormat/ImageClaim.h"

namespace LumRasterFormat {

namespace {

constexpr std::size_t kInputBufferBytes = 0x40000;

// libjpeg's source manager over an IVirtualIO, followed by what it needs.
struct VirtualIOSourceManager {
  jpeg_source_mgr pub;  // first member: libjpeg sees only this
  IVirtualIO* stream;
  JOCTET* buffer;
};

VirtualIOSourceManager& SourceOf(j_decompress_ptr info) {
  return *reinterpret_cast<VirtualIOSourceManager*>(info->src);
}

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  VirtualIOSourceManager& source = SourceOf(info);
  std::uint64_t count = source.stream->Read(source.buffer, kInputBufferBytes);
  if (count == 0) {
    // Premature end: warn, then let libjpeg finish on a made-up end-of-image marker.
    info->err->msg_code = JWRN_JPEG_EOF;
    (*info->err->emit_message)(reinterpret_cast<j_common_ptr>(info), -1);
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    count = 2;
  }
  source.pub.next_input_byte = source.buffer;
  source.pub.bytes_in_buffer = static_cast<std::size_t>(count);
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  VirtualIOSourceManager& source = SourceOf(info);
  auto remaining = static_cast<std::size_t>(count);
  while (remaining > source.pub.bytes_in_buffer) {
    remaining -= source.pub.bytes_in_buffer;
    FillInputBuffer(info);
  }
  source.pub.next_input_byte += remaining;
  source.pub.bytes_in_buffer -= remaining;
}

void LimitScans(j_common_ptr object) {
  auto* info = reinterpret_cast<j_decompress_ptr>(object);
  if (info->input_scan_number > JPEGReader::kMaxScans) JPEGError::Abandon(object);
}

}  // namespace

long JPEGReader::MemoryLimit(std::uint64_t streamSize) {
  constexpr std::uint64_t kFloor = 256L * 1024 * 1024;
  constexpr std::uint64_t kBytesPerStreamByte = 2048;
  const std::uint64_t bySize = streamSize > kMaxMemory / kBytesPerStreamByte
                                   ? kMaxMemory
                                   : streamSize * kBytesPerStreamByte;
  return static_cast<long>(std::max(kFloor, bySize));
}

std::unique_ptr<JPEGReader> JPEGReader::Open(IVirtualIO& stream) {
  std::uint8_t start[10];
  if (stream.Seek(0, 0) != 0 || stream.Read(start, 10) != 10 || stream.Seek(0, 0) != 0) {
    return nullptr;
  }
  // SOI, APP0, two length bytes not compared, "JFIF".
  static constexpr std::uint8_t kJFIF[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 'J', 'F', 'I', 'F'};
  for (int i = 0; i < 10; ++i) {
    if (i != 4 && i != 5 && start[i] != kJFIF[i]) return nullptr;
  }
  std::unique_ptr<JPEGReader> reader(new JPEGReader(stream));
  if (!reader->Start()) return nullptr;
  return reader;
}

bool JPEGReader::Start() {
  fError.Install(*reinterpret_cast<j_common_ptr>(&fInfo));
  if (setjmp(fError.jump)) {
    // Destroyed here so that the destructor has nothing left to do with libjpeg.
    if (fCreated) jpeg_destroy_decompress(&fInfo);
    fCreated = false;
    return false;
  }
  fError.armed = true;
  fCreated = true;  // jpeg_destroy copes with a half-made object
  jpeg_create_decompress(&fInfo);
  fInfo.mem->max_memory_to_use = MemoryLimit(fStream.Size());
  fProgress.progress_monitor = LimitScans;
  fInfo.progress = &fProgress;

  auto* source = static_cast<VirtualIOSourceManager*>((*fInfo.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&fInfo), JPOOL_PERMANENT, sizeof(VirtualIOSourceManager)));
  source->buffer = static_cast<JOCTET*>((*fInfo.mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(&fInfo), JPOOL_PERMANENT, kInputBufferBytes));
  source->stream = &fStream;
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  fInfo.src = &source->pub;

  bool accepted = jpeg_read_header(&fInfo, TRUE) == JPEG_HEADER_OK;
  if (accepted) {
    switch (fInfo.jpeg_color_space) {
      case JCS_GRAYSCALE:
        fInfo.out_color_space = JCS_GRAYSCALE;
        fColorSpace = kGrayscaleSpace;
        fChannels = 1;
        break;
      case JCS_RGB:
      case JCS_YCbCr:
        fInfo.out_color_space = JCS_RGB;
        fColorSpace = kRGBSpace;
        fChannels = 3;
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        fInfo.out_color_space = JCS_CMYK;
        fColorSpace = kCMYKSpace;
        fChannels = 4;
        break;
      default: accepted = false; break;
    }
    accepted = accepted && fInfo.num_components == static_cast<int>(fChannels);
  }
  if (accepted) {
    // Every MCU of a scan costs at least one bit (its first DC code) with Huffman coding; an
    // arithmetic coder can spend far less on a sure decision, so it is held to a byte per 2^17
    // MCUs. Judged before decoding starts, which sizes libjpeg's buffers by the claim.
    const auto mcuSide = [](std::uint64_t pixels, int factor) {
      const std::uint64_t side = 8 * static_cast<std::uint64_t>(std::max(factor, 1));
      return pixels / side + (pixels % side != 0 ? 1 : 0);
    };
    const std::uint64_t mcus = mcuSide(fInfo.image_width, fInfo.max_h_samp_factor) *
                               mcuSide(fInfo.image_height, fInfo.max_v_samp_factor);
    accepted = ImageClaimHolds(fStream, fInfo.image_width, fInfo.image_height,
                               LeastStoredBytes(mcus, fInfo.arith_code ? std::uint64_t{1} << 17 : 8));
  }
  if (!accepted) {
    fError.armed = false;
    jpeg_destroy_decompress(&fInfo);
    fCreated = false;
    return false;
  }
  fInfo.scale_num = 1;
  fInfo.scale_denom = 1;
  fInfo.dct_method = JDCT_FLOAT;
  fInfo.quantize_colors = FALSE;
  fInfo.do_fancy_upsampling = TRUE;
  fWidth = fInfo.image_width;
  fHeight = fInfo.image_height;
  jpeg_start_decompress(&fInfo);
  fError.armed = false;
  fValid = true;
  return true;
}

JPEGReader::~JPEGReader() {
  if (!fCreated) return;
  if (setjmp(fError.jump) == 0) {
    fError.armed = true;
    if (fValid && !fBroken && fRowsRead >= fHeight) {
      jpeg_finish_decompress(&fInfo);
    } else {
      jpeg_abort_decompress(&fInfo);
    }
  }
  fError.armed = false;
  jpeg_destroy_decompress(&fInfo);
}

bool JPEGReader::Resolution(double& x, double& y, std::int32_t& unit) {
  if (!fInfo.saw_JFIF_marker) return false;
  x = fInfo.X_density;
  y = fInfo.Y_density;
  unit = fInfo.density_unit == 1 ? kPixelsPerInch
         : fInfo.density_unit == 2 ? kPixelsPerCentimetre
                                   : kNoUnit;
  return true;
}

bool JPEGReader::ReadRow(void* buffer) {
  const std::uint32_t r = fRowsRead++;
  if (r >= fHeight || fBroken) return false;
  if (setjmp(fError.jump)) {
    fBroken = true;
    return false;
  }
  fError.armed = true;
  JSAMPROW row = static_cast<JSAMPROW>(buffer);
  const JDIMENSION lines = jpeg_read_scanlines(&fInfo, &row, 1);
  if (lines == 1 && fInfo.output_scanline == fInfo.output_height) {
    // Damage behind the last row (stray bytes before the end marker, no end marker at all)
    // shows only when reading on to the end of the image, which finishing would do anyway;
    // the last row reports it.
    while (!jpeg_input_complete(&fInfo) && jpeg_consume_input(&fInfo) != JPEG_SUSPENDED) {
    }
  }
  fError.armed = false;
  return lines == 1 && !fError.warned;
}

}  // namespace LumRasterFormat
