// libFuzzer target: the JPEG reader on arbitrary bytes.

#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return LumRasterFormatFuzz::DriveReader(LumRasterFormat::JPEGReaderFactory, data, size);
}
