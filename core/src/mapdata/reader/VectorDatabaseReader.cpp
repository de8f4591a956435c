/*
 * Turns a file name into a format, the format into open files, and those into one segment source.
 * The constructor runs DetectFormat and opens what the format needs: fFile for the single-file
 * formats, fShapefile for a shapefile, nothing for an unrecognised name. GetSegmentSource later
 * reads the body into fData and builds fSource from it once, then hands out that same source.
 * CollectCoverages walks an MCAM database through a separate reader, so the two kinds of use do
 * not disturb each other.
 */
#include "mapdata/reader/VectorDatabaseReader.h"

#include "mapdata/native/NextSegmentM.h"
#include "mapdata/native/NextSegmentS.h"
#include "mapdata/native/NextSegmentT.h"
#include "runtime/encoding/Encodings.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"

#include <cctype>
#include <exception>
#include <stdexcept>
#include <vector>

namespace Shapefile {

UTF8String FindMemberFile(const UTF8String& base, const char* extension) {
    const std::string lower(extension);
    // The exact name, then every spelling of the extension in capitals and small letters.
    const std::size_t n = lower.size();
    // Each bit of `variant` raises one letter, so 0 is the name as given. For "shp" there are 8
    // variants: 1 gives "Shp", 5 gives "ShP" and 7 gives "SHP".
    for (std::uint32_t variant = 0; variant < (1u << n); ++variant) {
        std::string spelled = lower;
        for (std::size_t i = 0; i < n; ++i)
            if (variant & (1u << i)) spelled[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[i])));
        UTF8String name = base + ".";
        name.s += spelled;
        if (File::Exist(name)) return name;
    }
    return UTF8String();
}

UTF8String MainFileFor(const UTF8String& path) {
    for (const char* member : {"prj", "shx", "dbf"}) {
        if (!File::HasExtension(path, member)) continue;
        const UTF8String base = File::RemoveExtension(path);
        const UTF8String found = FindMemberFile(base, "shp");
        // With no main file on disk the lower-case name is still returned, so the result names a
        // file even if opening it will fail.
        return found.empty() ? base + ".shp" : found;
    }
    return path;
}

}  // namespace Shapefile

VectorDatabaseReader::Format VectorDatabaseReader::DetectFormat(const UTF8String& path) {
    if (File::HasExtension(path, "smsb")) return kSMSB;
    if (File::HasExtension(path, "mcam")) return kMCAM;
    // Without an index beside it a "shp" name matches none of the later tests either and ends as
    // kUnrecognized.
    if (File::HasExtension(path, "shp") && !Shapefile::FindMemberFile(File::RemoveExtension(path), "shx").empty())
        return kShapefile;
    // Has to stand before the "txt" test, which would otherwise claim these names as text
    // databases.
    if (File::HasExtension(path, "metric.txt") || File::HasExtension(path, "coverage.txt")) return kUnrecognized;
    if (File::HasExtension(path, "txt") || File::HasExtension(path, "text")) return kText;
    return kUnrecognized;
}

UTF8String VectorDatabaseReader::FormatName(std::int32_t format) {
    switch (format) {
        case kMCAM: return "MCAM";
        case kSMSB: return "SMSB";
        case kShapefile: return "Shapefile";
        case kText: return "Text";
        default: return "Unrecognized";
    }
}

VectorDatabaseReader::VectorDatabaseReader(const UTF8String& path) : fFormat(DetectFormat(path)) {
    switch (fFormat) {
        case kMCAM:
        case kSMSB:
        case kText: fFile = File::Open(path, File::kRead); break;
        case kShapefile: {
            const UTF8String base = File::RemoveExtension(path);
            const UTF8String projectionName = Shapefile::FindMemberFile(base, "prj");
            std::shared_ptr<File::IFileAccess> projection;
            // The projection is optional: without a .prj the reader gets a null pointer here,
            // while the index was already found by DetectFormat.
            if (!projectionName.empty()) projection = File::Open(projectionName, File::kRead);
            auto index = File::Open(Shapefile::FindMemberFile(base, "shx"), File::kRead);
            auto main = File::Open(path, File::kRead);
            fShapefile = std::make_shared<Shapefile::Reader>(std::move(main), std::move(index), std::move(projection));
            break;
        }
        default: break;
    }
}

VectorDatabaseReader::~VectorDatabaseReader() = default;

NextSegment* VectorDatabaseReader::GetSegmentSource(const UTF8String& coverage) {
    if (fFormat == kShapefile) return fShapefile->GetSegmentSource(coverage);
    if (fSource) return fSource.get();
    if (fFormat != kMCAM && fFormat != kSMSB && fFormat != kText) return nullptr;

    const std::uint64_t header = fFormat == kSMSB ? NextSegmentS::kHeaderSize : 0;
    const std::uint64_t size = fFile->GetSize();
    // Formats other than SMSB have a header of 0 here, so for them only an empty file is refused
    // (0 >= 0). The check also keeps the subtraction below from wrapping around.
    if (header >= size) throw Formatting::Exception("Invalid vector database file");
    std::string data(static_cast<std::size_t>(size - header), '\0');
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(header));
    fFile->Read(data.data(), data.size());
    if (fFormat == kText) {
        // The conversion's own failure is a bare runtime error; callers of this reader catch its
        // error class, so a malformed UTF-16 text is reported as one of its errors.
        try {
            // Works on the local `data`, so a failed conversion leaves fData and fSource as they
            // were.
            MakeUTF8BasedOnBOM(data);
        } catch (const std::runtime_error&) {
            throw VectorDatabaseError(VectorDatabaseError::kBadUnicodeText);
        }
    }

    // The source exists only over a body that loaded whole.
    fData = std::move(data);
    const Path path = Path::Intern(coverage);
    switch (fFormat) {
        // MCAM takes no path because its segments name their own coverages.
        case kMCAM: fSource = std::make_unique<NextSegmentM>(fData); break;
        case kSMSB: fSource = std::make_unique<NextSegmentS>(fData, path); break;
        default: fSource = std::make_unique<NextSegmentT>(fData, path); break;
    }
    return fSource.get();
}

bool VectorDatabaseReader::CollectCoverages(const UTF8String& coverage, CoverageSet& set, UTF8String* error) {
    try {
        if (fFormat != kMCAM) {
            set.insert(Path::Intern(coverage));
            return true;
        }
        // Next uses a source up, so walking this reader's own would take segments away from
        // whoever holds it.
        VectorDatabaseReader second(fFile->GetName());
        NextSegment* source = second.GetSegmentSource(coverage);
        std::vector<DBSegment> points;
        int count = 0;
        Path last, found;
        while (source->Next(points, count, found) != NextSegment::kEndOfData) {
            // Skips the set lookup for a run of segments in one coverage. Repeats further apart
            // are dropped by the set: A, A, B, A inserts three times and leaves two entries.
            if (Path::Compare(found, last) == 0) continue;
            set.insert(found);
            last = found;
        }
        return true;
    } catch (const std::exception& e) {
        if (error) *error = UTF8String(e.what());
        return false;
    }
}
