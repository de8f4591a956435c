/*
 * Shows HTML pages as forms and reads back what the user chose, and also turns page files into
 * plain text. A session runs in order: Ready creates a temporary file, Set appends text to it, and
 * Go closes it and navigates there. BeforeNavigate tells the session's own navigation from a
 * click, whose address is parsed into values that FormValue looks up; DocumentComplete ends the
 * loading state. Files are deleted later, through a list of pending paths. Apart from the session,
 * HTMLText scans markup and feeds a TextBuilder, PageFileText brings a file's bytes to UTF-8, and
 * LocalPathOf turns an address into a path.
 */
#include "win/portable/WebForm.h"

#include "runtime/encoding/Encodings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace WebForm {

namespace {

// Both the modulus of the file numbers and the limit of tries, so the search in Ready ends even
// when every name is taken.
constexpr std::uint32_t kNameCount = 100000;

// A character that is no hex digit counts as 0 and is not reported, so a caller that must reject
// bad digits has to test them first, as DecodeReference does.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return 0;
}

// Turns "+" into a space and a percent escape into one code unit, so "a%41+b" gives "aA b". An
// escape cut off by the end of the text stays as it is written.
Text DecodeValue(std::u16string_view raw) {
    Text value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char16_t c = raw[i];
        if (c == u'+') {
            value += u' ';
        } else if (c == u'%' && i + 2 < raw.size()) {
            const int code = HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]);
            // A zero unit never enters the value: an escape that works out to 0 leaves a "%" in
            // its place, and its two digits are still consumed.
            value += code == 0 ? u'%' : char16_t(code);
            i += 2;
        } else {
            value += c;
        }
    }
    return value;
}

Text Ascii(const char* text) { return Text(text, text + std::char_traits<char>::length(text)); }

}  // namespace

// For "page?a=1+2&b" the result is a = "1 2" and b = "". Only values are decoded, names are kept
// as written, and duplicates stay in the list in their order.
FormValues ParseFormValues(std::u16string_view url) {
    FormValues values;
    const std::size_t mark = url.find(u'?');
    if (mark == std::u16string_view::npos) return values;
    std::u16string_view rest = url.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t equals = rest.find(u'=');
        const std::u16string_view name = rest.substr(0, equals);
        // An empty name ends the parsing, and whatever follows it is dropped.
        if (name.empty()) break;
        if (equals == std::u16string_view::npos) {
            values.push_back({Text(name), Text()});
            break;
        }
        rest.remove_prefix(equals + 1);
        const std::size_t ampersand = rest.find(u'&');
        values.push_back({Text(name), DecodeValue(rest.substr(0, ampersand))});
        if (ampersand == std::u16string_view::npos) break;
        rest.remove_prefix(ampersand + 1);
    }
    return values;
}

// A file still open here was made by Ready but never shown by Go. It is closed first and then
// deleted with the others, so the platform object must outlive the session.
Session::~Session() {
    if (fFile) {
        fPlatform.CloseFile(fFile);
        fPending.push_back(fFilePath);
    }
    DeletePendingFiles();
}

void Session::DeletePendingFiles() {
    // A path leaves the list only when DeleteFile returns true; the others are tried again at the
    // next Go or in the destructor.
    std::erase_if(fPending, [&](const Text& path) { return fPlatform.DeleteFile(path); });
}

std::uintptr_t Session::Ready() {
    // A second Ready hands back the file already open and keeps the text written so far.
    if (fFile) {
        fPlatform.DebugText("Webform error: asked for Ready(), but something already is.");
        return fFile;
    }
    const Text folder = fPlatform.TemporaryFolder();
    // The clock only picks where the search starts: a tick count of 1234567 gives 12345, so
    // wbf12345.html is tried first and the following numbers after it.
    std::uint32_t n = fPlatform.TickCount() / 100;
    for (std::uint32_t tried = 0; tried < kNameCount; ++tried, ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "wbf%lu.html", static_cast<unsigned long>(n % kNameCount));
        const Text path = folder + Ascii(name);
        std::uintptr_t handle = 0;
        switch (fPlatform.CreateNewFile(path, handle)) {
        case IPlatform::Created::kCreated:
            fFile = handle;
            fFilePath = path;
            fWritten.clear();
            return fFile;
        // Continues the loop around the switch with the next number; any other failure gives up at
        // once.
        case IPlatform::Created::kNameTaken: continue;
        case IPlatform::Created::kFailed: return 0;
        }
    }
    return 0;
}

