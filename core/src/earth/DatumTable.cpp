/*
 * Loads the built-in rows once into maps by name and by code, and answers from them the listings,
 * the searches for a matching record and the static lookups of the record classes. Each of these
 * goes through LoadedMaps, which runs the load first if it is still due. Loading registers the
 * ellipsoids, then the transforms that refer to them by name, and last the ordered lists, which
 * point into the finished maps. After a successful load the maps stay unchanged, which keeps those
 * pointers and the references handed out valid.
 */
#include "earth/DatumTable.h"

#include "earth/Datum.h"
#include "earth/DatumError.h"
#include "earth/DatumTableRows.h"
#include "numerics/elliptic/EllipticIntegrals.h"
#include "runtime/math/Elementary.h"
#include "runtime/threads/RunOnce.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

// A name entry: the shared record and its registration index (the size of its map just before it
// was added), by which the name listings and the in-order searches go.
template <class Record>
struct Named {
    // Shared with the map by code, so a record found by name or by code is the same object.
    std::shared_ptr<const Record> record;
    std::uint32_t index = 0;
};

template <class Record>
using ByName = std::unordered_map<std::string, Named<Record>>;
template <class Record>
using ByCode = std::unordered_map<std::int32_t, std::shared_ptr<const Record>>;
// Pointers to the map's own elements. An unordered_map keeps its elements in place when it
// rehashes, but replacing the map or erasing from it would leave them dangling.
template <class Record>
using InOrder = std::vector<const typename ByName<Record>::value_type*>;

// The maps by code hold no entry for -1, the mark for no code. Transforms are keyed by the joined
// datum and method name, since a method name alone need not be unique.
struct Maps {
    ByName<Ellipsoid> ellipsoidsByName;
    ByCode<Ellipsoid> ellipsoidsByCode;
    ByName<GeodeticDatum> datumsByName;
    ByCode<GeodeticDatum> datumsByCode;
    ByName<GeodeticTransform> transformsByKey;
    ByCode<GeodeticTransform> transformsByCode;
    // The name entries in registration order, made once the rows are in.
    InOrder<Ellipsoid> ellipsoidOrder;
    InOrder<GeodeticDatum> datumOrder;
    InOrder<GeodeticTransform> transformOrder;
};

// Built on first use, so that lookups from other static initialisers find it.
Maps& TheMaps() {
    static Maps maps;
    return maps;
}

// A function's static like the maps, so that it too exists when another static initialiser asks
// for a lookup.
OnceFlag& LoadedFlag() {
    static OnceFlag flag;
    return flag;
}

// Not for use inside LoadRows: that would call Load while the load is still running. The loader
// works on the maps it is handed.
const Maps& LoadedMaps() {
    DatumTable::Load();
    return TheMaps();
}

// Datum "A" with method "B" gives "A::B"; an empty method name gives "A::", which is still
// distinct from the plain datum name "A".
std::string TransformKey(const UTF8String& datumName, const UTF8String& methodName) {
    return datumName.s + "::" + methodName.s;
}

template <class Record>
void InsertNamed(ByName<Record>& map, const std::string& name, const Record& record) {
    // Read before the subscript below adds the entry, so the first record gets 0 and the second 1.
    const auto index = static_cast<std::uint32_t>(map.size());
    map[name] = {std::make_shared<const Record>(record), index};
}

// A row with indexByCode false can be found by name only. In the map by code, a later row with the
// same code takes the place of an earlier one.
void RegisterEllipsoid(Maps& maps, const Ellipsoid& ellipsoid, bool indexByCode) {
    InsertNamed(maps.ellipsoidsByName, ellipsoid.GetName().s, ellipsoid);
    if (ellipsoid.GetEllipsoidEPSGCode() != -1 && indexByCode)
        maps.ellipsoidsByCode[ellipsoid.GetEllipsoidEPSGCode()] = maps.ellipsoidsByName[ellipsoid.GetName().s].record;
}

