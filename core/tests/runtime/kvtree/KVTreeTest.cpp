/*
 * Tests the tree of tagged nodes and its XML form in both directions. Trees are built by hand and
 * written with ToXML, or parsed from text with FromXML, and many cases compare the exact output or
 * error message. The writer and reader are held to one contract: what the writer accepts must read
 * back unchanged, and what could not be read back is refused with an error. The last cases push
 * nesting to its limit, on the test's own thread and on a worker.
 */
#include "runtime/kvtree/KVTree.h"

#include "runtime/selftest/UnitTests.h"
#include "runtime/threads/thread_base.h"

#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using KVTree::Node;
using KVTree::NodePtr;

NodePtr MakeNode(const char* tag) { return std::make_shared<Node>(tag); }

// ToXML appends to its output, so the text starts out empty here; the 0 is the indentation of the
// root.
std::string Write(const NodePtr& node) {
    std::string out;
    KVTree::ToXML(node, out, 0);
    return out;
}

// Turns the outcome into a string, so that success can stand in the same table as the error
// messages.
std::string ParseErrorOf(const std::string& text) {
    try {
        KVTree::FromXML(text);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Builds a chain of elements, each inside the one before. The last start tag loses its closing
// bracket and becomes a self-closing element, so only depth - 1 end tags follow. The depth must be
// at least 1, as back() needs a character to replace.
std::string Nested(unsigned depth) {
    std::string text;
    for (unsigned i = 0; i < depth; ++i) text += "<a>";
    text.back() = ' ';
    text += "/>";
    for (unsigned i = 1; i < depth; ++i) text += "</a>";
    return text;
}

TEST(KVTree, RegisteredSelfTestsPass) { ExpectRegisteredSelfTestsPass({"TestToXML", "TestFromXML"}); }

TEST(KVTree, GetLeavesValueUntouchedWhenMissing) {
    Node node("n");
    node.properties["Name"] = "v";
    std::string value = "kept";
    // Names are case-sensitive: the property is stored with a capital N, so this lookup misses.
    EXPECT_FALSE(node.Get("name", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(node.Get("Name", value));
    EXPECT_EQ(value, "v");
}

TEST(KVTree, WriterOrdersPropertiesByteWise) {
    auto node = MakeNode("n");
    node->properties["b"] = "2";
    node->properties["a"] = "1";
    node->properties["Z"] = "0";
    // Byte order puts capitals before small letters, and the order of insertion, b first, does not
    // matter.
    EXPECT_EQ(Write(node), "<n Z=\"0\" a=\"1\" b=\"2\" />\n");
}

TEST(KVTree, WriterAppendsAndIndents) {
    auto root = MakeNode("r");
    auto child = MakeNode("c");
    child->children.push_back(MakeNode("g"));
    root->children.push_back(child);
    std::string out = "prefix\n";
    KVTree::ToXML(root, out, 1);
    // The base indentation of 1 applies to the root, and each level adds two spaces: 1, 3 and 5. A
    // node without children becomes a single self-closing element.
    EXPECT_EQ(out, "prefix\n <r>\n   <c>\n     <g />\n   </c>\n </r>\n");
}

TEST(KVTree, WriterQuotesSoTheReaderCanReadBack) {
    // The last value holds a no-break space, which the tokenizer skips as a blank between tokens
    // but which must survive inside quotes.
    const std::string values[] = {"", "plain", "it's", "say \"hi\"", "\302\240 utf-8 \xE2\x82\xAC"};
    for (const std::string& value : values) {
        auto node = MakeNode("n");
        node->properties["v"] = value;
        const std::string xml = Write(node);
        std::string back;
        // For the empty value, back already equals what is expected, so only the result of Get
        // proves that the attribute was found.
        ASSERT_TRUE(KVTree::FromXML(xml)->Get("v", back)) << xml;
        EXPECT_EQ(back, value) << xml;
    }
    auto node = MakeNode("n");
    node->properties["v"] = "say \"hi\"";
    // Nothing is escaped: a value with double quotes is put in single ones instead, which is why a
    // value with both kinds is refused.
    EXPECT_EQ(Write(node), "<n v='say \"hi\"' />\n");
}

TEST(KVTree, WriterRefusesWhatCannotBeReadBack) {
    // Each row breaks a single rule and is otherwise valid, so its message can come from that rule
    // alone. The value is a std::string built with an explicit length where it has to hold a NUL.
    struct Case { const char* tag; std::string name, value, message; };
    const Case cases[] = {
        {"", "a", "1", "Cannot convert unnamed node to XML element"},
        {"a-b", "a", "1", "Cannot write XML element named a-b"},
        {"n", "", "1", "Cannot write XML attribute named "},
        {"n", "x y", "1", "Cannot write XML attribute named x y"},
        {"n", "v", "it's \"so\"", "Cannot write XML attribute v: its value holds both kinds of quote"},
        {"n", "v", "two\nlines", "Cannot write XML attribute v: its value holds a line break or NUL"},
        {"n", "v", "cr\r", "Cannot write XML attribute v: its value holds a line break or NUL"},
        {"n", "v", std::string("nul\0x", 5), "Cannot write XML attribute v: its value holds a line break or NUL"},
    };
    for (const Case& c : cases) {
        auto node = MakeNode(c.tag);
        node->properties[c.name] = c.value;
        std::string out;
        try {
            KVTree::ToXML(node, out, 0);
            // Without this, a row that raises no error would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(KVTree, UnnamedChildIsRefused) {
    auto root = MakeNode("r");
    // The root itself is valid, so the error has to come from writing the child.
    root->children.push_back(MakeNode(""));
    std::string out;
    EXPECT_THROW(KVTree::ToXML(root, out, 0), std::exception);
}

TEST(KVTree, TokenizerForms) {
    // The first comment does not end at its own opening dashes but at the arrow after the c.
    // Quotes stay part of a string token, a stray byte such as E2 is a token by itself, and the
    // two bytes after it are a no-break space, which is skipped.
    const char* text = " <!--> c -->\t\r\n<ab_1\"x y\"'q'=/\xE2\302\240>";
    const char* p = text;
    const char* expected[] = {"<", "ab_1", "\"x y\"", "'q'", "=", "/", "\xE2", ">", ""};
    for (const char* token : expected) EXPECT_EQ(KVTree::NextToken(p), token);
    EXPECT_EQ(KVTree::NextToken(p), "");  // stays at the end
}

TEST(KVTree, ReaderAcceptsBlanksAndCommentsBetweenTokens) {
    // The bracket, the slash and the name are separate tokens, so blanks may stand between them
    // even in an end tag.
    const NodePtr root = KVTree::FromXML(
        "<!-- lead --> < root <!-- between --> a = \"1\" b='x\"y' a=\"2\" >\n"
        "  <!-- <c/> is commented out -->\n"
        "  < child / >\n"
        "  <other></other>\n"
        "< / root > <!-- trail -->\n");
    EXPECT_EQ(root->tag, "root");
    std::string value;
    EXPECT_TRUE(root->Get("a", value));
    EXPECT_EQ(value, "1");  // the first of a repeated attribute stays
    EXPECT_TRUE(root->Get("b", value));
    EXPECT_EQ(value, "x\"y");
    // The element inside the comment must not be counted.
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->tag, "child");
    EXPECT_EQ(root->children[1]->tag, "other");
    EXPECT_TRUE(root->children[1]->children.empty());
}

TEST(KVTree, ReaderStopsAtFirstNul) {
    // The length is given because the string would otherwise end at the NUL and the reader would
    // never meet the garbage: 5 characters, the NUL and 7 more make 13.
    const std::string text("<a />\0garbage", 13);
    EXPECT_EQ(KVTree::FromXML(text)->tag, "a");
}

// The end of the text is named in words where a fixed token was expected, but shows as nothing
// where a string was, as in the row that stops right after x=.
TEST(KVTree, ReaderErrorsHaveExactMessages) {
    struct Case { std::string text, message; };
    const Case cases[] = {
        {"", "Error parsing XML: Expected < but found End of input instead"},
        {" \n<!-- only a comment -->\t", "Error parsing XML: Expected < but found End of input instead"},
        {"<a></b>", "Error parsing XML: Expected /a but found /b instead"},
        {"<a>", "Error parsing XML: Expected < but found End of input instead"},
        {"<a></", "Error parsing XML: Expected /a but found End of input instead"},
        {"<a></a", "Error parsing XML: Expected > but found End of input instead"},
        {"<a/><b/>", "Error parsing XML: Unexpected token < after root element a"},
        {"<?xml version=\"1.0\"?><a/>", "Error parsing XML: Expected name but found ? instead"},
        {"<a x=1/>", "Error parsing XML: Expected string but found 1 instead"},
        {"<a x/>", "Error parsing XML: Expected = but found / instead"},
        {"<a x=", "Error parsing XML: Expected string but found  instead"},
        {"<a-b/>", "Error parsing XML: Expected name but found - instead"},
        {"<a>text</a>", "Error parsing XML: Expected < but found text instead"},
        {"<a x=\"1\ny\"/>", "Error parsing XML: Strings may not span lines"},
        {"<a x=\"1\ry\"/>", "Error parsing XML: Strings may not span lines"},
        {"<a x=\"1", "Error parsing XML: Unterminated string"},
        {"<a/><!-- open", "Error parsing XML: Unterminated comment"},
        {"<!---><a/>", "Error parsing XML: Unterminated comment"},
        {"<a/>\0<!-- cut by the NUL -->", "(no error)"},
        {"<a x='1' x=2/>", "Error parsing XML: Expected string but found 2 instead"},
        {"<a>\xEF\xBB\xBF<b/></a>", "Error parsing XML: Expected < but found \xEF instead"},
        {"<", "Error parsing XML: Expected = but found End of input instead"},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseErrorOf(c.text), c.message) << c.text;
}

TEST(KVTree, NestingIsLimited) {
    const NodePtr deepest = KVTree::FromXML(Nested(KVTree::kMaxDepth));
    // The root counts as level 1, so the walk down the first children starts there.
    unsigned depth = 1;
    for (NodePtr n = deepest; !n->children.empty(); n = n->children[0]) ++depth;
    EXPECT_EQ(depth, KVTree::kMaxDepth);
    EXPECT_EQ(ParseErrorOf(Nested(KVTree::kMaxDepth + 1)), "Error parsing XML: Elements nested deeper than 256 levels");
    // Absurd nesting of unclosed start tags fails the same way, without exhausting the stack.
    std::string bomb;
    for (int i = 0; i < 1000000; ++i) bomb += "<a>";
    EXPECT_EQ(ParseErrorOf(bomb), "Error parsing XML: Elements nested deeper than 256 levels");
}

TEST(KVTree, DeepestDocumentParsesAndWritesOnAWorkerStack) {
    std::string result;
    // The worker only fills in the result, which is read after Join; the checks stay on the test's
    // thread.
    auto thread = MakeFunctionalThread([&result] {
        const NodePtr root = KVTree::FromXML(Nested(KVTree::kMaxDepth));
        KVTree::ToXML(root, result, 0);
        // Parsing the written text again shows that the deepest tree survives the round trip.
        KVTree::FromXML(result);
    });
    thread->Start();
    thread->Join();
    EXPECT_EQ(thread->GetState(), thread_base::kFinished);
    EXPECT_EQ(result.substr(0, 8), "<a>\n  <a");
}

}  // namespace
