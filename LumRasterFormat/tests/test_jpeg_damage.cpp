// Damaged JPEG data: the reader must report every file on which libjpeg warns (corrupt or missing
// data) with at least one failed row, fail every row after the first failed one, and deliver an
// undamaged file whole and exact. A sweep of damaged variants from a fixed seed, compared with
// libjpeg decoding each variant on its own; run under AddressSanitizer in CI.
//
// LUM_JPEG_SWEEP_VARIANTS sets the number of variants per kind of base file (800 by default).

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "TestImages.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

// --- libjpeg used directly, independently of the library under test ---

struct CountingError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  int warnings = 0;
};

[[noreturn]] void JumpOnError(j_common_ptr object) {
  std::longjmp(reinterpret_cast<CountingError*>(object->err)->jump, 1);
}

void CountWarnings(j_common_ptr object, int level) {
  if (level < 0) ++reinterpret_cast<CountingError*>(object->err)->warnings;
}

struct Base {
  const char* name;
  J_COLOR_SPACE space;  // JCS_RGB or JCS_GRAYSCALE input
  bool progressive = false;
  bool arithmetic = false;
  int restartRows = 0;
};

// A smooth JFIF image (which compresses well, so that damage lands in few bytes) as libjpeg
// writes it with the base's coding options; empty if libjpeg lacks them.
Bytes MakeBase(const Base& base, std::uint32_t width, std::uint32_t height) {
  const int components = base.space == JCS_RGB ? 3 : 1;
  Bytes image(std::size_t{width} * height * components);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        image[(std::size_t{y} * width + x) * components + c] =
            static_cast<std::uint8_t>(x * 3 + y * 5 + c * 70 + ((x * y) >> 4) % 9);
      }
    }
  }
  jpeg_compress_struct info;
  CountingError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = base.space;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  if (base.progressive) jpeg_simple_progression(&info);
  info.arith_code = base.arithmetic ? TRUE : FALSE;
  info.restart_in_rows = base.restartRows;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < height) {
    JSAMPROW row = image.data() + std::size_t{width} * components * info.next_scanline;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// libjpeg's own decode with the reader's settings, all the way to the end of the image, and
// what libjpeg said about the data on the way.
struct Reference {
  bool readable = false;   // a JFIF image of a kind the reader takes, of a size worth decoding
  bool failed = false;     // libjpeg gave up with an error
  int warnings = 0;
  std::uint32_t height = 0;
  std::size_t rowBytes = 0;
  Bytes pixels;            // the rows decoded before any error
  std::uint32_t rowsDecoded = 0;
};

Reference DecodeReference(const Bytes& file) {
  Reference ref;
  static constexpr std::uint8_t kJFIF[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 'J', 'F', 'I', 'F'};
  for (int i = 0; i < 10; ++i) {
    if (file.size() < 10 || (i != 4 && i != 5 && file[i] != kJFIF[i])) return ref;
  }
  jpeg_decompress_struct info;
  CountingError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  error.manager.emit_message = CountWarnings;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, file.data(), file.size());
  bool started = false;
  if (setjmp(error.jump)) {
    ref.failed = true;
    ref.readable = started;
    ref.warnings = error.warnings;
    jpeg_destroy_decompress(&info);
    return ref;
  }
  jpeg_read_header(&info, TRUE);
  int components = 0;
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE: info.out_color_space = JCS_GRAYSCALE; components = 1; break;
    case JCS_RGB:
    case JCS_YCbCr: info.out_color_space = JCS_RGB; components = 3; break;
    case JCS_CMYK:
    case JCS_YCCK: info.out_color_space = JCS_CMYK; components = 4; break;
    default: break;
  }
  // Frames blown up by the damage would only measure the decoder's speed.
  if (components == 0 || info.num_components != components ||
      std::uint64_t{info.image_width} * info.image_height > (1u << 20)) {
    jpeg_destroy_decompress(&info);
    return ref;
  }
  info.dct_method = JDCT_FLOAT;
  info.do_fancy_upsampling = TRUE;
  started = true;
  jpeg_start_decompress(&info);
  ref.height = info.output_height;
  ref.rowBytes = std::size_t{info.output_width} * components;
  ref.pixels.assign(ref.rowBytes * ref.height, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = ref.pixels.data() + ref.rowBytes * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
    ref.rowsDecoded = info.output_scanline;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  ref.readable = true;
  ref.warnings = error.warnings;
  return ref;
}

// Where the entropy-coded data of the first scan begins (after its SOS segment).
std::size_t ScanData(const Bytes& file) {
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const std::size_t length = std::size_t{file[at + 2]} << 8 | file[at + 3];
    if (file[at + 1] == 0xDA) return at + 2 + length;
    at += 2 + length;
  }
  return file.size();
}

enum Damage {
  kOverwrite,      // 1 to 3 bytes of the data replaced
  kBitFlip,        // one bit of the data
  kInvertByte,     // one byte of the data, every bit
  kCut,            // cut inside the data, closed with an end marker or not
  kHeaderByte,     // one byte of the markers before the data replaced
  kDropOrRepeat,   // one byte of the data deleted or doubled
  kRestartNumber,  // a restart marker renumbered (no change without restart markers)
  kTaller,         // the frame header claims more rows
  kDamageKinds
};

const char* DamageName(int kind) {
  static const char* const kNames[] = {"overwrite", "bit flip", "inverted byte", "cut",
                                       "header byte", "drop or repeat", "restart number",
                                       "taller frame"};
  return kNames[kind];
}

