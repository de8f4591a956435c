#pragma once
// The built-in ellipsoids, geodetic datums and datum transformations: 67 ellipsoids, 35 datums
// and 87 transformations to WGS 84, each indexed by name and, where it has one, by EPSG code.
// The table is filled once, on the first lookup from any thread (other threads wait for it), and
// only read afterwards; lookups may then come from any number of threads. Names are exact and
// case-sensitive. Transform keys are the datum name, "::" and the method name. Wherever a search
// goes through the table in order, it is the order of registration.

#include "earth/DatumRecords.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <utility>
#include <vector>

class Datum;

class DatumTable {
public:
    DatumTable() = delete;

    // Fills the table unless it is filled; every operation below (and the records' lookups by
    // name and code) calls it first. A loader that throws leaves the table to be filled again
    // on the next call.
    static void Load();

    // The registered ellipsoid of this EPSG ellipsoid code itself; DatumError 4 when there is none.
    static const Ellipsoid& FindEllipsoidByEPSG(std::int32_t code);

    // The names of the registered ellipsoids and geodetic datums, in registration order.
    static std::vector<UTF8String> EllipsoidNames();
    static std::vector<UTF8String> DatumNames();
    // The EPSG ellipsoid and datum codes of the table, ascending, as unsigned decimal texts.
    static std::vector<UTF8String> EllipsoidCodes();
    static std::vector<UTF8String> DatumCodes();
    // The method names registered for a geodetic datum, sorted by their bytes; empty for a datum
    // without transformations or a name the table lacks.
    static std::vector<UTF8String> ListNames(const UTF8String& datumName);

    // Searches at 0.1 mm, 1/10000 degree and 1/10000 second of arc (Matches with precision 10000):
    // the name of the registered ellipsoid matching the record's ellipsoid, looked for first under
    // the record's own ellipsoid name, then in registration order; empty when none matches.
    static UTF8String FindMatchingEllipsoid(const Ellipsoid& record);
    // The same over geodetic datums, looked for first under the record's own datum name.
    static UTF8String FindMatchingDatum(const GeodeticDatum& record);
    // (datum name, method name) of the registered transform matching the datum's record: the
    // transform under its own key if that matches; else, when FindMatchingDatum gives exactly its
    // own datum name, that name with an empty method; else the first matching transform in
    // registration order; else two empty names.
    static std::pair<UTF8String, UTF8String> FindMatchingTransform(const Datum& datum);

    // The precision of the searches.
    static constexpr double kMatchPrecision = 10000;
};