// The first row of a datum name defines the geodetic datum; every row adds its transform.
void RegisterTransform(Maps& maps, const GeodeticTransform& transform) {
    const std::string& datumName = transform.GetDatumName().s;
    // Later rows of a known datum leave its entry alone, even if they carry another ellipsoid or
    // datum code; those go into their transform record only.
    if (!maps.datumsByName.contains(datumName)) {
        // The explicit template argument matters: it stores just the datum part of the transform,
        // without shifts or method name.
        InsertNamed<GeodeticDatum>(maps.datumsByName, datumName, transform);
        if (transform.GetEPSGCode() != -1) maps.datumsByCode[transform.GetEPSGCode()] = maps.datumsByName[datumName].record;
    }
    const std::string key = TransformKey(transform.GetDatumName(), transform.GetMethodName());
    InsertNamed(maps.transformsByKey, key, transform);
    if (transform.GetTransformEPSGCode() != -1)
        maps.transformsByCode[transform.GetTransformEPSGCode()] = maps.transformsByKey[key].record;
}

// The map iterates in no useful order, so the entries are sorted by registration index. Taking
// each entry by reference is essential, as the address of a copy would dangle. Call it only after
// the last insertion, or the list will lack entries.
template <class Record>
InOrder<Record> OrderOf(const ByName<Record>& map) {
    InOrder<Record> order;
    for (const auto& entry : map) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) { return a->second.index < b->second.index; });
    return order;
}

// The radius of a sphere derived from the WGS 84 ellipsoid.
double DerivedRadius(DatumTableRows::Definition definition, const Ellipsoid& wgs84) {
    using DatumTableRows::Definition;
    const double a = wgs84.GetSemiMajorAxis().ToMeters();
    const double b = wgs84.GetSemiMinorAxis().ToMeters();
    switch (definition) {
        case Definition::kWgs84AuthalicSphere: {
            // √(a²/2 + (b²/(4e)) ln((1 + e)/(1 - e))), with e = s/a for s = √(a² - b²).
            const double s = std::sqrt(a * a - b * b);
            // (s + a)/b equals √((1 + e)/(1 - e)), so this logarithm is half the one in the
            // formula, and a/s is 1/e. With a = 5 and b = 3, s = 4 and e = 0.8, and both forms
            // give 3. The axes must differ, since s = 0 would divide by zero.
            return std::sqrt((lum::Ln((s + a) / b) * a * b * b / s + a * a) * 0.5);
        }
        // The root of the mean square of the axes, a counted three times and b once: a = 5 and b =
        // 3 give √(84/4), about 4.58.
        case Definition::kWgs84AverageSphere: return std::sqrt(3 * a * a + b * b) * 0.5;
        case Definition::kWgs84RectifyingSphere:
            // a · E(π/2) is a quarter of the meridian, and a sphere of radius r has a quarter
            // circle of rπ/2; equating them gives r. For equal axes E is π/2 and r = a.
            return 2 * a * EllipticIntegrals::E(wgs84.GetModuli(), lum::kHalfPi) / lum::kPi;
        case Definition::kWgs84EquatorialSphere: return a;
        // The cube root of a²b, which gives the sphere the ellipsoid's volume: a = 4 and b = 0.5
        // give 8 and so 2.
        case Definition::kWgs84VolumetricSphere: return std::exp(lum::Ln(a * a * b) * 0.3333333333333333);
        // A definition with no formula here yields NaN, which CheckAxes refuses when the sphere is
        // made, so the load fails and no such record is stored.
        default: return std::nan("");
    }
}

