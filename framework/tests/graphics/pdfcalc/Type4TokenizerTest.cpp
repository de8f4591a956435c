/*
 * Checks how calculator program text becomes a tree of operands, and how the lexer beneath takes
 * single numbers and names. The position argument runs through it all: it goes in as the place to
 * start and comes out just past what was taken. Results are mostly compared as text through Show,
 * which writes numbers in shortest form and puts one space between elements, so spacing in the
 * source doesn't matter. Malformed text is expected to raise std::invalid_argument, and its exact
 * message is part of what is checked.
 */
#include "Type4Support.h"

#include "graphics/pdfcalc/PDFLexer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace PDFParser;
using Type4Support::Show;
using Type4Support::Tokenize;

TEST(Type4Operators, EveryNameFindsItsCodeAndNoOtherSpellingDoes) {
    // The place in this table is the operator's code, so abs is 0 and add is 1. Renumbering the
    // codes means reordering the table too.
    const char* const names[kType4OperatorCount] = {
        "abs", "add", "atan", "ceiling", "cos", "cvi", "cvr", "div", "exp", "floor", "idiv", "ln", "log", "mod",
        "mul", "neg", "round", "sin", "sqrt", "sub", "truncate", "and", "bitshift", "eq", "false", "ge", "gt",
        "le", "lt", "ne", "not", "or", "true", "xor", "if", "ifelse", "copy", "dup", "exch", "index", "pop", "roll"};
    for (int code = 0; code < kType4OperatorCount; ++code) {
        EXPECT_EQ(Type4OperatorName(code), names[code]);
        EXPECT_EQ(Type4OperatorCode(names[code]), code);
    }
    // The lookup is case-sensitive and takes whole names only: neither the prefix "ad" nor the
    // longer "add2" finds add. Unknown names give nullopt, while codes out of range give an empty
    // name.
    for (const char* other : {"ADD", "Add", "add2", "ad", "", "begin", "dict"}) EXPECT_EQ(Type4OperatorCode(other), std::nullopt) << other;
    EXPECT_EQ(Type4OperatorName(-1), "");
    EXPECT_EQ(Type4OperatorName(kType4OperatorCount), "");
}

TEST(Type4Tokenizer, ProgramsBecomeProceduresOfRealsOperatorsAndNestedProcedures) {
    using namespace std::string_literals;
    // The text is a std::string because one case holds a NUL byte. In \0004 the octal escape ends
    // after three digits, so it is a NUL followed by the digit 4, and the s suffix keeps what
    // comes after it.
    struct Case { std::string text; const char* procedure; };
    // Braces end a number without any space, leading zeros are dropped, and -0 keeps its sign.
    // Whatever follows the matching brace is not read, so a stray brace or an odd byte there
    // raises nothing.
    const Case cases[] = {
        {"{}", "{ }"},
        {"{ { } }", "{ { } }"},
        {"{ 1 2 add }", "{ 1 2 add }"},
        {"{ 0.5 -.25 3. }", "{ 0.5 -0.25 3 }"},
        {"{ true { 1 } { 2 } ifelse }", "{ true { 1 } { 2 } ifelse }"},
        {"{1{2}3}", "{ 1 { 2 } 3 }"},
        {"{\t1\r\n2\f3\0004 }"s, "{ 1 2 3 4 }"},
        {"{ -0 007 0.1 }", "{ -0 7 0.1 }"},
        {"{ 3.14159265358979323846264338327950288 }", "{ 3.141592653589793 }"},
        {"{ 1 }{ 2 }", "{ 1 }"},
        {"{ 1 } 2 add } %\x80", "{ 1 }"},
    };
    for (const Case& c : cases) {
        std::size_t position = 0;
        const auto procedure = TokenizeType4(c.text, position, c.text.size());
        EXPECT_EQ(Show(procedure), c.procedure) << c.text;
        // For "{ 1 }{ 2 }" the position ends at 5, and byte 4 is the first closing brace.
        EXPECT_EQ(c.text[position - 1], '}') << c.text;
    }
}

TEST(Type4Tokenizer, NumbersAreRealsAndNamesAreOperatorCodes) {
    const auto procedure = Tokenize("{ 1 2 add }");
    const auto& elements = procedure->Expression();
    // An ASSERT, since the lines below index the elements.
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0]->Kind(), OperandKind::Real);
    EXPECT_EQ(elements[0]->Real(), 1.0);
    EXPECT_EQ(elements[1]->Real(), 2.0);
    EXPECT_EQ(elements[2]->Kind(), OperandKind::Operator4);
    EXPECT_EQ(elements[2]->Operator4(), kOpAdd);
    // "true" is an operator like the others, never a boolean literal.
    EXPECT_EQ(Tokenize("{ true }")->Expression()[0]->Operator4(), kOpTrue);
}

TEST(Type4Tokenizer, StopsJustPastTheMatchingBraceAndStartsAtTheGivenOne) {
    const std::string text = "xx{ 1 { 2 } } tail";
    // The outer brace is byte 2 and its match byte 12, so reading must end at 13; the inner
    // closing brace at 10 must not stop it.
    std::size_t position = 2;
    EXPECT_EQ(Show(TokenizeType4(text, position, text.size())), "{ 1 { 2 } }");
    EXPECT_EQ(position, 13u);
    // The end bounds the reading even when the text goes on.
    position = 2;
    // Bytes 2 to 9 hold both opening braces but neither closing one, so the program counts as
    // incomplete.
    EXPECT_THROW(TokenizeType4(text, position, 10), std::invalid_argument);
}

