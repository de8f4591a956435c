// Encode and decode throughput of the TIFF (LZW) and JPEG codecs, in megabytes of uncompressed
// RGB pixels per second, for a 4096 x 4096 8-bit RGB image held in memory.
//
// Setting LUM_BENCH_RASTER_PPM=path also writes the image as a binary PPM there, so the same
// pixels can be timed with other tools.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "LumRasterFormat/LumRasterFormat.h"

namespace {

using namespace LumRasterFormat;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSize = 4096;
// One row is 4096 * 3 = 12,288 bytes, and the whole image is 12,288 * 4096 = 50,331,648 bytes.
constexpr std::size_t kRowBytes = kSize * 3;

// A growable in-memory file.
class MemoryFile : public IVirtualIO {
 public:
  explicit MemoryFile(Bytes bytes = {}) : fBytes(std::move(bytes)) {}
  std::uint64_t Size() override { return fBytes.size(); }
  // A `whence` of 1 counts from the current position, 2 from the end and anything else from the
  // start. The offset is unsigned, so a step back works by wraparound: from position 10, an offset
  // of 2^64 - 4 gives 6. The result is not clamped and may lie past the end.
  std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) override {
    fPosition = whence == 1 ? fPosition + offset : whence == 2 ? fBytes.size() + offset : offset;
    return fPosition;
  }
  // Near the end this returns fewer bytes than asked for, and at or past the end it returns 0 and
  // leaves the buffer untouched.
  std::uint64_t Read(void* buffer, std::uint64_t count) override {
    if (fPosition >= fBytes.size()) return 0;
    const std::uint64_t n = std::min<std::uint64_t>(count, fBytes.size() - fPosition);
    std::memcpy(buffer, fBytes.data() + fPosition, n);
    fPosition += n;
    return n;
  }
  // Overwrites in place and grows the file only when the write runs past its end. After a seek
  // beyond the end, `resize` fills the gap with zeros: 4 bytes written at position 12 of a 10-byte
  // file make it 16 bytes long, with bytes 10 and 11 zero.
  std::uint64_t Write(const void* buffer, std::uint64_t count) override {
    if (fPosition + count > fBytes.size()) fBytes.resize(fPosition + count);
    std::memcpy(fBytes.data() + fPosition, buffer, count);
    fPosition += count;
    return count;
  }
  const Bytes& bytes() const { return fBytes; }

 private:
  Bytes fBytes;
  std::uint64_t fPosition = 0;
};

// Smooth colour ramps with a little noise: compressible, but not trivially.
const Bytes& Image() {
  // The static initialiser runs once per process, so all the benchmarks share the same pixels and
  // the PPM is written at most once.
  static const Bytes image = [] {
    Bytes pixels(kRowBytes * kSize);
    std::uint32_t state = 1;
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        // The fixed seed and the 32-bit wraparound give the same noise in every run. The shift
        // keeps the top three bits, a value from 0 to 7.
        state = state * 1664525u + 1013904223u;
        const std::uint32_t noise = state >> 29;
        std::uint8_t* p = &pixels[y * kRowBytes + x * 3];
        // The ramp reaches 4095 >> 4 = 255, so added noise can wrap: 255 + 7 = 262 is stored as 6.
        // The third channel cannot wrap, because its XOR changes only the low three bits.
        p[0] = static_cast<std::uint8_t>((x >> 4) + noise);
        p[1] = static_cast<std::uint8_t>((y >> 4) + noise);
        p[2] = static_cast<std::uint8_t>(((x + y) >> 5) ^ noise);
      }
    }
    if (const char* path = std::getenv("LUM_BENCH_RASTER_PPM")) {
      std::ofstream out(path, std::ios::binary);
      out << "P6\n" << kSize << " " << kSize << "\n255\n";
      out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    }
    return pixels;
  }();
  return image;
}

// Lets `unique_ptr` hand readers and writers back through the library's own function instead of
// `delete`.
struct Disposer {
  void operator()(IImageReaderWriterBase* object) const { DisposeReaderWriter(object); }
};

Bytes EncodeTIFF(const Bytes& image) {
  // Declared before the writer so that it is destroyed after it, as the writer holds a pointer to
  // it.
  MemoryFile file;
  std::unique_ptr<ITIFFWriter, Disposer> writer(TIFFWriterFactory(&file));
  writer->SetCompression(1);
  writer->SetFormat(kRGBSpace, kSize, kSize, 8, 3, false);
  for (std::uint32_t r = 0; r < kSize; ++r) writer->WriteRow(&image[r * kRowBytes]);
  return file.bytes();
}

Bytes EncodeJPEG(const Bytes& image) {
  MemoryFile file;
  std::unique_ptr<IJPEGWriter, Disposer> writer(JPEGWriterFactory(&file));
  writer->SetQuality(75);
  writer->SetFormat(kRGBSpace, kSize, kSize, 8, 3, false);
  for (std::uint32_t r = 0; r < kSize; ++r) writer->WriteRow(&image[r * kRowBytes]);
  return file.bytes();
}

// `open` makes a reader from a file pointer and may return null, which ends the benchmark with an
// error.
template <class Open>
void Decode(benchmark::State& state, const Bytes& encoded, Open open) {
  Bytes row(kRowBytes);
  for (auto _ : state) {
    // Each pass needs its own file, positioned at 0. Copying the encoded bytes into it falls
    // within the timed loop.
    MemoryFile file(encoded);
    std::unique_ptr<IImageReader, Disposer> reader(open(&file));
    if (!reader) {
      state.SkipWithError("the reader refused the file");
      return;
    }
    for (std::uint32_t r = 0; r < kSize; ++r) reader->ReadRow(row.data());
    benchmark::DoNotOptimize(row.data());
  }
  // Counts raw pixels, not encoded bytes, so the rates of codecs with different file sizes can be
  // compared.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRowBytes * kSize);
}

void BM_TIFFLZWEncode(benchmark::State& state) {
  // Fetched before the loop so that making the image is not timed.
  const Bytes& image = Image();
  std::size_t size = 0;
  for (auto _ : state) size = EncodeTIFF(image).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRowBytes * kSize);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_TIFFLZWDecode(benchmark::State& state) {
  // Encoded once, outside the timed loop, so only decoding is measured.
  const Bytes encoded = EncodeTIFF(Image());
  Decode(state, encoded, [](IVirtualIO* file) { return TIFFReaderFactory(file); });
}

void BM_JPEGEncode(benchmark::State& state) {
  const Bytes& image = Image();
  std::size_t size = 0;
  for (auto _ : state) size = EncodeJPEG(image).size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRowBytes * kSize);
  state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}

void BM_JPEGDecode(benchmark::State& state) {
  const Bytes encoded = EncodeJPEG(Image());
  Decode(state, encoded, [](IVirtualIO* file) { return JPEGReaderFactory(file); });
}

}  // namespace

BENCHMARK(BM_TIFFLZWEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TIFFLZWDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEGDecode)->Unit(benchmark::kMillisecond);
