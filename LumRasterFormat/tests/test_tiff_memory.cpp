// Memory of the TIFF reader on images stored as one Deflate strip per plane: a blank file of a
// megabyte or so may decode into gigabytes of strips, and all the strip buffers of one reader
// share one bound, max(256 MiB, 16 x the file size). Peak memory is measured in a child process
// (getrusage), so that the test process's own allocations play no part.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>
#include <map>

#include "TestImages.h"
#include "TiffCraft.h"

using namespace LumRasterFormat;
using namespace LumRasterFormatTest;

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// A zlib stream of `bytes` zero bytes, as the Deflate compression stores a strip.
const Bytes& DeflatedZeros(std::uint64_t bytes) {
  static std::map<std::uint64_t, Bytes> made;
  Bytes& out = made[bytes];
  if (!out.empty()) return out;
  static const std::uint8_t kZeros[1 << 16] = {};
  std::uint8_t chunk[1 << 16];
  z_stream z{};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  std::uint64_t left = bytes;
  int flush = Z_NO_FLUSH;
  do {
    const std::uint64_t piece = std::min<std::uint64_t>(left, sizeof kZeros);
    z.next_in = const_cast<std::uint8_t*>(kZeros);
    z.avail_in = static_cast<uInt>(piece);
    left -= piece;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      deflate(&z, flush);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

// A blank 8-bit image with one Deflate strip per plane (or one strip for all samples).
Bytes BlankDeflateTiff(std::uint32_t side, std::uint16_t photometric, std::uint16_t samples,
                       bool alpha, std::uint16_t planar) {
  const std::uint64_t stripBytes =
      std::uint64_t{side} * side * (planar == PLANARCONFIG_SEPARATE ? 1 : samples);
  const Bytes& strip = DeflatedZeros(stripBytes);
  const std::string path = TempPath("blank");
  {
    TiffHandle tif(TIFFOpen(path.c_str(), "w"));
    if (!tif) return {};
    TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, side);
    TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (alpha) {
      const std::uint16_t kind = EXTRASAMPLE_ASSOCALPHA;
      TIFFSetField(tif.get(), TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    const std::uint32_t strips = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    for (std::uint32_t s = 0; s < strips; ++s) {
      TIFFWriteRawStrip(tif.get(), s, const_cast<std::uint8_t*>(strip.data()),
                        static_cast<tmsize_t>(strip.size()));
    }
  }
  Bytes bytes = ReadFileBytes(path);
  std::remove(path.c_str());
  return bytes;
}

struct ChildResult {
  bool opened = false;
  bool allRowsGood = false;
  long peakGrowthKiB = -1;  // growth of the child's peak resident size while it read
};

// Opens the file in a child process, accepts alpha and reads every row; reports the growth of
// the child's peak resident size over its size when it started.
ChildResult ReadInChild(const Bytes& file) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    ChildResult result;
    {
      MemoryStream stream(file, true);
      auto reader = Own(TIFFReaderFactory(&stream));
      result.opened = reader != nullptr;
      if (reader) {
        reader->AcceptAlpha();
        Bytes row(reader->RowBytes());
        result.allRowsGood = true;
        for (std::uint32_t r = 0; r < reader->Height(); ++r) {
          result.allRowsGood = reader->ReadRow(row.data()) && result.allRowsGood;
        }
      }
    }
    getrusage(RUSAGE_SELF, &after);
    result.peakGrowthKiB = after.ru_maxrss - before.ru_maxrss;
    const bool sent = write(pipeEnds[1], &result, sizeof result) == sizeof result;
    _exit(sent ? 0 : 1);
  }
  close(pipeEnds[1]);
  ChildResult result;
  const bool received = read(pipeEnds[0], &result, sizeof result) == sizeof result;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!received || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return result;
}

}  // namespace

TEST(TIFFMemory, BlankPlanarFileOfGigabytesIsRefusedWithinLittleMemory) {
  // 16384 x 16384 CMYK with alpha, one Deflate strip of 256 MiB per plane: five strips of
  // 1.25 GiB in all from a file of about a megabyte.
  const Bytes file =
      BlankDeflateTiff(16384, PHOTOMETRIC_SEPARATED, 5, true, PLANARCONFIG_SEPARATE);
  ASSERT_FALSE(file.empty());
  EXPECT_LT(file.size(), 4 * kMiB);
  std::printf("file of %zu bytes\n", file.size());
  {
    MemoryStream stream(file, true);
    EXPECT_EQ(Own(TIFFReaderFactory(&stream)), nullptr);
  }
  const ChildResult child = ReadInChild(file);
  ASSERT_GE(child.peakGrowthKiB, 0) << "the child did not report";
  std::printf("16384 x 16384 planar CMYK+alpha: opened %d, peak growth %ld KiB\n", child.opened,
              child.peakGrowthKiB);
  EXPECT_FALSE(child.opened);
  EXPECT_LT(child.peakGrowthKiB, long{300 * 1024});
}

TEST(TIFFMemory, PlanarFileWithinTheBoundReadsWithinItsStrips) {
  // 4096 x 4096 CMYK with alpha: five strips of 16 MiB.
  const Bytes file =
      BlankDeflateTiff(4096, PHOTOMETRIC_SEPARATED, 5, true, PLANARCONFIG_SEPARATE);
  ASSERT_FALSE(file.empty());
  const ChildResult child = ReadInChild(file);
  ASSERT_GE(child.peakGrowthKiB, 0) << "the child did not report";
  std::printf("4096 x 4096 planar CMYK+alpha: opened %d, peak growth %ld KiB\n", child.opened,
              child.peakGrowthKiB);
  EXPECT_TRUE(child.opened);
  EXPECT_TRUE(child.allRowsGood);
  EXPECT_LT(child.peakGrowthKiB, long{300 * 1024});
}

TEST(TIFFMemory, AllStripBuffersOfAReaderShareTheBound) {
  // Blank 8192 x 8192 images of a few hundred kilobytes: 64 MiB a plane, a bound of 256 MiB.
  struct Case {
    const char* what;
    std::uint16_t photometric, samples;
    bool alpha;
    std::uint16_t planar;
    bool opens;
  };
  const Case cases[] = {
      {"RGB with alpha, 4 planes: 256 MiB", PHOTOMETRIC_RGB, 4, true, PLANARCONFIG_SEPARATE, true},
      {"CMYK, 4 planes: 256 MiB", PHOTOMETRIC_SEPARATED, 4, false, PLANARCONFIG_SEPARATE, true},
      {"CMYK with alpha, 5 planes: 320 MiB", PHOTOMETRIC_SEPARATED, 5, true, PLANARCONFIG_SEPARATE,
       false},
      {"CMYK with alpha, one strip of 320 MiB", PHOTOMETRIC_SEPARATED, 5, true,
       PLANARCONFIG_CONTIG, false},
      {"grey with alpha, 2 planes: 128 MiB", PHOTOMETRIC_MINISBLACK, 2, true,
       PLANARCONFIG_SEPARATE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryStream stream(BlankDeflateTiff(8192, c.photometric, c.samples, c.alpha, c.planar), true);
    auto reader = Own(TIFFReaderFactory(&stream));
    EXPECT_EQ(reader != nullptr, c.opens);
  }
}
