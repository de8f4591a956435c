#pragma once
// Opens one vector map database and hands out the segment source that reads it. The format is
// known by the file name alone: "smsb", "mcam", "shp" (with its ".shx" beside it), "txt" or
// "text" (but not "metric.txt" or "coverage.txt"), extensions compared without case. MCAM, SMSB
// and text bodies are loaded into memory once, when the source is first asked for; a shapefile
// is read through Shapefile::Reader, which takes the index and the .prj at once.
//
// Side-car files are looked for under the exact name first, then under the case variants of
// their extension ("ROADS.SHX" beside "ROADS.SHP"), since files come from systems whose names
// ignore case.

#include "mapdata/segments/NextSegment.h"
#include "mapdata/segments/VectorDatabaseError.h"
#include "mapdata/shapefile/ShapefileReader.h"
#include "mapdata/styles/Path.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

// Coverage paths, each once, ordered by their texts compared without case.
using CoverageSet = std::set<Path>;

class VectorDatabaseReader {
public:
    using Error = VectorDatabaseError;

    enum Format : std::int32_t { kUnrecognized = 0, kMCAM = 1, kSMSB = 2, kShapefile = 3, kText = 4 };

    static Format DetectFormat(const UTF8String& path);
    // "Unrecognized", "MCAM", "SMSB", "Shapefile", "Text"; "Unrecognized" for other values.
    static UTF8String FormatName(std::int32_t format);

    // Detects the format and opens the database's files: File::Exception for a file that cannot
    // be opened; Shapefile::Error (or the parser's WKTError) for a damaged shapefile.
    explicit VectorDatabaseReader(const UTF8String& path);
    VectorDatabaseReader(const VectorDatabaseReader&) = delete;
    VectorDatabaseReader& operator=(const VectorDatabaseReader&) = delete;
    ~VectorDatabaseReader();

    // The source, owned by this reader, valid while it lives; null for an unrecognised format.
    // `coverage` (a path text) is the coverage of every segment of the formats that name none:
    // a shapefile takes it on every call, the other formats from the first call on. The first
    // call loads the body; a body no longer than the format's header throws
    // Formatting::Exception "Invalid vector database file", a text whose UTF-16 byte-order mark
    // stands before bytes that are not UTF-16 throws Error 4, and a failed load leaves no source,
    // so a later call tries again.
    NextSegment* GetSegmentSource(const UTF8String& coverage);

    // Adds the database's coverages to `set`: for MCAM the coverage of every segment (read from
    // a second reader over the same file), for the other formats `coverage` itself. Never throws a
    // standard exception: a read that fails returns false with the error's text in `error` (when
    // given), and what was added before the failure stays, so a caller can tell a partial list
    // from a complete one.
    bool CollectCoverages(const UTF8String& coverage, CoverageSet& set, UTF8String* error = nullptr);

    std::int32_t fFormat = kUnrecognized;

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::string fData;
    std::unique_ptr<NextSegment> fSource;
    std::shared_ptr<Shapefile::Reader> fShapefile;
};

namespace Shapefile {

// The main file of a shapefile given any of its member files: a name with the extension "prj",
// "shx" or "dbf" (any case) becomes the name without it plus ".shp" (or the case variant of
// ".shp" that exists); any other name is returned as it is.
UTF8String MainFileFor(const UTF8String& path);

// The file named `base` + "." + `extension` (extension in lower case): that exact name when it
// exists, else the first case variant of the extension that exists; empty when none does.
UTF8String FindMemberFile(const UTF8String& base, const char* extension);

}  // namespace Shapefile