Bytes Damaged(const Bytes& base, int kind, std::mt19937& random) {
  Bytes file = base;
  const std::size_t data = ScanData(base);
  const std::size_t dataEnd = base.size() - 2;  // before the end marker
  auto inData = [&] { return data + random() % (dataEnd - data); };
  switch (kind) {
    case kOverwrite:
      for (std::uint32_t n = 1 + random() % 3; n > 0; --n) {
        file[inData()] = static_cast<std::uint8_t>(random());
      }
      break;
    case kBitFlip: file[inData()] ^= static_cast<std::uint8_t>(1u << (random() % 8)); break;
    case kInvertByte: file[inData()] ^= 0xFF; break;
    case kCut: {
      file.resize(inData());
      if (random() % 2 == 0) {
        file.push_back(0xFF);
        file.push_back(0xD9);
      }
      break;
    }
    case kHeaderByte: file[2 + random() % (data - 2)] = static_cast<std::uint8_t>(random()); break;
    case kDropOrRepeat: {
      const std::size_t at = inData();
      if (random() % 2 == 0) {
        file.erase(file.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), file[at]);
      }
      break;
    }
    case kRestartNumber: {
      std::vector<std::size_t> markers;
      for (std::size_t i = data; i + 1 < dataEnd; ++i) {
        if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7) markers.push_back(i + 1);
      }
      if (!markers.empty()) {
        const std::size_t at = markers[random() % markers.size()];
        file[at] = static_cast<std::uint8_t>(0xD0 + (file[at] - 0xD0 + 1 + random() % 7) % 8);
      }
      break;
    }
    case kTaller: {
      for (std::size_t i = 2; i + 9 < data; ++i) {
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2 || file[i + 1] == 0xC9 ||
                                file[i + 1] == 0xCA)) {
          const std::uint32_t rows = (std::uint32_t{file[i + 5]} << 8 | file[i + 6]) + 1 +
                                     random() % 64;
          file[i + 5] = static_cast<std::uint8_t>(rows >> 8);
          file[i + 6] = static_cast<std::uint8_t>(rows);
          break;
        }
      }
      break;
    }
    default: break;
  }
  return file;
}

int VariantsPerBase() {
  const char* text = std::getenv("LUM_JPEG_SWEEP_VARIANTS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 800;
}

}  // namespace

TEST(JPEGDamage, EveryVariantLibjpegWarnsOnReportsAFailedRow) {
  const Base bases[] = {{"baseline RGB", JCS_RGB},
                        {"grey, restart markers every row", JCS_GRAYSCALE, false, false, 1},
                        {"progressive RGB", JCS_RGB, true},
                        {"arithmetic-coded RGB, restart markers", JCS_RGB, false, true, 2},
                        {"baseline grey", JCS_GRAYSCALE}};
  std::mt19937 random(20240611);
  const int variants = VariantsPerBase();
  int warned = 0, failed = 0, clean = 0, refused = 0, skipped = 0, faults = 0;
  for (const Base& base : bases) {
    SCOPED_TRACE(base.name);
    const Bytes file = MakeBase(base, 64, 48);
    if (file.empty()) {
      ADD_FAILURE() << "libjpeg cannot write this base";
      continue;
    }
    const Reference original = DecodeReference(file);
    ASSERT_TRUE(original.readable && !original.failed && original.warnings == 0);
    for (int v = 0; v < variants; ++v) {
      const int kind = static_cast<int>(random() % kDamageKinds);
      const Bytes variant = Damaged(file, kind, random);
      const Reference ref = DecodeReference(variant);
      if (!ref.readable) {
        ++skipped;
        continue;
      }
      const bool damaged = ref.failed || ref.warnings > 0;
      (ref.failed ? failed : ref.warnings > 0 ? warned : clean) += 1;

      MemoryStream stream(variant, true);
      auto reader = Own(JPEGReaderFactory(&stream));
      if (!reader) {
        ++refused;
        // Refusing is a report; an undamaged file must open.
        if (!damaged && ++faults <= 10) ADD_FAILURE() << "variant " << v << " (" << DamageName(kind) << ") refused";
        continue;
      }
      ASSERT_EQ(reader->Height(), ref.height);
      ASSERT_EQ(reader->RowBytes(), ref.rowBytes);
      Bytes row(ref.rowBytes);
      std::uint32_t good = 0, firstFailed = ref.height;
      bool goodAfterFailed = false, wrongGoodRow = false;
      for (std::uint32_t r = 0; r < ref.height; ++r) {
        if (reader->ReadRow(row.data())) {
          ++good;
          goodAfterFailed = goodAfterFailed || firstFailed < r;
          // A row reported good is libjpeg's own decode of that row.
          wrongGoodRow = wrongGoodRow || r >= ref.rowsDecoded ||
                         !std::equal(row.begin(), row.end(),
                                     ref.pixels.begin() + std::ptrdiff_t(r * ref.rowBytes));
        } else if (firstFailed == ref.height) {
          firstFailed = r;
        }
      }
      const bool fault = (damaged && good == ref.height) || (!damaged && good != ref.height) ||
                         goodAfterFailed || wrongGoodRow;
      if (fault && ++faults <= 10) {
        ADD_FAILURE() << "variant " << v << " (" << DamageName(kind) << "): libjpeg "
                      << (ref.failed ? "failed" : "") << " with " << ref.warnings
                      << " warnings; rows good " << good << " of " << ref.height
                      << ", first failed " << firstFailed
                      << (goodAfterFailed ? ", a good row after a failed one" : "")
                      << (wrongGoodRow ? ", a good row unlike libjpeg's" : "");
      }
    }
  }
  std::printf("JPEG damage sweep: %d warned, %d failed, %d clean, %d refused, %d skipped, "
              "%d faults\n",
              warned, failed, clean, refused, skipped, faults);
  EXPECT_EQ(faults, 0);
  EXPECT_GT(warned, variants);  // the sweep does exercise the warnings
}