void LoadRows(Maps& maps) {
    using DatumTableRows::Definition;
    const auto rows = DatumTableRows::Ellipsoids();
    // Looked up ahead of the loop so that derived spheres may stand before this row in the list.
    // The rows must contain it, as the iterator is dereferenced without a test.
    const auto wgs84Row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.definition == Definition::kWgs84; });
    const Ellipsoid wgs84 = Ellipsoid::FromFlattening(wgs84Row->name, DistanceUnits::Meters(wgs84Row->a),
                                                      1 / wgs84Row->value, wgs84Row->code);
    for (const DatumTableRows::Ellipsoid& row : rows) {
        const DistanceUnits a = DistanceUnits::Meters(row.a);
        switch (row.definition) {
            // Made above, but registered only here, so that it keeps the index of its own place
            // among the rows.
            case Definition::kWgs84: RegisterEllipsoid(maps, wgs84, row.indexByCode); break;
            case Definition::kSphere:
                // e² = 0 makes b = a · √1, hence a sphere of radius a.
                RegisterEllipsoid(maps, Ellipsoid::FromEccentricitySquared(row.name, a, 0.0, row.code), row.indexByCode);
                break;
            case Definition::kInverseFlattening:
                // The value column is the inverse flattening here: 200 means f = 0.005 and b =
                // 0.995 a. For kSemiMinorAxis the same column is b in metres.
                RegisterEllipsoid(maps, Ellipsoid::FromFlattening(row.name, a, 1 / row.value, row.code), row.indexByCode);
                break;
            case Definition::kSemiMinorAxis:
                RegisterEllipsoid(maps, Ellipsoid::FromAxes(row.name, a, DistanceUnits::Meters(row.value), row.code),
                                  row.indexByCode);
                break;
            // The remaining definitions are spheres whose radius comes from the WGS 84 axes; the
            // row's own a is not used.
            default: {
                const DistanceUnits radius = DistanceUnits::Meters(DerivedRadius(row.definition, wgs84));
                RegisterEllipsoid(maps, Ellipsoid::FromEccentricitySquared(row.name, radius, 0.0, row.code), row.indexByCode);
            }
        }
    }
    for (const DatumTableRows::Transform& row : DatumTableRows::Transforms()) {
        // Needs the loop above to have finished. A row naming an ellipsoid that was not registered
        // makes at() throw, which ends the load.
        const Ellipsoid& ellipsoid = *maps.ellipsoidsByName.at(row.ellipsoid).record;
        const GeodeticDatum datum = GeodeticDatum::FromEllipsoid(row.datum, ellipsoid, 0, row.datumCode);
        // The rows supply shifts alone: rotations are 0, scale is 1, and the datum's prime
        // meridian is 0.
        RegisterTransform(maps, GeodeticTransform::FromParameters(row.method, datum, row.dX, row.dY, row.dZ, 0, 0, 0, 1,
                                                                  row.transformCode));
    }
    // Last, once no further insertion can follow.
    maps.ellipsoidOrder = OrderOf(maps.ellipsoidsByName);
    maps.datumOrder = OrderOf(maps.datumsByName);
    maps.transformOrder = OrderOf(maps.transformsByKey);
}

// Null when the name is absent; otherwise a pointer to a record the map still owns, which callers
// copy or refer to but must not delete.
template <class Record>
const Record* FindNamed(const ByName<Record>& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.record.get();
}

template <class Record>
const Record* FindCode(const ByCode<Record>& map, std::int32_t code) {
    const auto it = map.find(code);
    return it == map.end() ? nullptr : it->second.get();
}

template <class Record>
std::vector<UTF8String> NamesOf(const InOrder<Record>& order) {
    std::vector<UTF8String> names;
    for (const auto* entry : order) names.emplace_back(entry->first);
    return names;
}

template <class Record>
std::vector<UTF8String> CodesOf(const ByCode<Record>& map) {
    std::vector<std::int32_t> codes;
    for (const auto& entry : map)
        if (entry.first != -1) codes.push_back(entry.first);
    // Codes are ordered and printed as unsigned numbers, so a code of -2 would come last, as
    // 4294967294.
    std::sort(codes.begin(), codes.end(), [](std::int32_t a, std::int32_t b) {
        return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
    });
    std::vector<UTF8String> texts;
    for (const std::int32_t code : codes) texts.emplace_back(std::to_string(static_cast<std::uint32_t>(code)));
    return texts;
}

