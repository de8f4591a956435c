#include "mapdata/shapefile/ShapefileReader.h"

#include "mapdata/shapefile/ProjectionFile.h"
#include "runtime/files/FileException.h"
#include "runtime/threads/IndexedTasks.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Shapefile {

namespace {

constexpr std::uint32_t kFileCode = 9994;
constexpr std::uint32_t kVersion = 1000;
constexpr std::uint64_t kHeaderWords = 50;
constexpr std::uint64_t kIndexEntryWords = 4;
constexpr std::uint64_t kPointBytes = 16;
constexpr std::uint64_t kBoxBytes = 32;

std::uint32_t LittleEndian32(const unsigned char* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return std::endian::native == std::endian::little ? v : __builtin_bswap32(v);
}

double LittleEndianDouble(const unsigned char* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return std::bit_cast<double>(v);
}

}  // namespace

// ---- FileReader ----

FileReader::FileReader(std::shared_ptr<File::IFileAccess> file) : fFile(std::move(file)), fSize(fFile->GetSize()) {}

const unsigned char* FileReader::Take(std::size_t count) {
    const std::uint64_t end = fBufferStart + fBufferLength;
    if (fPosition < fBufferStart || fPosition > end || end - fPosition < count) {
        if (fPosition > fSize || fSize - fPosition < count) throw File::Exception(File::kErrorEndOfFile);
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(std::max(count, kChunk), fSize - fPosition));
        if (fBufferCapacity < length) {
            fBuffer = std::make_unique_for_overwrite<unsigned char[]>(length);
            fBufferCapacity = length;
        }
        // Forgotten first: a read that fails must not leave the old bytes standing for new ones.
        fBufferLength = 0;
        fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fPosition));
        fFile->Read(fBuffer.get(), length);
        fBufferStart = fPosition;
        fBufferLength = length;
    }
    const unsigned char* p = fBuffer.get() + (fPosition - fBufferStart);
    fPosition += count;
    return p;
}

