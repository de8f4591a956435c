#pragma once

namespace LumRasterFormat {

// Root of every reader and writer. Objects made by the library go back through
// DisposeReaderWriter, so their memory returns to the module that allocated it.
class IImageReaderWriterBase {
 public:
  virtual ~IImageReaderWriterBase() {}
};

}  // namespace LumRasterFormat
