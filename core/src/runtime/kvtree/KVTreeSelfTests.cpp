// Self-tests of the key-value tree writer and reader, run from the Test menu.

#include "runtime/kvtree/KVTree.h"
#include "runtime/selftest/UnitTests.h"

#include <memory>
#include <string>

namespace {

// Compares the whole text, which fixes the layout byte for byte: children two spaces deeper, " />"
// for an element without children, and a line end after the root as well.
void TestToXML() {
    auto root = std::make_shared<KVTree::Node>("root");
    root->properties.emplace("z", "0");
    auto c1 = std::make_shared<KVTree::Node>("c1");
    c1->properties.emplace("x", "1");
    c1->properties.emplace("y", "2");
    root->children.push_back(c1);
    root->children.push_back(std::make_shared<KVTree::Node>("c2"));

    std::string xml;
    KVTree::ToXML(root, xml, 0);
    UNIT_TEST_CHECK(xml == "<root z=\"0\">\n  <c1 x=\"1\" y=\"2\" />\n  <c2 />\n</root>\n");
}

void TestFromXML() {
    // The input strays from what ToXML writes: blanks around "=", single quotes, and \302\240, the
    // no-break space C2 A0 in octal, which the reader must skip before the closing tag.
    const KVTree::NodePtr root =
        KVTree::FromXML("<root z = '' >  \n  <c1 x_x=\"123\" y='456' />\n  <c2 /> \302\240 \n</root>\n");
    UNIT_TEST_CHECK(root->tag == "root");
    UNIT_TEST_CHECK(root->properties.size() == 1);
    // Starts as a nonempty text, so the check below proves that Get stored the empty value and did
    // not leave z alone.
    std::string z = "unset";
    UNIT_TEST_CHECK(root->Get("z", z));
    UNIT_TEST_CHECK(z.empty());
    UNIT_TEST_CHECK(root->children.size() == 2);

    const KVTree::Node& c1 = *root->children[0];
    UNIT_TEST_CHECK(c1.tag == "c1");
    UNIT_TEST_CHECK(c1.properties.size() == 2);
    std::string value;
    UNIT_TEST_CHECK(c1.Get("x_x", value) && value == "123");
    UNIT_TEST_CHECK(c1.Get("y", value) && value == "456");
    UNIT_TEST_CHECK(c1.children.empty());

    const KVTree::Node& c2 = *root->children[1];
    UNIT_TEST_CHECK(c2.tag == "c2");
    UNIT_TEST_CHECK(c2.properties.empty());
    UNIT_TEST_CHECK(c2.children.empty());
}

UnitTests::Register gTestToXML("TestToXML", TestToXML);
UnitTests::Register gTestFromXML("TestFromXML", TestFromXML);

}  // namespace