std::size_t Session::Set(std::u16string_view text) {
    if (!fFile) {
        fPlatform.DebugText("Webform error: tried to Set, but haven't Ready()ed");
        return 0;
    }
    // Each UTF-16 unit is written low byte first whatever the machine's own order: "A" becomes 41
    // 00. No byte order mark is added here.
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    // Kept beside the file because Go offers the text as fShownHTML once the file is closed.
    fWritten += text;
    return fPlatform.WriteFile(fFile, bytes.data(), bytes.size());
}

void Session::Go(const Text* url) {
    // Must come before this call's own file joins the list, or the page about to be shown would be
    // deleted.
    DeletePendingFiles();
    if (!url && !fFile) {
        fPlatform.DebugText("Webform error: tried to Go, but haven't yet Ready/Set");
        return;
    }
    Text target = url ? *url : fFilePath;
    fShownHTML.clear();
    if (fFile) {
        // Closed before navigating, so that the browser finds a finished file.
        fPlatform.CloseFile(fFile);
        fFile = 0;
        fPending.push_back(fFilePath);
        // With an explicit address the file is not what gets shown, so its text is dropped, though
        // its path is still queued for deletion.
        if (!url) fShownHTML = std::move(fWritten);
        fWritten.clear();
    }
    fShownURL = target;
    // Set before Navigate, because BeforeNavigate and DocumentComplete may be called while it is
    // still running. The assignment also discards flags left from an earlier page.
    fFlags = kOwnNavigation | kLoading | kInGo;
    fPlatform.Navigate(target);
    // If the page finished inside Navigate, DocumentComplete cleared kLoading but held back its
    // notice because of kInGo. It is sent here, once Navigate has returned.
    if (!(fFlags & kLoading)) fPlatform.Notify(kLoaded);
    fFlags &= ~std::uint32_t(kInGo);
}

bool Session::BeforeNavigate(const Text& url) {
    // The flag is good for one navigation: the first call after Go uses it up and returns false,
    // and the next one counts as a click.
    if (fFlags & kOwnNavigation) {
        fFlags &= ~std::uint32_t(kOwnNavigation);
        return false;
    }
    fHasClicked = true;
    fClicked = url;
    // The values are replaced before the notice, so its receiver can already ask FormValue for
    // them.
    fValues = ParseFormValues(url);
    fPlatform.Notify(kClicked);
    return true;
}

void Session::DocumentComplete() {
    fFlags &= ~std::uint32_t(kLoading);
    if (!(fFlags & kInGo)) fPlatform.Notify(kLoaded);
}

// The name must match exactly, case included, and the first of several equal names wins. The
// pointer leads into fValues and goes stale at the next click.
const Text* Session::FormValue(std::u16string_view name) const {
    for (const auto& value : fValues)
        if (value.name == name) return &value.value;
    return nullptr;
}

