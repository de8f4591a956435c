#pragma once
// A general reprojection database as the document layer supplies it, for the tests of the raster
// database reader and of the map's general reprojection layer: a pixel archive read from a file.

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "runtime/files/FileAccess.h"
#include "tiles/archive/PixelArchive.h"

// The pixel archive stored in the file at `path`, opened for reading (the file's errors reach the
// caller).
class ArchiveDatabase final : public IGeneralReprojectionDatabase {
public:
    explicit ArchiveDatabase(const UTF8String& path) : fArchive(File::Open(path, File::kRead)) {}
    PixelArchive& Pixels() override { return fArchive; }

private:
    PixelArchive fArchive;
};
