#pragma once
// The record a map keeps of each map database attached to it: the file, its kind, whether it is
// drawn, and the user's choices for it (raster filtering, an assigned datum, an assigned
// coverage). The map settings keep a list of these and store it with the map; recognition,
// relinking and the information text of the database dialogs live a layer up
// (databases/Recognition.h), since they open raster databases too.

#include "earth/Datum.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/links/Link.h"

#include <cstdint>
#include <memory>

class PersistOStream;
class PersistIStream;

namespace DatabaseAttr {

enum Kind : std::int32_t {
    kRasterDatabase = 0,      // a raster database with its own extent (reprojection database, raw image)
    kVectorDatabase = 1,      // MCAM, SMSB, shapefile or text vector database
    kTextDatabase = 2,        // the label typesetting database
    kRasterImage = 3,         // a TIFF, JPEG or Photoshop plate carrée image of the whole globe
    kMetricLineDatabase = 4,  // a metric-line database
};

enum CoverageMode : std::int32_t {
    kCoverageFromDatabase = 0,  // the database names the coverage of each segment
    kAssignedCoverage = 1,      // fCoverage applies to the whole database
};

class Class {
public:
    // Stored outer versions: 0x03000003 had no coverage fields.
    static constexpr std::uint32_t kVersion = 0x03000004;
    static constexpr std::uint32_t kVersionWithoutCoverage = 0x03000003;

    // A fresh record: an empty Link of kind 'W', every flag false, kind 0, no datum, mode 0 and
    // an empty coverage.
    Class() = default;
    // Copies every field, cloning the datum, so that two records never share one Datum.
    Class(const Class& other);
    Class(Class&& other) noexcept = default;
    // Copy and swap.
    Class& operator=(const Class& other);
    Class& operator=(Class&& other) noexcept = default;
    ~Class() = default;

    // Exchanges every field.
    void swap(Class& other) noexcept;

    // Equal Links, flags, kind and mode; both datums empty, or both present and Datum::Equals;
    // coverage texts equal byte for byte with their header words.
    friend bool operator==(const Class& a, const Class& b);

    // Outer version 0x03000004, the Link (its version 0x03000002 and four fields), active,
    // kind (low byte), filtering, whether a datum follows, the datum with its class identifier,
    // mode (low byte), coverage; each value typed as the stream is.
    void Write(PersistOStream& stream) const;
    // Reads what Write writes, and the older form 0x03000003, whose records get the coverage a
    // recognised file would: mode 1 with "Coverage/Unspecified" for a vector database whose file
    // is not MCAM, mode 0 and no coverage otherwise. Refuses another outer or Link version with
    // the stream's object-version error, and a kind outside 0..4 with "Error reading object
    // stream.  Found database kind(^1) but expected database kind(0..4)."; an object of another
    // class where the datum stands is dropped. On any error this record is left unchanged.
    void Read(PersistIStream& stream);

    // A shared copy of the datum pointer (empty when none is assigned).
    std::shared_ptr<Datum> GetDatum() const { return fDatum; }

    // Points this record at a moved file: the file is recognised anew, and when it is of the same
    // kind and coverage mode only the Link changes. False with the reason in `message` otherwise.
    // Defined with recognition (databases/Recognition.cpp), a layer above.
    bool Relink(const UTF8String& newPath, UTF8String& message);

    Link fLink;
    bool fActive = false;
    std::int32_t fKind = kRasterDatabase;
    bool fFiltering = false;
    std::shared_ptr<Datum> fDatum;
    std::int32_t fCoverageMode = kCoverageFromDatabase;
    UTF8String fCoverage;
};

inline void swap(Class& a, Class& b) noexcept { a.swap(b); }

}  // namespace DatabaseAttr
