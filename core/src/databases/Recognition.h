#pragma once
// Turning a file the user picks into a map database record, and describing a record back to
// the user: the database dialogs, the new-map defaults, the map settings and the style list use
// these. Recognition tries, in this order, the label typesetting database, the metric-line
// database, the vector databases (by file name) and the raster databases, and stops at the
// first kind that accepts the file.

#include "mapdata/reader/VectorDatabaseReader.h"
#include "mapdata/record/DatabaseAttr.h"
#include "mapdata/styles/Path.h"
#include "runtime/encoding/UTFString.h"

namespace DatabaseAttr {

// True: `record` is replaced by a new, active record for the file (vector databases other than
// MCAM get the assigned coverage of Coverage::ForFilename; plate carrée images get filtering).
// False: `message` says why ("The file does not exist", "The file is not a recognized database
// or image format, or is inaccessible", the plate carrée shape message, or "Error trying to read
// file: " and the error's text); the record is unchanged. Never throws.
bool Recognize(const UTF8String& path, Class& record, UTF8String& message);

// Adds the coverages the record's database uses to `set`: the assigned coverage of a vector
// database in mode 1, the coverages an MCAM file holds in mode 0, "Coverage/City" for a
// typesetting database, the paths a metric-line database's elements use, nothing for rasters.
// A file that cannot be found or read adds nothing further; never throws a standard exception.
void CollectCoverages(const Class& record, CoverageSet& set);

// The description the database dialogs show, one line each ending in "\n": the name, an
// inactive note, where the file is (or that it is not found), what the database is with its
// coverages or raster format and extent, or the error that reading it gave, then the assigned
// datum. Never throws for a database that cannot be read.
UTF8String InfoText(const Class& record);

}  // namespace DatabaseAttr

namespace Coverage {

// The coverage the user's coverage lists map the file's path to, else the common lists',
// else "Coverage/Unspecified".
Path ForFilename(const UTF8String& path);

}  // namespace Coverage
