#pragma once

#include <cstdint>

#include "LumRasterFormat/IImageReader.h"
#include "LumRasterFormat/IImageWriter.h"

namespace LumRasterFormat {

class ILumRawReader : public IImageReader {
 public:
  // The file carries the 128-byte header.
  virtual bool HasHeader() = 0;
  // Edges of the image in degrees of longitude and latitude.
  virtual double West() = 0;
  virtual double East() = 0;
  virtual double North() = 0;
  virtual double South() = 0;
};

class IJPEGReader : public IImageReader {};
class IPhotoshopReader : public IImageReader {};
class ITIFFReader : public IImageReader {};

class IJPEGWriter : public IImageWriter {
 public:
  // Quality 0 to 100; false for more than 100 or once writing has begun.
  virtual bool SetQuality(std::uint32_t quality) = 0;
};

class IPhotoshopWriter : public IImageWriter {};

class ITIFFWriter : public IImageWriter {
 public:
  // 0 none, 1 LZW, 2 Deflate; false for another kind or once writing has begun.
  virtual bool SetCompression(std::int32_t kind) = 0;
};

}  // namespace LumRasterFormat
