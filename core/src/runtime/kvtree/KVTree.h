#pragma once
// Small trees of tagged nodes with named text properties, and the little XML dialect they are
// stored in: elements with attributes and child elements, comments, and nothing else (no text
// content, no declarations, no entities). All texts are UTF-8 bytes; nothing is converted.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace KVTree {

struct Node {
    explicit Node(std::string tagText) : tag(std::move(tagText)) {}

    // Copies the value of property `name` (exact, case-sensitive) into `value` and returns true;
    // false, with `value` untouched, when the node has no such property.
    bool Get(const std::string& name, std::string& value) const;

    std::string tag;                                    // empty only while under construction
    std::map<std::string, std::string> properties;      // byte-wise order of the names
    std::vector<std::shared_ptr<Node>> children;        // document order
};

using NodePtr = std::shared_ptr<Node>;

// Deepest element nesting the reader accepts; deeper input is a parse error, not a stack overflow.
constexpr unsigned kMaxDepth = 256;

// Appends `node` as an element, indented by `indent` spaces, children by 2 more, each element
// ending in "\n". Properties are written in name order as name="value" (name='value' when the
// value holds a double quote). Throws Formatting::Exception for an unnamed node, and for any
// name or value the reader could not read back (a value with both kinds of quote, a line break
// or a NUL byte; a tag or property name that is not a run of A-Z a-z 0-9 _).
void ToXML(const NodePtr& node, std::string& out, unsigned indent = 0);

// Reads one root element from `text` (which ends at its first NUL byte) and requires nothing but
// white space and comments after it. Throws Formatting::Exception "Error parsing XML: ..." on
// the first error; never repairs input.
NodePtr FromXML(const std::string& text);

// The reader's tokenizer: skips white space (TAB, LF, CR, space, the no-break space C2 A0) and
// comments, then returns a quoted string (quotes included), a name run, a single byte, or the
// empty text at the end of input. Advances `position`. Throws on an unterminated comment or
// string and on a string that spans lines.
std::string NextToken(const char*& position);

}  // namespace KVTree
