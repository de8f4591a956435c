/*
 * Looks up expert settings by slash-separated key in two XML trees and turns the text found into a
 * bool, an unsigned or a double. The first Get loads both files through LoadOnce, and later calls
 * only walk the trees in memory. The user's tree is asked before the common one, so its entry
 * wins. The typed getters go through Typed, which answers with the caller's default when a key is
 * missing or its text does not parse. ReloadForTesting swaps the trees without a lock, so it must
 * not overlap a lookup on another thread.
 */
#include "settings/SpecialSettings.h"

#include "encoding/Encodings.h"
#include "files/FileAccess.h"
#include "files/Folders.h"
#include "formatting/Formatting.h"
#include "threads/RunOnce.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace SpecialSettings {
namespace {

constexpr const char* kFileName = "specialsettings.xml";

// Both trees stay null when their file gave nothing usable; Lookup treats a null tree as one
// without entries.
KVTree::NodePtr gCommon;  // from the folder shared by all users
KVTree::NodePtr gUser;    // from the current user's folder
OnceFlag gLoaded;

KVTree::NodePtr LoadOrNothing(const UTF8String& path) {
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

void LoadOnce() {
    RunOnce(gLoaded, [] {
        UTF8String common, user;
        // A folder that cannot be determined must not make a settings lookup fail: LoadFiles still
        // runs, with whatever paths were built.
        try {
            common = File::Concat(File::GetFolderPath(File::kSystemApplicationFolder), kFileName);
            user = File::Concat(File::GetFolderPath(File::kUserApplicationFolder), kFileName);
        } catch (...) {
        }
        LoadFiles(common, user);
    });
}

// --- Reading setting texts. -----------------------------------------------------------------

bool IsBlank(unsigned char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The text without blanks (including the no-break space C2 A0) at either end.
std::string Trimmed(const std::string& text) {
    // The kept text is the half-open range [begin, end). Each pass drops one blank or one two-byte
    // no-break space, so mixed runs go too: the bytes C2 A0 20 61 20 give begin 3 and end 4,
    // leaving "a". Text that is all blanks ends with begin == end and yields an empty string.
    std::size_t begin = 0, end = text.size();
    for (;;) {
        if (begin < end && IsBlank(text[begin])) ++begin;
        else if (end - begin >= 2 && text[begin] == '\xC2' && text[begin + 1] == '\xA0') begin += 2;
        else break;
    }
    for (;;) {
        if (end > begin && IsBlank(text[end - 1])) --end;
        else if (end - begin >= 2 && text[end - 2] == '\xC2' && text[end - 1] == '\xA0') end -= 2;
        else break;
    }
    return text.substr(begin, end - begin);
}

// The trimmed, non-empty names of a slash-separated key.
std::vector<std::string> SplitKey(const std::string& key) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = key.find('/', start);
        std::string piece = Trimmed(key.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (!piece.empty()) pieces.push_back(std::move(piece));
        // Tested only after the piece is stored, so that the last name is kept. After a trailing
        // slash, start equals key.size(), where substr still returns an empty piece instead of
        // throwing. " map //x/" gives {"map", "x"}.
        if (slash == std::string::npos) return pieces;
        start = slash + 1;
    }
}

bool ReadBool(const std::string& text, bool& value) {
    std::string word = Trimmed(text);
    // Lowers ASCII letters only, so the result does not depend on the locale.
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (word == "1" || word == "true" || word == "yes" || word == "y") return value = true, true;
    if (word == "0" || word == "false" || word == "no" || word == "n") return value = false, true;
    return false;
}

bool ReadUnsigned(const std::string& text, unsigned& value) {
    const std::string digits = Trimmed(text);
    // 4294967295 has ten digits, so longer texts are refused before the 64-bit sum could overflow.
    // Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10) return false;
    std::uint64_t result = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    // Ten digits can still be too many for 32 bits: 4294967296 passes the length test and is
    // refused here.
    if (result > 0xFFFFFFFFu) return false;
    value = static_cast<unsigned>(result);
    return true;
}

bool ReadDouble(const std::string& text, double& value) {
    const std::string number = Trimmed(text);
    if (number.empty()) return false;
    const char* begin = number.c_str();
    char* end = nullptr;
    errno = 0;
    const double result = std::strtod(begin, &end);
    // strtod stops at the first character it cannot use, so the end must match the whole text:
    // "12px" is refused, not read as 12. NaN is refused because comparisons against such a limit
    // would be false.
    if (end != begin + number.size() || std::isnan(result)) return false;
    value = result;
    return true;
}

// Follows all pieces but the last as child tags and asks the node reached for the last one. For
// "map/max_linear_pixels" the loop runs once, to the child "map"; a one-piece key asks the root
// itself. Of several children with the same tag only the first is searched, without backtracking.
bool Lookup(const KVTree::NodePtr& tree, const std::vector<std::string>& pieces, std::string& value) {
    if (!tree || pieces.empty()) return false;
    const KVTree::Node* node = tree.get();
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        const KVTree::Node* next = nullptr;
        for (const KVTree::NodePtr& child : node->children)
            if (child->tag == pieces[i]) { next = child.get(); break; }
        if (!next) return false;
        node = next;
    }
    return node->Get(pieces.back(), value);
}

template <class T, class Reader>
T Typed(const char* key, T defaultValue, Reader read) {
    try {
        UTF8String text;
        T value{};
        // Get has already chosen between the files here, so a user entry with unreadable text
        // gives the default, not the common file's value.
        if (Get(key, text) && read(text.s, value)) return value;
    } catch (...) {
    }
    return defaultValue;
}

}  // namespace

// Throws on failure, unlike the getters; LoadOrNothing is what turns that into a null tree. The
// bytes are converted to UTF-8 before parsing.
KVTree::NodePtr Load(const UTF8String& path) {
    std::string bytes;
    File::ReadAll(path, bytes);
    MakeUTF8BasedOnBOM(bytes);
    KVTree::NodePtr root = KVTree::FromXML(bytes);
    if (root->tag != "specialsettings")
        Formatting::ThrowException("Root XML tag in specialsettings.xml is not <specialsettings>");
    return root;
}

// Leaves value untouched when neither tree has the key.
bool Get(const UTF8String& key, UTF8String& value) {
    LoadOnce();
    const std::vector<std::string> pieces = SplitKey(key.s);
    std::string found;
    if (!Lookup(gUser, pieces, found) && !Lookup(gCommon, pieces, found)) return false;
    value = UTF8String(found);
    return true;
}

bool GetBool(const char* key, bool defaultValue) { return Typed(key, defaultValue, ReadBool); }
double GetDouble(const char* key, double defaultValue) { return Typed(key, defaultValue, ReadDouble); }

// T is deduced from the default, so the u suffix is needed: ReadUnsigned cannot write into an int.
unsigned NumberOfCores() { return Typed("threading/number_of_cores", 0u, ReadUnsigned); }
unsigned MaxLinearPixels() { return Typed("map/max_linear_pixels", 70000u, ReadUnsigned); }

double MaxLinearPoints() { return GetDouble("map/max_linear_points", 27648); }
double WarnAbovePercentOfPhysicalMemory() { return GetDouble("map/warn_above_percent_of_physical_memory", 50); }
double WarnBelowPixelsPerPoint() { return GetDouble("map/warn_below_pixels_per_point", 0.5); }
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
    LoadFiles(commonPath, userPath);
}

}  // namespace SpecialSettings