std::uint32_t FileReader::ReadBigEndian32() {
    const unsigned char* p = Take(4);
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

std::uint32_t FileReader::ReadLittleEndian32() { return LittleEndian32(Take(4)); }

double FileReader::ReadDouble() { return LittleEndianDouble(Take(8)); }

void FileReader::Skip(std::uint64_t bytes) {
    if (fPosition > fSize || fSize - fPosition < bytes) throw File::Exception(File::kErrorEndOfFile);
    fPosition += bytes;
}

// ---- headers ----

std::int32_t ShapeKindFromType(std::uint32_t type) {
    switch (type) {
        case 0: return kShapeNull;
        case 1: return kShapePoint;
        case 3: return kShapePolyLine;
        case 5: return kShapePolygon;
        case 8: return kShapeMultiPoint;
        case 11: return kShapePointZ;
        case 13: return kShapePolyLineZ;
        case 15: return kShapePolygonZ;
        case 18: return kShapeMultiPointZ;
        case 21: return kShapePointM;
        case 23: return kShapePolyLineM;
        case 25: return kShapePolygonM;
        case 28: return kShapeMultiPointM;
        case 31: return kShapeMultiPatch;
        default: throw Error(Error::kUnknownShape);
    }
}

void ReadHeader(FileReader& file, Header& header) {
    if (file.ReadBigEndian32() != kFileCode) throw Error(Error::kBadSignature);
    file.Skip(20);
    const std::uint32_t length = file.ReadBigEndian32();
    if (length > 0x7FFFFFFFu) throw Error(Error::kNegativeLength);
    header.fileLength = length;
    if (file.ReadLittleEndian32() != kVersion) throw Error(Error::kBadVersion);
    header.shapeKind = ShapeKindFromType(file.ReadLittleEndian32());
    if (header.shapeKind < kShapePoint || header.shapeKind > kShapeMultiPoint) throw Error(Error::kUnsupportedShapeType);
    for (double* field : {&header.xMin, &header.yMin, &header.xMax, &header.yMax, &header.zMin, &header.zMax,
                          &header.mMin, &header.mMax})
        *field = file.ReadDouble();
    for (double* measure : {&header.mMin, &header.mMax})
        if (IsNoData(*measure)) *measure = std::numeric_limits<double>::quiet_NaN();
}

// ---- sources ----

NextShapefileSegment::NextShapefileSegment(FileReader& file, const Reader& reader, std::uint64_t recordCount,
                                           const CoordinateMapping& mapping)
    : fFile(&file), fReader(&reader), fRecordCount(recordCount), fMapping(mapping) {}

std::int32_t NextShapefileSegment::ReadRecordStart(std::uint64_t number) {
    if (fFile->ReadBigEndian32() != number) throw Error(Error::kIncoherentData);
    fFile->Skip(4);
    return ShapeKindFromType(fFile->ReadLittleEndian32());
}

// The packed point of a record's X and Y under the mapping: the swap, the signs, the prime
// meridian added, then the scaling to radians.
inline PackedSpherical Transform(const CoordinateMapping& m, double x, double y) noexcept {
    double lonSrc = m.swapAxes ? y : x;
    double latSrc = m.swapAxes ? x : y;
    if (m.negateLatitude) latSrc = -latSrc;
    if (m.negateLongitude) lonSrc = -lonSrc;
    return PackedSpherical::Pack(latSrc * m.unitFactor, (lonSrc + m.longitudeOffset) * m.unitFactor);
}

// The packed point of an element of either kind.
inline PackedSpherical PointOf(const DBSegment& element) noexcept { return element.fPoint; }
inline PackedSpherical PointOf(PackedSpherical point) noexcept { return point; }
inline void SetPoint(DBSegment& element, PackedSpherical point) noexcept { element = DBSegment{point, 0, 0}; }
inline void SetPoint(PackedSpherical& element, PackedSpherical point) noexcept { element = point; }

namespace {

// Records of at least this many points are decoded at once on the worker pool, a chunk of the
// file at a time in stretches of kDecodeStretch points (a chunk makes several); beyond
// kMostDecodedPoints (64 MB of the file) they are read part by part.
constexpr std::uint64_t kParallelPoints = 16384;
constexpr std::uint64_t kDecodeStretch = 2048;
constexpr std::uint64_t kMostDecodedPoints = std::uint64_t{1} << 22;

// Decodes `count` points of the file's bytes into `out`; the index of the first that does not
// pack (written as kInvalid), or `count`.
std::uint64_t DecodePoints(const unsigned char* bytes, std::uint64_t count, const CoordinateMapping& mapping,
                           PackedSpherical* out) {
    const std::uint64_t stretches = (count + kDecodeStretch - 1) / kDecodeStretch;
    std::vector<std::uint64_t> firstInvalid(stretches, count);
    RunIndexedTasks(stretches, [&](std::size_t k) {
        const std::uint64_t from = k * kDecodeStretch, to = std::min(count, from + kDecodeStretch);
        const unsigned char* p = bytes + from * kPointBytes;
        bool valid = true;
        for (std::uint64_t i = from; i < to; ++i, p += kPointBytes) {
            out[i] = Transform(mapping, LittleEndianDouble(p), LittleEndianDouble(p + 8));
            valid &= !(out[i] == PackedSpherical::kInvalid);
        }
        if (valid) return;
        for (std::uint64_t i = from; i < to; ++i)
            if (out[i] == PackedSpherical::kInvalid) {
                firstInvalid[k] = i;
                return;
            }
    });
    return *std::min_element(firstInvalid.begin(), firstInvalid.end());
}

}  // namespace

template <class Element>
void NextShapefileSegment::AppendPoints(std::vector<Element>& points, std::uint64_t count) {
    constexpr std::uint64_t kPointsPerChunk = FileReader::kChunk / kPointBytes;
    const CoordinateMapping mapping = fMapping;
    while (count > 0) {
        const std::uint64_t n = std::min(count, kPointsPerChunk);
        const unsigned char* p = fFile->Take(static_cast<std::size_t>(n * kPointBytes));
        // Room for the chunk at once, so that the loop only stores (the caller reserved the
        // whole part; the chunk's count was checked against the file's bytes).
        const std::size_t first = points.size();
        points.resize(first + static_cast<std::size_t>(n));
        Element* out = points.data() + first;
        for (std::uint64_t i = 0; i < n; ++i, p += kPointBytes) {
            const PackedSpherical point = Transform(mapping, LittleEndianDouble(p), LittleEndianDouble(p + 8));
            // A point that does not pack would stand in the segment as a code word, not a point.
            if (point == PackedSpherical::kInvalid) throw Error(Error::kPointOutOfRange);
            SetPoint(out[i], point);
        }
        count -= n;
    }
}

bool NextShapefileSegment::NextRecordOf(std::int32_t kind, std::vector<DBSegment>& points, Path& coverage, int& result) {
    if (fRecordIndex == fRecordCount) {
        result = kEndOfData;
        return false;
    }
    const std::int32_t found = ReadRecordStart(++fRecordIndex);
    coverage = fCoverage;
    points.clear();
    if (found == kShapeNull) {
        result = NextSegment::kNullShape;
        return false;
    }
    if (found != kind) throw Error(Error::kMixedShapeTypes);
    return true;
}

int NextSegmentSFPoint::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    int result = kSegment;
    if (!NextRecordOf(kShapePoint, points, coverage, result)) return result;
    AppendPoints(points, 1);
    count = 1;
    return kSegment;
}

