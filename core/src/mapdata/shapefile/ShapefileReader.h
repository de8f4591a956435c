#pragma once
// Shapefiles as vector map databases: the main file (.shp) with its geometry records, the index
// (.shx) with one entry per record and an optional .prj side-car. Only the geometry is read, of
// the four plain shape types Point, MultiPoint, PolyLine and Polygon, one type per file. The
// index is read whole when the reader is made; the geometry lazily, one segment per call of the
// source's Next: one point record, one multipoint record, one part of a polyline or one ring of
// a polygon, as packed geographic points (ProjectionFile.h says how X and Y become angles).
//
// Counts in the files are checked against the bytes the file still holds before anything is
// reserved for them: a record or index that claims more is refused as incoherent.

#include "mapdata/segments/NextSegment.h"
#include "mapdata/shapefile/ShapefileError.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Shapefile {

// Buffered little- and big-endian reads at a position of a shared file. Every read past the end
// of the file raises the file layer's end-of-file error (File::Exception, code 38).
class FileReader {
public:
    explicit FileReader(std::shared_ptr<File::IFileAccess> file);

    std::uint32_t ReadBigEndian32();
    std::uint32_t ReadLittleEndian32();
    double ReadDouble();
    void Skip(std::uint64_t bytes);
    // The next read starts `position` bytes from the start (a position past the end fails there).
    void Seek(std::uint64_t position) noexcept { fPosition = position; }
    std::uint64_t Position() const noexcept { return fPosition; }
    // Bytes from the position to the end of the file (0 past the end).
    std::uint64_t BytesLeft() const noexcept { return fPosition < fSize ? fSize - fPosition : 0; }
    // `count` contiguous bytes at the position, which then moves past them; a count above kChunk
    // grows the buffer to it. The pointer stays valid until the next read.
    const unsigned char* Take(std::size_t count);

    static constexpr std::size_t kChunk = 256 * 1024;

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::uint64_t fSize;
    std::uint64_t fPosition = 0;
    // Left uninitialised when made: every byte read out of it was read into it first.
    std::unique_ptr<unsigned char[]> fBuffer;
    std::size_t fBufferCapacity = 0;
    std::uint64_t fBufferStart = 0;  // file position of fBuffer[0]
    std::size_t fBufferLength = 0;
};

// Shape types as dense kinds.
enum ShapeKind : std::int32_t {
    kShapeNull = 0, kShapePoint = 1, kShapePolyLine = 2, kShapePolygon = 3, kShapeMultiPoint = 4, kShapePointZ = 5,
    kShapePolyLineZ = 6, kShapePolygonZ = 7, kShapeMultiPointZ = 8, kShapePointM = 9, kShapePolyLineM = 10,
    kShapePolygonM = 11, kShapeMultiPointM = 12, kShapeMultiPatch = 13,
};

// The kind of a shape type of the files (0, 1, 3, 5, 8, 11, 13, 15, 18, 21, 23, 25, 28, 31);
// any other value raises error 3.
std::int32_t ShapeKindFromType(std::uint32_t type);
// Whether a measure is the format's "no data" mark (below -1e38).
inline bool IsNoData(double value) noexcept { return value < -1e38; }

// The 100-byte header of a main or index file.
struct Header {
    std::uint64_t fileLength = 0;  // in 16-bit words, header included
    std::int32_t shapeKind = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0, zMin = 0, zMax = 0;
    double mMin = 0, mMax = 0;  // NaN for "no data"
};

// Reads a header field by field from the reader's position: errors 0 (file code), 1 (length's top
// bit), 2 (version), 3 (unknown type) and 11 (a type other than the four plain ones).
void ReadHeader(FileReader& file, Header& header);

struct IndexEntry {
    std::uint32_t offset = 0;         // of the record in the main file, in 16-bit words
    std::uint32_t contentLength = 0;  // in 16-bit words; kept, not used
};

class Reader;

// The base of the four segment sources: the coverage reported with every segment and the copy of
// the coordinate mapping applied to every point.
class NextShapefileSegment : public NextSegment {
public:
    // Over the reader's main file, positioned after its header; `recordCount` is the number of
    // index entries.
    NextShapefileSegment(FileReader& file, const Reader& reader, std::uint64_t recordCount, const CoordinateMapping& mapping);

    std::uint64_t HeaderSize() const override { return 100; }
    void SetCoverage(const Path& coverage) { fCoverage = coverage; }

protected:

    // The record header at the file's position: the record number must be `number` (error 13);
    // the content length is skipped. Then the shape type's kind (error 3 when unknown).
    std::int32_t ReadRecordStart(std::uint64_t number);
    // The next record of a point or multipoint file, up to its shape type: false with `result`
    // at the end of the data or for a Null record; error 12 for a record of another kind.
    bool NextRecordOf(std::int32_t kind, std::vector<DBSegment>& points, Path& coverage, int& result);
    // Reads `count` points (X then Y, little-endian doubles), transforms and appends them (as
    // segment elements, or as packed points alone); error 17 for a point whose latitude is beyond
    // a pole or not a number, or whose longitude is not finite (a longitude beyond +-180 degrees
    // wraps).
    template <class Element>
    void AppendPoints(std::vector<Element>& points, std::uint64_t count);

    Path fCoverage;
    FileReader* fFile;
    const Reader* fReader;
    std::uint64_t fRecordCount;
    std::uint64_t fRecordIndex = 0;
    CoordinateMapping fMapping;
};

// Point and MultiPoint files: records in file order from byte 100, as many as the index lists.
class NextSegmentSFPoint : public NextShapefileSegment {
public:
    using NextShapefileSegment::NextShapefileSegment;
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;
};

class NextSegmentSFMultipoint : public NextShapefileSegment {
public:
    using NextShapefileSegment::NextShapefileSegment;
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;
};

// PolyLine and Polygon files: records at the offsets of the index, one part per call.
class NextSegmentSFPolyline : public NextShapefileSegment {
public:
    NextSegmentSFPolyline(FileReader& file, const Reader& reader, std::uint64_t recordCount,
                          const CoordinateMapping& mapping, std::int32_t kind = kShapePolyLine)
        : NextShapefileSegment(file, reader, recordCount, mapping), fKind(kind) {}
    int Next(std::vector<DBSegment>& points, int& count, Path& coverage) override;
    // The part's points decoded straight into `points`.
    int NextPoints(std::vector<PackedSpherical>& points, Path& coverage) override;

private:
    // Next for either kind of element.
    template <class Element>
    int NextPart(std::vector<Element>& points, int& count, Path& coverage);
    // Reads the next record's part table; false (and the result in `result`) for the end of
    // the data or a Null record.
    bool StartRecord(int& result);

    std::int32_t fKind;
    std::vector<std::uint64_t> fParts{0};  // part starts, then the record's point count
    std::size_t fPartIndex = 0;
    // A large record's points, decoded at once on the worker pool when it starts (its parts are
    // then served from here), and the index of its first point that does not pack (the error is
    // raised by the part that holds it, as when reading part by part); empty for other records.
    std::vector<PackedSpherical> fDecoded;
    std::uint64_t fFirstInvalid = 0;
};

// As the polyline source, each part a ring whose last point must pack to its first (error 14).
class NextSegmentSFPolygon : public NextSegmentSFPolyline {
public:
    NextSegmentSFPolygon(FileReader& file, const Reader& reader, std::uint64_t recordCount, const CoordinateMapping& mapping)
        : NextSegmentSFPolyline(file, reader, recordCount, mapping, kShapePolygon) {}
};

// The source for a main header's kind (1 Point, 2 PolyLine, 3 Polygon, 4 MultiPoint; any other
// kind raises error 11), its counters at zero.
std::shared_ptr<NextShapefileSegment> MakeSegmentSource(FileReader& file, const Reader& reader, std::uint64_t recordCount,
                                                        std::int32_t kind, const CoordinateMapping& mapping);

class Reader {
public:
    // Reads the .prj (when `projection` is not empty), then the index header and entries, then
    // the main header, and makes the source; the first failure ends construction. The index and
    // projection files are released at the end; the main file stays open with the reader.
    Reader(std::shared_ptr<File::IFileAccess> main, std::shared_ptr<File::IFileAccess> index,
           std::shared_ptr<File::IFileAccess> projection);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Sets the coverage every following segment reports and returns the source (owned by the
    // reader); calling it again does not restart the iteration.
    NextShapefileSegment* GetSegmentSource(const UTF8String& coverage);

    const std::vector<IndexEntry>& Index() const noexcept { return fIndex; }

private:
    void ReadIndex(FileReader& index, const Header& header);

    std::vector<IndexEntry> fIndex;
    std::shared_ptr<FileReader> fFile;
    std::shared_ptr<NextShapefileSegment> fSegments;
    Path fCoverage;
};

}  // namespace Shapefile