// ---- page text ------------------------------------------------------------------------------

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Null, surrogates and codes above 0x10FFFF become U+FFFD, so the output stays valid UTF-8. Code
// 0xE9 takes the two-byte branch and gives C3 A9.
void AppendUTF8(std::string& out, std::uint32_t code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

struct NamedReference {
    const char* name;
    std::uint32_t code;
};
constexpr std::array<NamedReference, 22> kNamedReferences{{
    {"amp", '&'},      {"lt", '<'},        {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},     {"deg", 0xB0},     {"middot", 0xB7},
    {"eacute", 0xE9},  {"egrave", 0xE8},   {"auml", 0xE4},    {"ouml", 0xF6},    {"uuml", 0xFC},
    {"szlig", 0xDF},   {"ndash", 0x2013},  {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"hellip", 0x2026}, {"bull", 0x2022},
}};

// Decodes the reference at `html[at]` ("&"); false (nothing consumed) when it is none.
bool DecodeReference(std::string_view html, std::size_t& at, std::string& out) {
    const std::size_t end = html.find(';', at);
    // A distant semicolon belongs to other text: at most 11 characters may stand between "&" and
    // ";".
    if (end == std::string_view::npos || end - at > 12) return false;
    const std::string_view body = html.substr(at + 1, end - at - 1);
    std::uint32_t code = 0;
    if (body.size() >= 2 && body[0] == '#') {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty()) return false;
        for (char c : digits) {
            const int value = hex ? (std::isxdigit(static_cast<unsigned char>(c)) ? HexValue(char16_t(c)) : -1)
                                  : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (value < 0) return false;
            // Held at 0x110000, just above the last code point, so a long run of digits cannot
            // overflow; AppendUTF8 then writes the replacement character.
            code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + std::uint32_t(value), 0x110000);
        }
    } else {
        const auto found = std::find_if(kNamedReferences.begin(), kNamedReferences.end(),
                                        [&](const NamedReference& r) { return body == r.name; });
        if (found == kNamedReferences.end()) return false;
        code = found->code;
    }
    AppendUTF8(out, code);
    // The position moves only on success, so after a false return the caller can treat the "&" as
    // plain text.
    at = end + 1;
    return true;
}

enum class Block { kNone, kLine, kParagraph, kItem, kCell };

Block BlockOf(std::string_view tag) {
    static constexpr std::string_view paragraphs[] = {"p",  "h1", "h2", "h3",         "h4",    "h5",  "h6",
                                                      "ul", "ol", "dl", "blockquote", "table", "pre", "hr"};
    static constexpr std::string_view lines[] = {"br", "div", "tr", "dt", "dd", "title", "center", "address"};
    if (tag == "li") return Block::kItem;
    if (tag == "td" || tag == "th") return Block::kCell;
    if (std::find(std::begin(paragraphs), std::end(paragraphs), tag) != std::end(paragraphs)) return Block::kParagraph;
    if (std::find(std::begin(lines), std::end(lines), tag) != std::end(lines)) return Block::kLine;
    return Block::kNone;
}

