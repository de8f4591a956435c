/*
 * Reads optional settings from two XML files, one shared by the system's users and one for the
 * current user, and serves them by slash-separated keys. The first Get loads both files through
 * RunOnce; the typed getters go through Typed and Get, so they trigger the load too. A value in
 * the user's tree wins over the common one, and a missing or unusable value yields the default
 * written beside its key.
 */
#include "runtime/settings/SpecialSettings.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/parsing/Parsing.h"
#include "runtime/threads/RunOnce.h"

#include <string>
#include <vector>

namespace SpecialSettings {
namespace {

constexpr const char* kFileName = "specialsettings.xml";

KVTree::NodePtr gCommon;  // from the folder shared by all users
KVTree::NodePtr gUser;    // from the current user's folder
OnceFlag gLoaded;

// Null stands for "no settings", which Lookup treats as a tree without the key.
KVTree::NodePtr LoadOrNothing(const UTF8String& path) {
    if (path.empty()) return nullptr;
    try {
        return Load(path);
    } catch (...) {
        return nullptr;  // absent, unreadable or malformed: the defaults apply
    }
}

void LoadFiles(const UTF8String& commonPath, const UTF8String& userPath) {
    // Each file on its own: a system usually has no common file, and that must not hide the
    // user's settings.
    gCommon = LoadOrNothing(commonPath);
    gUser = LoadOrNothing(userPath);
}

// The settings file in the folder of `kind`; empty (no file) when the system has no such folder.
UTF8String SettingsPath(std::int32_t kind) {
    // Failing to find one folder must not stop the other file from being loaded.
    try {
        const UTF8String folder = File::GetFolderPath(kind);
        return folder.empty() ? UTF8String() : File::Concat(folder, kFileName);
    } catch (...) {
        return UTF8String();
    }
}

void LoadOnce() {
    RunOnce(gLoaded, [] { LoadFiles(SettingsPath(File::kSystemApplicationFolder), SettingsPath(File::kUserApplicationFolder)); });
}

// Follows the pieces before the last as child tags and asks the node reached for the last one.
// "map/max_linear_pixels" goes to the child "map" and gets "max_linear_pixels" there. At each step
// the first child with the tag is taken, so a later sibling of the same name is not searched.
bool Lookup(const KVTree::NodePtr& tree, const std::vector<UTF8String>& pieces, std::string& value) {
    if (!tree || pieces.empty()) return false;
    const KVTree::Node* node = tree.get();
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const KVTree::Node* next = nullptr;
        for (const KVTree::NodePtr& child : node->children)
            if (child->tag == pieces[i].s) { next = child.get(); break; }
        if (!next) return false;
        node = next;
    }
    return node->Get(pieces.back().s, value);
}

// T comes from the default, so its type must match what the reader fills in (hence 0u and 70000u
// below). Text that cannot be read gives the default; it does not fall back to the common file,
// because Get has already chosen the user's value.
template <class T, class Reader>
T Typed(const char* key, T defaultValue, Reader read) {
    try {
        UTF8String text;
        T value{};
        if (Get(key, text) && read(text, value)) return value;
    } catch (...) {
    }
    return defaultValue;
}

}  // namespace

KVTree::NodePtr Load(const UTF8String& path) {
    std::string bytes;
    File::ReadAll(path, bytes);
    // The parser gets UTF-8 without a mark, whichever of the handled encodings the file was saved
    // in.
    MakeUTF8BasedOnBOM(bytes);
    KVTree::NodePtr root = KVTree::FromXML(bytes);
    // Thrown to direct callers of Load; during the normal loading LoadOrNothing turns it into an
    // absent file.
    if (root->tag != "specialsettings")
        Formatting::ThrowException("Root XML tag in specialsettings.xml is not <specialsettings>");
    return root;
}

bool Get(const UTF8String& key, UTF8String& value) {
    LoadOnce();
    std::vector<UTF8String> pieces;
    Parsing::Split(key, pieces, "/");
    std::string found;
    // The common tree is consulted only when the user's has no such key. When neither has it, the
    // caller's value is left untouched.
    if (!Lookup(gUser, pieces, found) && !Lookup(gCommon, pieces, found)) return false;
    value = UTF8String(found);
    return true;
}

bool GetBool(const char* key, bool defaultValue) { return Typed(key, defaultValue, Parsing::Bool); }
double GetDouble(const char* key, double defaultValue) { return Typed(key, defaultValue, Parsing::Double); }

// 0 means not configured; the core look-up then goes on to its other sources.
unsigned NumberOfCores() { return Typed("threading/number_of_cores", 0u, Parsing::Unsigned); }
unsigned MaxLinearPixels() { return Typed("map/max_linear_pixels", 70000u, Parsing::Unsigned); }

double MaxLinearPoints() { return GetDouble("map/max_linear_points", 27648); }
double WarnAbovePercentOfPhysicalMemory() { return GetDouble("map/warn_above_percent_of_physical_memory", 50); }
double WarnBelowPixelsPerPoint() { return GetDouble("map/warn_below_pixels_per_point", 0.5); }
// 25.0 / 3.0 is about 8.33; written with integers it would be cut to 8.
double WarnAbovePixelsPerPoint() { return GetDouble("map/warn_above_pixels_per_point", 25.0 / 3.0); }
bool CleanVectorDatabases() { return GetBool("map/clean_vector_databases", true); }
double DocumentMinLinearPoints() { return GetDouble("document/min_linear_points", 72); }
double DocumentMaxLinearPoints() { return GetDouble("document/max_linear_points", 27648); }
bool ShowTestMenu() { return GetBool("menu/show_test_menu", false); }
bool ShowScriptMenu() { return GetBool("menu/show_script_menu", false); }
bool ShowHistoryMenu() { return GetBool("menu/show_persist_history", false); }
bool OfferTiffZip() { return GetBool("export/offer_tiff_zip", false); }

void ReloadForTesting(const UTF8String& commonPath, const UTF8String& userPath) {
    LoadOnce();  // so that a later first use cannot replace what is set here
    // Replaces both trees, so an empty path clears the settings of that file.
    LoadFiles(commonPath, userPath);
}

}  // namespace SpecialSettings
