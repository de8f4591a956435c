// libFuzzer target: the LumRaw reader on arbitrary bytes.

#include "FuzzReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return LumRasterFormatFuzz::DriveReader(LumRasterFormat::LumRawReaderFactory, data, size);
}