// The columns a UTF-8 text takes in a fixed-pitch font: one per code point.
std::size_t Columns(std::string_view text) {
    // Skips UTF-8 continuation bytes (10xxxxxx), so the two bytes of U+00E9 count as one column.
    return std::size_t(std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Builds the text line by line: pending breaks are written only before the next visible text. A
// table's cells are collected and laid out as aligned columns when the table ends, each column
// as wide as its widest cell and two spaces from the next, so that a fixed-pitch view shows it
// as a table.
class TextBuilder {
public:
    void Break(int lines) {
        // Breaks that meet are merged by taking the larger, not added: a closing and an opening
        // paragraph give 2 line ends, not 4. Before any output, and inside a table, they are
        // ignored.
        if (!fTable) fBreaks = std::max(fBreaks, fOut.empty() ? 0 : lines);
    }
    void Cell() {
        if (fTable) {
            if (fRows.empty()) fRows.emplace_back();
            fRows.back().emplace_back();
            fSpace = false;
        } else if (!fLineStart) {
            // Outside a table a cell only asks for a tab, and not at the start of a line.
            fTab = true;
        }
    }
    void Row() {
        if (fTable) fRows.emplace_back();
    }
    void Bullet() { fBullet = true; }
    // Only remembered until visible text follows, so a run of white space shrinks to one space and
    // none is left at the start of a line or cell.
    void Space() { fSpace = fTable ? !CurrentCell().empty() : !fLineStart; }
    void Put(std::string_view text) {
        if (fTable) {
            std::string& cell = CurrentCell();
            if (fSpace && !cell.empty()) cell += ' ';
            fSpace = false;
            cell += text;
            return;
        }
        // What is pending is written in a fixed order: line breaks, bullet, then a tab or a space.
        // Breaks cancel the space and tab noted before them, which would otherwise indent the new
        // line.
        if (fBreaks > 0) {
            fOut.append(std::size_t(fBreaks), '\n');
            fBreaks = 0;
            fLineStart = true;
            fSpace = fTab = false;
        }
        if (fBullet) {
            fOut += "\xE2\x80\xA2 ";
            fBullet = false;
            fLineStart = false;
            fSpace = false;
        }
        if (fTab) fOut += '\t';
        else if (fSpace) fOut += ' ';
        fTab = fSpace = false;
        fOut += text;
        fLineStart = !text.empty() && text.back() == '\n';
    }
    // A table opens (nested ones count as part of the outer) or closes.
    void Table(bool open) {
        if (open) {
            if (fTable++ == 0) fRows.clear();
            return;
        }
        // A closing tag without an open table is ignored, and an inner one only lowers the depth.
        // The depth must be 0 before the layout below, because Break and Put then write to fOut
        // and no longer into a cell.
        if (fTable == 0 || --fTable > 0) return;
        std::vector<std::size_t> widths;
        for (const auto& row : fRows)
            for (std::size_t k = 0; k < row.size(); ++k) {
                if (widths.size() <= k) widths.push_back(0);
                widths[k] = std::max(widths[k], Columns(row[k]));
            }
        for (const auto& row : fRows) {
            std::string line;
            for (std::size_t k = 0; k < row.size(); ++k) {
                line += row[k];
                // Pads to the column's width plus two: with "ab", "c" above "d", "efg" the first
                // column is 2 wide, so "ab" gets 2 spaces and "d" gets 3, and the second column
                // lines up.
                if (k + 1 < row.size()) line.append(widths[k] - Columns(row[k]) + 2, ' ');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            if (line.empty()) continue;
            Break(1);
            Put(line);
        }
        fRows.clear();
    }
    // Closes tables the page left open, since their cells would otherwise never be laid out. Text
    // that is not empty ends in exactly one line end. The result is moved out, so this is the last
    // call on a builder.
    std::string Finish() {
        while (fTable > 0) Table(false);
        while (!fOut.empty() && (fOut.back() == '\n' || fOut.back() == ' ')) fOut.pop_back();
        if (!fOut.empty()) fOut += '\n';
        return std::move(fOut);
    }

private:
    // Creates the missing row or cell, so text standing in a table before its first row or cell
    // tag is kept.
    std::string& CurrentCell() {
        if (fRows.empty()) fRows.emplace_back();
        if (fRows.back().empty()) fRows.back().emplace_back();
        return fRows.back().back();
    }

    std::string fOut;
    // Line ends owed before the next visible text.
    int fBreaks = 0;
    bool fLineStart = true, fSpace = false, fTab = false, fBullet = false;
    // Depth of open tables; anything above 0 sends text into fRows instead of fOut.
    int fTable = 0;
    std::vector<std::vector<std::string>> fRows;
};

}  // namespace

// One pass over the markup in which each round consumes a comment, a tag, a white-space character,
// a reference or a run of text. Broken markup is not reported: an unclosed comment or tag ends the
// text there.
std::string HTMLText(std::string_view html) {
    TextBuilder text;
    std::string skipUntil;  // the closing tag whose contents are dropped
    int preformatted = 0;
    std::size_t at = 0;
    while (at < html.size()) {
        const char c = html[at];
        if (c == '<') {
            if (html.compare(at, 4, "<!--") == 0) {
                const std::size_t end = html.find("-->", at + 4);
                at = end == std::string_view::npos ? html.size() : end + 3;
                continue;
            }
            const std::size_t end = html.find('>', at);
            if (end == std::string_view::npos) break;
            std::size_t n = at + 1;
            const bool closing = n < end && html[n] == '/';
            if (closing) ++n;
            std::string tag;
            while (n < end && (std::isalnum(static_cast<unsigned char>(html[n])))) tag += Lower(html[n++]);
            at = end + 1;
            // Inside dropped contents only the matching closing tag counts; other tags neither
            // break lines nor change the table depth.
            if (!skipUntil.empty()) {
                if (closing && tag == skipUntil) skipUntil.clear();
                continue;
            }
            if (!closing && (tag == "head" || tag == "script" || tag == "style")) {
                const bool selfClosed = end > 0 && html[end - 1] == '/';
                if (!selfClosed) skipUntil = tag;
                continue;
            }
            // Counted because these elements can nest; a stray closing tag cannot take it below 0.
            if (tag == "pre") preformatted += closing ? (preformatted > 0 ? -1 : 0) : 1;
            if (tag == "table") {
                // The table's own paragraph break stands outside it, before and after its rows.
                if (!closing) text.Break(2);
                text.Table(!closing);
                if (closing) text.Break(2);
                continue;
            }
            if (tag == "tr" && !closing) text.Row();
            // Paragraph and line kinds break at the opening and at the closing tag alike, while
            // items and cells act only on opening.
            switch (BlockOf(tag)) {
            case Block::kParagraph: text.Break(2); break;
            case Block::kLine: text.Break(1); break;
            case Block::kItem:
                if (!closing) {
                    text.Break(1);
                    text.Bullet();
                }
                break;
            case Block::kCell:
                if (!closing) text.Cell();
                break;
            case Block::kNone: break;
            }
            continue;
        }
        if (!skipUntil.empty()) {
            ++at;
            continue;
        }
        if (IsSpace(c)) {
            if (preformatted > 0) {
                // In preformatted text white space is output as it stands, except that carriage
                // returns are dropped, so CR LF gives one line end.
                if (c == '\n') text.Put("\n");
                else if (c != '\r') text.Put(std::string_view(&html[at], 1));
            } else {
                text.Space();
            }
            ++at;
            continue;
        }
        std::string run;
        if (c == '&' && DecodeReference(html, at, run)) {
            // Decoded text goes straight to the builder and is not scanned again, so "&lt;" cannot
            // open a tag and a non-breaking space is not collapsed.
            text.Put(run);
            continue;
        }
        const std::size_t start = at;
        while (at < html.size() && html[at] != '<' && html[at] != '&' && !IsSpace(html[at])) ++at;
        // Without this step the position would stay put and the outer loop would never end.
        if (at == start) ++at;  // a lone "&"
        text.Put(html.substr(start, at - start));
    }
    return text.Finish();
}

// Bytes that the mark-based conversion rejects with a runtime error give an empty text.
std::string PageFileText(std::string bytes) {
    try {
        MakeUTF8BasedOnBOM(bytes);
    } catch (const std::runtime_error&) {
        return std::string();
    }
    std::size_t count = 0;
    // Measuring serves only as a test for valid UTF-8; the count itself is not used.
    if (Encodings::MeasureUTF8toUTF16(bytes.data(), bytes.data() + bytes.size(), count) == ConversionOk)
        return bytes;
    std::string latin;
    // Otherwise each byte is taken as the code point of the same number: a lone E9 becomes C3 A9.
    for (unsigned char c : bytes) AppendUTF8(latin, c);
    return latin;
}

// Gives the path of a file address, an empty text for another scheme, and anything else unchanged.
Text LocalPathOf(const Text& url) {
    const auto startsWith = [&](std::u16string_view prefix) {
        if (url.size() < prefix.size()) return false;
        // Units beyond ASCII are compared as 0 and so never match. The prefix itself must be in
        // lower case, as only the address is lowered.
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (char16_t(Lower(char(url[i] < 128 ? url[i] : 0))) != prefix[i]) return false;
        return true;
    };
    if (startsWith(u"file:")) {
        std::u16string_view rest = std::u16string_view(url).substr(5);
        if (rest.starts_with(u"///")) rest.remove_prefix(2);
        else if (rest.starts_with(u"//")) rest.remove_prefix(2);  // a host name: taken as the path's start
        Text path;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            // Unlike in DecodeValue, a "+" stays a plus sign here, as it is an ordinary character
            // in a file name.
            if (rest[i] == u'%' && i + 2 < rest.size()) {
                path += char16_t(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
                i += 2;
            } else {
                path += rest[i];
            }
        }
        // "/C:/folder" is the drive path "C:/folder".
        if (path.size() >= 3 && path[0] == u'/' && path[2] == u':') path.erase(0, 1);
        return path;
    }
    // Any other scheme: letters then ":", more than one letter (a drive letter is a path).
    std::size_t n = 0;
    while (n < url.size() && ((url[n] >= u'a' && url[n] <= u'z') || (url[n] >= u'A' && url[n] <= u'Z'))) ++n;
    // "http:" has four letters before the colon and gives an empty text; "C:" has one and is
    // returned as a path.
    if (n > 1 && n < url.size() && url[n] == u':') return Text();
    return url;
}

}  // namespace WebForm
