#pragma once
// Expert settings read once from "specialsettings.xml": a copy for all users (the common product
// folder) and one for the current user (the per-user product folder). The per-user value of a
// setting overrides the common one. The files are read on the first call of any accessor, on
// whichever thread asks first, and never again; every setting has a built-in default that holds
// when the files are missing or malformed, lack the setting, or hold a value that does not parse.
//
// A key is names joined by "/": each name but the last selects the first child element of that
// tag, the last names an attribute. "map/max_linear_pixels" is attribute max_linear_pixels of the
// first <map> under the root <specialsettings>. No accessor throws.

#include "runtime/encoding/UTFString.h"
#include "runtime/kvtree/KVTree.h"

namespace SpecialSettings {

// The value of `key` from the user file, else from the common file: true and `value` set when
// one of them has it, false with `value` untouched otherwise. Blanks around the names and empty
// names (a doubled slash) are ignored.
bool Get(const UTF8String& key, UTF8String& value);

// The setting read as a boolean ("1", "true", "yes", "y" / "0", "false", "no", "n", any case)
// or as a real; `defaultValue` when absent or unreadable.
bool GetBool(const char* key, bool defaultValue);
double GetDouble(const char* key, double defaultValue);

// "threading/number_of_cores": the worker count to use, 0 when the setting is absent, 0 or not
// an unsigned number (the environment then decides).
unsigned NumberOfCores();

unsigned MaxLinearPixels();                  // "map/max_linear_pixels", 70000: map image width or height limit
double MaxLinearPoints();                    // "map/max_linear_points", 27648: map size limit in points
double WarnAbovePercentOfPhysicalMemory();   // "map/warn_above_percent_of_physical_memory", 50
double WarnBelowPixelsPerPoint();            // "map/warn_below_pixels_per_point", 0.5
double WarnAbovePixelsPerPoint();            // "map/warn_above_pixels_per_point", 25/3
bool CleanVectorDatabases();                 // "map/clean_vector_databases", true
double DocumentMinLinearPoints();            // "document/min_linear_points", 72
double DocumentMaxLinearPoints();            // "document/max_linear_points", 27648
bool ShowTestMenu();                         // "menu/show_test_menu", false
bool ShowScriptMenu();                       // "menu/show_script_menu", false
bool ShowHistoryMenu();                      // "menu/show_persist_history", false
bool OfferTiffZip();                         // "export/offer_tiff_zip", false

// Reads one settings file: its bytes, made UTF-8 by their byte-order mark, parsed as XML. Throws
// the file and parse errors, and Formatting::Exception "Root XML tag in specialsettings.xml is
// not <specialsettings>" for another root element.
KVTree::NodePtr Load(const UTF8String& path);

// Replaces the settings with those of the two files, loaded by the same rules as at the first
// use (a missing or bad file counts as absent). For tests only; not thread-safe.
void ReloadForTesting(const UTF8String& commonPath, const UTF8String& userPath);

}  // namespace SpecialSettings
