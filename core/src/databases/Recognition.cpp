/*
 * Turns a file into a database record, and a record back into text or a set of coverages.
 * Recognize tries the kinds in a fixed order and builds the record; Relink runs it on another file
 * and takes over just the link. CollectCoverages and InfoText go by the kind stored in the record,
 * resolving its link where a file has to be opened. Standard exceptions from the readers end here
 * as a message, an error line or a set left as far as it got.
 */
#include "databases/Recognition.h"

#include "databases/RasterDatabaseProbe.h"
#include "mapdata/metric/MetricLineDatabase.h"
#include "mapdata/styles/BuiltInPaths.h"
#include "mapdata/styles/CoverageMapper.h"
#include "mapdata/typeset/TypesetDatabase.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/numbertext/AngleText.h"

#include "LumRasterFormat/LumRasterFormat.h"

#include <exception>
#include <string>
#include <vector>

namespace DatabaseAttr {
namespace {

const char* const kNotRecognized = "The file is not a recognized database or image format, or is inaccessible";

// Sets the link, the active flag and the kind; coverage mode, coverage and filtering keep their
// defaults until the caller sets them.
Class NewRecord(const UTF8String& path, std::int32_t kind) {
    Class record;
    record.fLink.SetPath(path);
    record.fActive = true;
    record.fKind = kind;
    return record;
}

// On true, `found` is the path to open. It can differ from the stored fLink.fPath, which is why
// callers open `found` and InfoText compares the two.
bool FindFile(const Class& record, UTF8String& found) {
    return record.fLink.Resolve(&found, [](const UTF8String& path) { return File::Exist(path); });
}

// Reads every segment once: the formats known by their name alone are only known to be what
// their name says once their content has been read.
void ReadThrough(VectorDatabaseReader& reader, const UTF8String& coverage) {
    NextSegment* source = reader.GetSegmentSource(coverage);
    if (!source) return;
    std::vector<DBSegment> points;
    int count = 0;
    Path found;
    // The segments are thrown away; the loop matters for the exceptions reading may raise, which
    // travel up to InfoText and become an error line below the format already shown.
    while (source->Next(points, count, found) != NextSegment::kEndOfData) {
    }
}

// The text of one half of a datum: its name, its EPSG code, both, or the custom mark.
std::string NameAndCode(const UTF8String& name, std::int32_t code) {
    // A code of -1 means none. "WGS 84" with 7030 gives "WGS 84, EPSG Code 7030", with -1 just
    // "WGS 84"; an empty name with 7030 gives "EPSG Code 7030".
    const std::string epsg = code == -1 ? std::string() : Formatting::Printf("EPSG Code %04d", code).s;
    if (name.empty()) return code == -1 ? "Custom (click Assign Datum for details)" : epsg;
    return code == -1 ? name.s : name.s + ", " + epsg;
}

// The lines of step "by kind" of the information text.
class InfoLines {
public:
    explicit InfoLines(std::string& text) : fText(text) {}

    void Line(const std::string& line) {
        fText += line;
        fText += '\n';
    }

    // Goes by the stored kind and does not recognize the file anew. If that kind's reader does not
    // accept the file, nothing is marked as shown, and InfoText adds the not-recognized line
    // unless an error was reported.
    void Describe(const Class& record, const UTF8String& path) {
        switch (record.fKind) {
            case kVectorDatabase: return DescribeVector(record, path);
            case kTextDatabase:
                if (Typeset::IsTypesetDatabase(path)) Shown("Text database: " + Typeset::FormatName().s);
                return;
            case kMetricLineDatabase: return DescribeMetricLines(path);
            case kRasterDatabase:
            case kRasterImage: return DescribeRaster(record, path);
            default: return;
        }
    }

    void Error(const char* what) {
        Line(Formatting::Substitute("ERROR trying to read file: ^1", UTF8String(what)).s);
        fReported = true;
    }

    // Coverage lines do not count, since they go through Line and not Shown: a list of coverages
    // without a format line still gets the not-recognized line.
    bool ShownOrReported() const { return fShown || fReported; }
    bool ComplexBoundary() const { return fComplexBoundary; }

private:
    void Shown(const std::string& line) {
        Line(line);
        fShown = true;
    }

