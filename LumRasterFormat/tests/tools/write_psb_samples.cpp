// Writes the Photoshop writer's sample images with alpha into a folder, for make_fixtures.sh:
// for each sample NAME.psb and NAME.straight, the layer pixels a reader of straight colour must
// see (interleaved, alpha last, 16-bit samples little-endian).
//
//   write_psb_samples FOLDER

#include <cstdio>
#include <string>

#include "PsbSamples.h"

namespace {

bool WriteFile(const std::string& path, const LumRasterFormatTest::Bytes& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  using namespace LumRasterFormatTest;
  for (const PsbSample& sample : kPsbSamples) {
    const std::string stem = std::string(argv[1]) + "/" + sample.name;
    const Bytes file = WritePsbSample(sample);
    if (file.empty() || !WriteFile(stem + ".psb", file) ||
        !WriteFile(stem + ".straight", PsbSampleStraightPixels(sample))) {
      std::fprintf(stderr, "cannot write %s\n", stem.c_str());
      return 1;
    }
  }
  return 0;
}