int NextSegmentSFMultipoint::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    int result = kSegment;
    if (!NextRecordOf(kShapeMultiPoint, points, coverage, result)) return result;
    fFile->Skip(kBoxBytes);
    const std::uint32_t n = fFile->ReadLittleEndian32();
    if (n > fFile->BytesLeft() / kPointBytes) throw Error(Error::kIncoherentData);
    points.reserve(n);
    AppendPoints(points, n);
    count = static_cast<int>(n);
    return kSegment;
}

bool NextSegmentSFPolyline::StartRecord(int& result) {
    if (fRecordIndex == fRecordCount) {
        result = kEndOfData;
        return false;
    }
    fFile->Seek(2 * static_cast<std::uint64_t>(fReader->Index()[fRecordIndex].offset));
    const std::int32_t kind = ReadRecordStart(++fRecordIndex);
    if (kind == kShapeNull) {
        result = NextSegment::kNullShape;
        return false;
    }
    if (kind != fKind) throw Error(Error::kMixedShapeTypes);
    fFile->Skip(kBoxBytes);
    const std::uint32_t partCount = fFile->ReadLittleEndian32();
    const std::uint32_t pointCount = fFile->ReadLittleEndian32();
    // Both tables must fit in what the file still holds before room is made for them.
    if (partCount * std::uint64_t{4} + pointCount * kPointBytes > fFile->BytesLeft()) throw Error(Error::kIncoherentData);
    fParts.clear();
    fParts.reserve(partCount + std::size_t{1});
    for (std::uint32_t i = 0; i < partCount; ++i) {
        const std::uint32_t start = fFile->ReadLittleEndian32();
        // Starts that decrease, or lie past the points, would give a negative part.
        if (start > pointCount || (!fParts.empty() && start < fParts.back())) throw Error(Error::kIncoherentData);
        fParts.push_back(start);
    }
    fParts.push_back(pointCount);
    fPartIndex = 0;
    fDecoded.clear();
    if (pointCount >= kParallelPoints && pointCount <= kMostDecodedPoints) {
        fDecoded.resize(pointCount);
        // A chunk of the file at a time: the reader's buffer stays one chunk, not the record's
        // size, which a reader made per drawing would otherwise take fresh from the system each
        // time.
        constexpr std::uint64_t kPointsPerChunk = FileReader::kChunk / kPointBytes;
        fFirstInvalid = pointCount;
        for (std::uint64_t from = 0; from < pointCount; from += kPointsPerChunk) {
            const std::uint64_t n = std::min(kPointsPerChunk, pointCount - from);
            const std::uint64_t invalid = DecodePoints(fFile->Take(static_cast<std::size_t>(n * kPointBytes)), n, fMapping,
                                                       fDecoded.data() + from);
            if (invalid < n && fFirstInvalid == pointCount) fFirstInvalid = from + invalid;
        }
    }
    return true;
}

int NextSegmentSFPolyline::Next(std::vector<DBSegment>& points, int& count, Path& coverage) {
    return NextPart(points, count, coverage);
}

int NextSegmentSFPolyline::NextPoints(std::vector<PackedSpherical>& points, Path& coverage) {
    int count = 0;
    return NextPart(points, count, coverage);
}