TEST(Type4Tokenizer, MalformedProgramsRaiseTheirTexts) {
    // A start of its own lets one case begin at the very end of its text, where there is no brace
    // to read.
    struct Case { std::string text; std::size_t start; const char* message; };
    // The first byte of an element decides which message comes. A digit, minus or dot starts a
    // number, so "1e5" and "2-1" fail as numbers running into a regular character. A plus starts
    // nothing and is an invalid character, as is a percent sign. A minus at the end of the text
    // and a minus before a space raise different messages.
    const Case cases[] = {
        {" { 1 }", 0, "Do not call TokenizeType4 without opening {"},
        {"", 0, "Do not call TokenizeType4 without opening {"},
        {"{ 1 }", 5, "Do not call TokenizeType4 without opening {"},
        {"{ 1 2 add", 0, "Incomplete FunctionType 4"},
        {"{ { 1 }", 0, "Incomplete FunctionType 4"},
        {"{ +1 }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ 1 % comment\n }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ /add }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ (s) }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ [1] }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ <00> }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ \xC3\xA9 }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ _x }", 0, "Invalid character encountered in parsing FunctionType 4"},
        {"{ 1x }", 0, "Number terminated by regular character in PDF content"},
        {"{ 1.5.2 }", 0, "Number terminated by regular character in PDF content"},
        {"{ 2-1 }", 0, "Number terminated by regular character in PDF content"},
        {"{ 1e5 }", 0, "Number terminated by regular character in PDF content"},
        {"{ Add }", 0, "Unknown operator in PDF content"},
        {"{ add2 }", 0, "Unknown operator in PDF content"},
        {"{ -", 0, "Do not call ParseNumber without numeric content"},
        {"{ - }", 0, "Incomplete number in ParseNumber"},
        {"{ . }", 0, "Do not call ParseNumber without numeric content"},
        {"{ -. }", 0, "Do not call ParseNumber without numeric content"},
        {"{ -x }", 0, "Incomplete number in ParseNumber"},
        {"{ -+1 }", 0, "Incomplete number in ParseNumber"},
    };
    for (const Case& c : cases) {
        std::size_t position = c.start;
        try {
            TokenizeType4(c.text, position, c.text.size());
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(Type4Tokenizer, NumbersBeyondTheDoubleRangeBecomeInfinityOrZero) {
    // 400 nines lie far above the largest double, about 1.8e308, and 400 zeros before the 1 make
    // 1e-401, below the smallest one above zero. Neither is an error.
    const std::string many(400, '9');
    EXPECT_EQ(Show(Tokenize("{ " + many + " -" + many + " 0." + std::string(400, '0') + "1 }")), "{ inf -inf 0 }");
}

TEST(Type4Tokenizer, ProceduresNestedFarDeeperThanTheCallStackComeAndGo) {
    const int depth = 300000;
    // A reader that called itself for each brace would need 300000 nested calls here.
    const std::string text = std::string(depth, '{') + "1" + std::string(depth, '}');
    std::size_t position = 0;
    auto procedure = TokenizeType4(text, position, text.size());
    EXPECT_EQ(position, text.size());
    const Operand* innermost = procedure.get();
    // The walk is a loop over raw pointers because Show calls itself once per level. It starts on
    // level 1, so depth - 1 steps reach the procedure that holds the 1.
    for (int level = 1; level < depth; ++level) innermost = innermost->Expression()[0].get();
    EXPECT_EQ(innermost->Expression()[0]->Real(), 1.0);
    procedure.reset();  // must not recurse once per level
}

TEST(PDFLexer, RegularCharactersAreAllButWhiteSpaceAndDelimiters) {
    // The length is given because the list begins with a NUL, which would otherwise end the string
    // at once. It holds six white-space bytes and ten delimiters.
    const std::string irregular("\0\t\n\f\r ()<>[]{}/%", 16);
    // Bytes from 128 up become negative where char is signed, and must still count as regular.
    for (int c = 0; c < 256; ++c) {
        const bool expected = irregular.find(static_cast<char>(c)) == std::string::npos;
        EXPECT_EQ(IsRegularCharacter(static_cast<char>(c)), expected) << c;
    }
}

TEST(PDFLexer, NumbersAndNamesLeaveThePositionOnTheFirstByteNotTaken) {
    struct Case { const char* text; double value; std::size_t end; };
    // ParseNumber stops without complaint at a byte it can't use: ".5." gives 0.5 and leaves the
    // second dot. Refusing such text is left to TokenizeType4. The sign of -0 is not proved here,
    // as -0.0 == 0.0; the "{ -0 007 0.1 }" case above shows it.
    const Case numbers[] = {{"12.5abc", 12.5, 4}, {"-7", -7, 2}, {"5.", 5, 2}, {".5.", 0.5, 2}, {"0.1", 0.1, 3}, {"-0", -0.0, 2}};
    for (const Case& c : numbers) {
        std::size_t position = 0;
        EXPECT_EQ(ParseNumber(c.text, position, std::char_traits<char>::length(c.text)), c.value) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
    std::size_t position = 1;
    EXPECT_EQ(ParseName("{add2 x", position, 7), "add2");
    EXPECT_EQ(position, 5u);
    // On a byte that can't start a name the result is empty and the position stays, so a caller
    // can't count on moving forward.
    EXPECT_EQ(ParseName("{add2 x", position, 7), "");
    EXPECT_EQ(position, 5u);
}

}  // namespace
