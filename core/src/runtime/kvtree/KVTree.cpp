/*
 * Writes a tree of nodes as XML text and reads it back by recursive descent. The reader's only
 * position is one pointer into the text, passed by reference: NextToken moves it past blanks and
 * one token, and ParseElement decides from each token what may follow and calls itself for a
 * child. Writer and reader share IsName, so ToXML refuses names that ParseElement would reject.
 * Syntax errors and unwritable nodes both end in a Formatting::Exception.
 */
#include "runtime/kvtree/KVTree.h"

#include "runtime/formatting/Formatting.h"

#include <cstring>

namespace KVTree {
namespace {

constexpr const char* kLineEnd = "\n";

bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// True for an empty text too. In the reader an empty token means end of input; it passes CheckName
// and is then reported by the next Expect. ToXML tests for empty names itself.
bool IsName(const std::string& text) {
    for (char c : text)
        if (!IsNameByte(c)) return false;
    return true;
}

[[noreturn]] void ParseError(const char* format, const std::string& a1 = {}, const std::string& a2 = {}) {
    throw Formatting::Exception(UTF8String(std::string("Error parsing XML: ") + format), UTF8String(a1),
                                UTF8String(a2));
}

// Skips white space and comments; throws on a comment without its end.
void SkipBlanks(const char*& p) {
    for (;;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == 9 || c == 10 || c == 13 || c == 32) {
            ++p;
        } else if (c == 0xC2 && static_cast<unsigned char>(p[1]) == 0xA0) {
            p += 2;
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            // The search starts after the four opening bytes, so the dashes of "<!-->" cannot
            // serve as the comment's end as well.
            const char* end = std::strstr(p + 4, "-->");
            if (!end) ParseError("Unterminated comment");
            p = end + 3;
        } else {
            return;
        }
    }
}

void Expect(const char* expected, const std::string& found) {
    if (found != expected) ParseError("Expected ^1 but found ^2 instead", expected, found.empty() ? "End of input" : found);
}

void CheckName(const std::string& token) {
    if (!IsName(token)) ParseError("Expected name but found ^1 instead", token);
}

NodePtr ParseElement(const char*& p, unsigned depth) {
    Expect("<", NextToken(p));
    // The root is level 1, so level 256 is accepted and level 257 throws before the recursion goes
    // on.
    if (depth > kMaxDepth) ParseError("Elements nested deeper than ^1 levels", std::to_string(kMaxDepth));
    std::string tag = NextToken(p);
    CheckName(tag);
    auto node = std::make_shared<Node>(std::move(tag));

    for (;;) {
        std::string token = NextToken(p);
        if (token == "/") {
            Expect(">", NextToken(p));
            return node;
        }
        if (token == ">") break;
        CheckName(token);
        Expect("=", NextToken(p));
        std::string value = NextToken(p);
        // The size test comes first because front and back need a nonempty text, and the token is
        // empty at end of input. For x="12" the token has 4 bytes and substr(1, 2) keeps 12.
        if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') || value.back() != value.front())
            ParseError("Expected string but found ^1 instead", value);
        node->properties.emplace(std::move(token), value.substr(1, value.size() - 2));  // first value wins
    }

    for (;;) {
        // Telling a child from the closing tag takes two tokens, "<" and the one after it. When
        // the second is not "/", p goes back so that the recursive call can read its own "<".
        const char* before = p;
        Expect("<", NextToken(p));
        if (NextToken(p) == "/") break;
        p = before;
        node->children.push_back(ParseElement(p, depth + 1));
    }

    const std::string closing = NextToken(p);
    const std::string expected = "/" + node->tag;
    // At end of input "/" + closing would be just "/" and hide the cause; passing the empty text
    // makes Expect report "End of input".
    if (closing.empty()) Expect(expected.c_str(), closing);
    Expect(expected.c_str(), "/" + closing);
    Expect(">", NextToken(p));
    return node;
}

[[noreturn]] void WriteError(const char* format, const std::string& a1) {
    throw Formatting::Exception(UTF8String(format), UTF8String(a1));
}

}  // namespace

bool Node::Get(const std::string& name, std::string& value) const {
    const auto it = properties.find(name);
    if (it == properties.end()) return false;
    value = it->second;
    return true;
}

std::string NextToken(const char*& p) {
    SkipBlanks(p);
    const char c = *p;
    if (c == 0) return {};
    const char* start = p;
    if (c == '"' || c == '\'') {
        for (++p;; ++p) {
            if (*p == 0) ParseError("Unterminated string");
            if (*p == '\r' || *p == '\n') ParseError("Strings may not span lines");
            if (*p == c) break;
        }
        ++p;
    } else if (IsNameByte(c)) {
        while (IsNameByte(*p)) ++p;
    } else {
        ++p;
    }
    return std::string(start, p);
}

// The checks run while the text is being built, so after an exception `out` keeps whatever was
// appended before the failing name or value.
void ToXML(const NodePtr& node, std::string& out, unsigned indent) {
    if (node->tag.empty()) Formatting::ThrowException("Cannot convert unnamed node to XML element");
    if (!IsName(node->tag)) WriteError("Cannot write XML element named ^1", node->tag);

    out.append(indent, ' ');
    out += '<';
    out += node->tag;
    for (const auto& [name, value] : node->properties) {
        if (name.empty() || !IsName(name)) WriteError("Cannot write XML attribute named ^1", name);
        // The length 3 is given so that NUL belongs to the set; built from the plain literal, the
        // set would end before it.
        if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
            WriteError("Cannot write XML attribute ^1: its value holds a line break or NUL", name);
        const bool hasDouble = value.find('"') != std::string::npos;
        if (hasDouble && value.find('\'') != std::string::npos)
            WriteError("Cannot write XML attribute ^1: its value holds both kinds of quote", name);
        const char quote = hasDouble ? '\'' : '"';
        out += ' ';
        out += name;
        out += '=';
        out += quote;
        out += value;
        out += quote;
    }
    if (node->children.empty()) {
        out += " />";
    } else {
        out += '>';
        out += kLineEnd;
        for (const NodePtr& child : node->children) ToXML(child, out, indent + 2);
        out.append(indent, ' ');
        out += "</";
        out += node->tag;
        out += '>';
    }
    out += kLineEnd;
}

NodePtr FromXML(const std::string& text) {
    const char* p = text.c_str();
    NodePtr root = ParseElement(p, 1);
    const std::string token = NextToken(p);
    if (!token.empty()) ParseError("Unexpected token ^1 after root element ^2", token, root->tag);
    return root;
}

}  // namespace KVTree