// The name under which a matching record is registered: first the record's own name, then the
// first match in registration order.
template <class Record>
UTF8String FindMatching(const ByName<Record>& map, const InOrder<Record>& order, const std::string& ownName,
                        const Record& record) {
    // Trying the own name first keeps a record from being reported under another name that was
    // registered earlier with the same values.
    if (const Record* own = FindNamed(map, ownName); own && own->Matches(record, DatumTable::kMatchPrecision))
        return UTF8String(ownName);
    for (const auto* entry : order)
        if (entry->second.record->Matches(record, DatumTable::kMatchPrecision)) return UTF8String(entry->first);
    // An empty string means that nothing matched.
    return {};
}

}  // namespace

// ---- the table ----

void DatumTable::Load() {
    RunOnce(LoadedFlag(), [] {
        // A loader that failed before left some rows in: start over.
        Maps& maps = TheMaps();
        // Clears the maps by code and the ordered lists along with the names, so nothing from a
        // failed attempt is left pointing at discarded entries.
        maps = Maps();
        LoadRows(maps);
    });
}

// Returns a reference into the table, not a copy, and reports a missing code with its own error;
// Ellipsoid::FromEPSG throws kUnknownDatum for the same case.
const Ellipsoid& DatumTable::FindEllipsoidByEPSG(std::int32_t code) {
    const Ellipsoid* ellipsoid = FindCode(LoadedMaps().ellipsoidsByCode, code);
    if (!ellipsoid) throw DatumError(DatumError::kUnknownEllipsoidCode);
    return *ellipsoid;
}

std::vector<UTF8String> DatumTable::EllipsoidNames() { return NamesOf<Ellipsoid>(LoadedMaps().ellipsoidOrder); }
std::vector<UTF8String> DatumTable::DatumNames() { return NamesOf<GeodeticDatum>(LoadedMaps().datumOrder); }
std::vector<UTF8String> DatumTable::EllipsoidCodes() { return CodesOf(LoadedMaps().ellipsoidsByCode); }
std::vector<UTF8String> DatumTable::DatumCodes() { return CodesOf(LoadedMaps().datumsByCode); }

// The "::" in the prefix keeps datum "A" from picking up the methods of "AB". A method with an
// empty name is listed as an empty string, and an unknown datum gives an empty list. Names are
// sorted as text here, not by registration.
std::vector<UTF8String> DatumTable::ListNames(const UTF8String& datumName) {
    const std::string prefix = datumName.s + "::";
    std::vector<UTF8String> names;
    for (const auto& entry : LoadedMaps().transformsByKey)
        if (entry.first.starts_with(prefix)) names.emplace_back(entry.first.substr(prefix.size()));
    std::sort(names.begin(), names.end(), [](const UTF8String& a, const UTF8String& b) { return a.s < b.s; });
    return names;
}

UTF8String DatumTable::FindMatchingEllipsoid(const Ellipsoid& record) {
    const Maps& maps = LoadedMaps();
    return FindMatching(maps.ellipsoidsByName, maps.ellipsoidOrder, record.GetName().s, record);
}

// Given a transform, this compares its datum part only, which FindMatchingTransform relies on.
UTF8String DatumTable::FindMatchingDatum(const GeodeticDatum& record) {
    const Maps& maps = LoadedMaps();
    return FindMatching(maps.datumsByName, maps.datumOrder, record.GetDatumName().s, record);
}

// Goes from the most specific answer to the least: the transform registered under the record's own
// names, then its own datum with an empty method name, then the first transform in registration
// order that matches. The second step ignores the shifts, so a record that keeps its datum's name
// but has shifts of its own is reported as that datum without a method. A pair of empty names
// means no match.
std::pair<UTF8String, UTF8String> DatumTable::FindMatchingTransform(const Datum& datum) {
    const Maps& maps = LoadedMaps();
    const GeodeticTransform& record = datum.GetTransformRecord();
    const GeodeticTransform* own = FindNamed(maps.transformsByKey, TransformKey(record.GetDatumName(), record.GetMethodName()));
    if (own && own->Matches(record, kMatchPrecision)) return {own->GetDatumName(), own->GetMethodName()};
    if (FindMatchingDatum(record).s == record.GetDatumName().s) return {record.GetDatumName(), UTF8String()};
    for (const auto* entry : maps.transformOrder) {
        const GeodeticTransform& t = *entry->second.record;
        if (t.Matches(record, kMatchPrecision)) return {t.GetDatumName(), t.GetMethodName()};
    }
    return {};
}