    void DescribeVector(const Class& record, const UTF8String& path) {
        VectorDatabaseReader reader(path);
        if (reader.fFormat != VectorDatabaseReader::kUnrecognized)
            Shown("Vector database: " + VectorDatabaseReader::FormatName(reader.fFormat).s);
        CoverageSet coverages;
        UTF8String error;
        // False means collecting stopped early. What was found until then is still listed,
        // followed by the error, and the read-through is skipped.
        const bool complete = reader.CollectCoverages(record.fCoverage, coverages, &error);
        const char* const label = record.fCoverageMode == kAssignedCoverage ? "Assigned coverage: " : "Coverage: ";
        for (const Path& coverage : coverages) Line(label + coverage.GetString().s);
        if (!complete) return Error(error.c_str());
        // MCAM files were read whole to collect their coverages; the others only now.
        if (reader.fFormat != VectorDatabaseReader::kMCAM) ReadThrough(reader, record.fCoverage);
    }

    void DescribeMetricLines(const UTF8String& path) {
        const MetricLineDatabase database(path);
        if (!database.IsMetricLineDatabase()) return;
        Shown("Metric Line database");
        CoverageSet coverages;
        database.GetUsedCoverages(coverages);
        for (const Path& coverage : coverages) Line("Coverage: " + coverage.GetString().s);
    }

    void DescribeRaster(const Class& record, const UTF8String& path) {
        const RasterDatabaseInfo raster = ProbeRasterDatabase(path);
        if (!raster.readable) return;
        Shown("Raster database: " + raster.format.s);
        Line(Formatting::Printf("Format: %s, %u bps, %u by %u pixels", LumRasterFormat::ColorSpaceName(raster.colorSpace),
                                raster.bitsPerSample, raster.width, raster.height)
                 .s);
        if (record.fKind == kRasterImage) Line(record.fFiltering ? "Filtering: enabled" : "Filtering: disabled");
        // Such a database has no west, north, east and south to print. The flag also changes the
        // datum line InfoText writes when no datum is assigned.
        if (raster.generalReprojection) {
            fText += "Extents: Complex Boundary\n";
            fComplexBoundary = true;
            return;
        }
        // The north-west corner comes first, then the south-east, each as latitude, longitude; a
        // file without its own extent shows 90, -180 to -90, 180.
        fText += "Extents: (" + Formatting::DMSLatitude(raster.north).s + "," + Formatting::DMSLongitude(raster.west).s +
                 ") to (" + Formatting::DMSLatitude(raster.south).s + "," + Formatting::DMSLongitude(raster.east).s + ")\n";
    }