template <class Element>
int NextSegmentSFPolyline::NextPart(std::vector<Element>& points, int& count, Path& coverage) {
    coverage = fCoverage;
    // Next clears; NextPoints appends after what the caller holds.
    if constexpr (std::is_same_v<Element, DBSegment>) points.clear();
    const std::size_t first = points.size();
    if (fPartIndex + 1 == fParts.size()) {
        int result = kSegment;
        if (!StartRecord(result)) {
            if (result == NextSegment::kNullShape) {
                fParts.assign(1, 0);  // the next call reads the next record
                fPartIndex = 0;
            }
            return result;
        }
    }
    const bool hasPart = fPartIndex + 1 < fParts.size();
    const std::uint64_t n = hasPart ? fParts[fPartIndex + 1] - fParts[fPartIndex] : 0;
    // Room for the part at once, growing geometrically: a caller appending every part to one
    // vector must not reallocate it per part. NextPoints's callers append every part, so there
    // room is made for the record's remaining points at once (the file holds them, as was
    // checked), not copied over as it doubles.
    if (points.capacity() - first < n) {
        std::size_t room = first + n;
        if constexpr (std::is_same_v<Element, PackedSpherical>) room = first + (fParts.back() - fParts[fPartIndex]);
        points.reserve(std::max<std::size_t>(room, 2 * points.capacity()));
    }
    if (fDecoded.empty()) {
        AppendPoints(points, n);
    } else {
        // Read part by part, part i would take the points from fParts[i] - fParts[0] on.
        const std::uint64_t from = fParts[fPartIndex] - fParts[0];
        if (fFirstInvalid >= from && fFirstInvalid - from < n) throw Error(Error::kPointOutOfRange);
        const auto part = fDecoded.begin() + static_cast<std::ptrdiff_t>(from);
        if constexpr (std::is_same_v<Element, PackedSpherical>) {
            points.insert(points.end(), part, part + static_cast<std::ptrdiff_t>(n));
        } else {
            points.resize(first + static_cast<std::size_t>(n));
            for (std::uint64_t i = 0; i < n; ++i) SetPoint(points[first + i], part[static_cast<std::ptrdiff_t>(i)]);
        }
    }
    if (fKind == kShapePolygon && n > 0 && !(PointOf(points.back()) == PointOf(points[first])))
        throw Error(Error::kPolygonNotClosed);
    count = static_cast<int>(n);
    if (hasPart) ++fPartIndex;
    return kSegment;
}

std::shared_ptr<NextShapefileSegment> MakeSegmentSource(FileReader& file, const Reader& reader, std::uint64_t recordCount,
                                                        std::int32_t kind, const CoordinateMapping& mapping) {
    switch (kind) {
        case kShapePoint: return std::make_shared<NextSegmentSFPoint>(file, reader, recordCount, mapping);
        case kShapePolyLine: return std::make_shared<NextSegmentSFPolyline>(file, reader, recordCount, mapping);
        case kShapePolygon: return std::make_shared<NextSegmentSFPolygon>(file, reader, recordCount, mapping);
        case kShapeMultiPoint: return std::make_shared<NextSegmentSFMultipoint>(file, reader, recordCount, mapping);
        default: throw Error(Error::kUnsupportedShapeType);
    }
}

// ---- reader ----

Reader::Reader(std::shared_ptr<File::IFileAccess> main, std::shared_ptr<File::IFileAccess> index,
               std::shared_ptr<File::IFileAccess> projection) {
    const CoordinateMapping mapping = projection ? ReadProjectionFile(projection) : CoordinateMapping();
    fFile = std::make_shared<FileReader>(std::move(main));
    {
        FileReader indexReader(std::move(index));
        Header indexHeader;
        ReadHeader(indexReader, indexHeader);
        ReadIndex(indexReader, indexHeader);
    }
    Header mainHeader;
    ReadHeader(*fFile, mainHeader);
    fSegments = MakeSegmentSource(*fFile, *this, fIndex.size(), mainHeader.shapeKind, mapping);
}

void Reader::ReadIndex(FileReader& index, const Header& header) {
    if (header.fileLength < kHeaderWords || (header.fileLength - kHeaderWords) % kIndexEntryWords != 0)
        throw Error(Error::kBadIndexLength);
    const std::uint64_t count = (header.fileLength - kHeaderWords) / kIndexEntryWords;
    // An index that claims more entries than its file holds is damaged: refused before any room
    // is made for them.
    if (count > index.BytesLeft() / 8) throw Error(Error::kBadIndexLength);
    fIndex.resize(count);
    for (IndexEntry& entry : fIndex) {
        entry.offset = index.ReadBigEndian32();
        entry.contentLength = index.ReadBigEndian32();
    }
}

NextShapefileSegment* Reader::GetSegmentSource(const UTF8String& coverage) {
    fCoverage = Path::Intern(coverage);
    fSegments->SetCoverage(fCoverage);
    return fSegments.get();
}

}  // namespace Shapefile