// ---- lookups of the records ----

Ellipsoid Ellipsoid::FromName(const UTF8String& name) {
    if (const Ellipsoid* e = FindNamed(LoadedMaps().ellipsoidsByName, name.s)) return *e;
    throw DatumError(DatumError::kUnknownDatum);
}

Ellipsoid Ellipsoid::FromEPSG(std::int32_t code) {
    if (const Ellipsoid* e = FindCode(LoadedMaps().ellipsoidsByCode, code)) return *e;
    throw DatumError(DatumError::kUnknownDatum);
}

// A name in both maps means the datum. The ellipsoid fallback yields a datum with no name,
// meridian 0 and code -1.
GeodeticDatum GeodeticDatum::FromName(const UTF8String& name) {
    const Maps& maps = LoadedMaps();
    if (const GeodeticDatum* d = FindNamed(maps.datumsByName, name.s)) return *d;
    if (const Ellipsoid* e = FindNamed(maps.ellipsoidsByName, name.s)) return GeodeticDatum(*e);
    throw DatumError(DatumError::kUnknownDatum);
}

// Datum and ellipsoid codes are tried in turn with the same number, so one present in both maps is
// read as a datum code.
GeodeticDatum GeodeticDatum::FromEPSG(std::int32_t code) {
    const Maps& maps = LoadedMaps();
    if (const GeodeticDatum* d = FindCode(maps.datumsByCode, code)) return *d;
    if (const Ellipsoid* e = FindCode(maps.ellipsoidsByCode, code)) return GeodeticDatum(*e);
    throw DatumError(DatumError::kUnknownDatum);
}

GeodeticTransform GeodeticTransform::FromName(const UTF8String& datumName, const UTF8String& methodName) {
    if (const GeodeticTransform* t = FindNamed(LoadedMaps().transformsByKey, TransformKey(datumName, methodName))) return *t;
    // Without this stop, a mistyped method name would quietly give the datum with zero shifts.
    if (!methodName.empty()) throw DatumError(DatumError::kUnknownDatum);
    return GeodeticTransform(GeodeticDatum::FromName(datumName));
}

// The order of the searches decides what a number means when several maps hold it: transformation,
// then datum, then ellipsoid.
GeodeticTransform GeodeticTransform::FromEPSG(std::int32_t code) {
    const Maps& maps = LoadedMaps();
    if (const GeodeticTransform* t = FindCode(maps.transformsByCode, code)) return *t;
    if (const GeodeticDatum* d = FindCode(maps.datumsByCode, code)) return GeodeticTransform(*d);
    if (const Ellipsoid* e = FindCode(maps.ellipsoidsByCode, code)) return GeodeticTransform(*e);
    throw DatumError(DatumError::kUnknownDatum);
}

// Takes a single string, so a transform is asked for by its whole key, such as "A::B". A plain "A"
// finds the datum or ellipsoid of that name, with zero shifts and scale 1.
Datum Datum::FromName(const UTF8String& name) {
    const Maps& maps = LoadedMaps();
    if (const GeodeticTransform* t = FindNamed(maps.transformsByKey, name.s)) return Datum(*t);
    if (const GeodeticDatum* d = FindNamed(maps.datumsByName, name.s)) return Datum(GeodeticTransform(*d));
    if (const Ellipsoid* e = FindNamed(maps.ellipsoidsByName, name.s)) return Datum(GeodeticTransform(*e));
    throw DatumError(DatumError::kUnknownDatum);
}