    // The caller's string, which must outlive this object. Lines are appended at once, so those
    // written before an exception stay in the text.
    std::string& fText;
    bool fShown = false;
    bool fReported = false;
    bool fComplexBoundary = false;
};

}  // namespace

bool Recognize(const UTF8String& path, Class& record, UTF8String& message) {
    if (!File::Exist(path)) {
        message = "The file does not exist";
        return false;
    }
    try {
        // The first kind that accepts the file wins, so reordering these tests can change what a
        // file is taken for. An exception from one test ends the whole attempt; the later kinds
        // are not tried.
        if (Typeset::IsTypesetDatabase(path)) {
            record = NewRecord(path, kTextDatabase);
            return true;
        }
        if (MetricLineDatabase(path).IsMetricLineDatabase()) {
            record = NewRecord(path, kMetricLineDatabase);
            return true;
        }
        if (const VectorDatabaseReader vector(path); vector.fFormat != VectorDatabaseReader::kUnrecognized) {
            // Built aside and moved into `record` once complete, so that an exception from the
            // coverage lookup leaves the caller's record unchanged.
            Class recognised = NewRecord(path, kVectorDatabase);
            if (vector.fFormat != VectorDatabaseReader::kMCAM) {
                recognised.fCoverageMode = kAssignedCoverage;
                recognised.fCoverage = Coverage::ForFilename(path).GetString();
            }
            record = std::move(recognised);
            return true;
        }
        const RasterDatabaseInfo raster = ProbeRasterDatabase(path);
        if (raster.readable) {
            // Raw images and general reprojection databases both become kRasterDatabase with
            // filtering off; plate carrée images become kRasterImage with it on.
            Class recognised = NewRecord(path, raster.plateCarreeImage ? kRasterImage : kRasterDatabase);
            recognised.fFiltering = raster.plateCarreeImage;
            record = std::move(recognised);
            return true;
        }
        // This case also has `readable` false, so it must be told apart before the general message
        // is set.
        if (raster.wrongProportions) {
            message = Formatting::Printf(
                "Images used as plate carrée databases must be twice as wide as they are high, but this image is %u by "
                "%u pixels",
                raster.width, raster.height);
            return false;
        }
        message = kNotRecognized;
    } catch (const std::exception& e) {
        message = Formatting::Substitute("Error trying to read file: ^1", UTF8String(e.what()));
    } catch (...) {
        message = kNotRecognized;
    }
    return false;
}

// Recognizes the new file into a scratch record, so a failure leaves this one untouched. The
// coverage mode is compared as well as the kind: an MCAM file cannot replace a vector database
// with an assigned coverage, though both are kVectorDatabase. On success fLink alone changes; the
// coverage, filtering, active flag and datum keep their values.
bool Class::Relink(const UTF8String& newPath, UTF8String& message) {
    Class fresh;
    if (!Recognize(newPath, fresh, message)) return false;
    if (fresh.fKind != fKind || fresh.fCoverageMode != fCoverageMode) {
        message =
            "Cannot relink because the new file isn't the same type of database as the original file was.  Consider "
            "removing the old database and then adding the new one.";
        return false;
    }
    fLink = fresh.fLink;
    return true;
}

void CollectCoverages(const Class& record, CoverageSet& set) {
    try {
        UTF8String path;
        switch (record.fKind) {
            case kVectorDatabase:
                // An assigned coverage is held in the record, so it is added even when the file is
                // gone; the other mode has to open the file.
                if (record.fCoverageMode == kAssignedCoverage) {
                    set.insert(Path::Intern(record.fCoverage));
                } else if (FindFile(record, path)) {
                    VectorDatabaseReader reader(path);
                    if (reader.fFormat != VectorDatabaseReader::kUnrecognized) reader.CollectCoverages(record.fCoverage, set);
                }
                break;
            case kTextDatabase: set.insert(StylePath::kCoverageCity); break;
            case kMetricLineDatabase:
                if (FindFile(record, path)) {
                    const MetricLineDatabase database(path);
                    if (database.IsMetricLineDatabase()) database.GetUsedCoverages(set);
                }
                break;
            default: break;
        }
    } catch (const std::exception&) {
        // The style list shows what could be collected; the information text shows the error.
    }
}

UTF8String InfoText(const Class& record) {
    std::string text;
    // `lines` writes straight into `text`, so what Describe added before throwing is still there
    // when the catch blocks run.
    InfoLines lines(text);
    lines.Line("Name: " + record.fLink.NameWithoutPath().s);
    if (!record.fActive) lines.Line("INACTIVE: will not draw on map");
    UTF8String found;
    if (!FindFile(record, found)) {
        lines.Line("DATABASE FILE NOT FOUND");
        lines.Line("Original location: " + record.fLink.fPath.s);
    } else {
        if (found.s == record.fLink.fPath.s) {
            lines.Line("Location: " + found.s);
        } else {
            lines.Line("Found at: " + found.s);
            lines.Line("Original location: " + record.fLink.fPath.s);
        }
        try {
            lines.Describe(record, found);
        } catch (const std::exception& e) {
            lines.Error(e.what());
        } catch (...) {
            // Not an error the user can be told about; the not-recognised line follows.
        }
        if (!lines.ShownOrReported()) lines.Line(std::string("ERROR: ") + kNotRecognized);
    }
    // ComplexBoundary() is true only if Describe reached such a raster in this call; a file that
    // was not found therefore gets the projection wording.
    if (!record.fDatum) {
        lines.Line(lines.ComplexBoundary() ? "Assigned Datum: None (Datum from database will be used)"
                                           : "Assigned Datum: None (Datum of projection will be used)");
    } else {
        const GeodeticTransform& transform = record.fDatum->GetTransformRecord();
        const std::int32_t datumCode = transform.IsSet() ? transform.GetEPSGCode() : -1;
        lines.Line(Formatting::Substitute("Assigned Datum:\n    Ellipsoid: ^1\n    Datum: ^2",
                                          UTF8String(NameAndCode(transform.GetName(), transform.GetEllipsoidEPSGCode())),
                                          UTF8String(NameAndCode(transform.GetDatumName(), datumCode)))
                       .s);
    }
    return UTF8String(text);
}

}  // namespace DatabaseAttr

namespace Coverage {

Path ForFilename(const UTF8String& path) {
    Path coverage;
    // The user's mapper is asked first, so its answer overrides the system's. The fixed fallback
    // means Recognize has a coverage to assign even when neither maps the path.
    if (GetUserCoverageMapper().MapFilenameToCoverage(path, coverage)) return coverage;
    if (GetSystemCoverageMapper().MapFilenameToCoverage(path, coverage)) return coverage;
    return StylePath::kCoverageUnspecified;
}

}  // namespace Coverage
