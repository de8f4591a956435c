/*
 * Checks how PDF page content is cut into tokens and which error each sort of malformed text
 * raises. Tokenize returns a list of kinds and a separate, shorter list of operands; Show walks
 * the two together and calls ShowOperand, so a table row can state its expected result as plain
 * text. Other tests cover the operator words, the typed accessors of an operand, the nesting
 * limit, and the low-level helpers, which advance a position owned by the caller.
 */
#include "controller/pdfimport/PDFContentOperands.h"
#include "controller/pdfimport/PDFContentTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace PDFParser;

// One operand as text: reals as %g, names with their slash, strings in parentheses with bytes
// outside printable ASCII as \ooo, operators as their words.
std::string ShowOperand(const Operand& operand) {
    std::ostringstream out;
    switch (operand.Kind()) {
    // The stream's default format drops trailing zeros and keeps a negative zero's sign, hence the
    // expected texts 7.25 and -0.
    case OperandKind::Real: out << operand.Real(); break;
    case OperandKind::Name: out << '/' << operand.Name(); break;
    case OperandKind::String:
        out << '(';
        for (const char c : operand.String()) {
            // Plain char may be signed. Without the cast a byte such as 0xAB could be negative,
            // and both the range test and the shifts would go wrong.
            const auto b = static_cast<unsigned char>(c);
            // Parentheses and backslashes are printable and go out unescaped, so the string a)b is
            // shown as (a)b).
            if (b >= 32 && b < 127) {
                out << c;
            } else {
                // Three octal digits, highest first: 0xAB is 171, which gives 2, 5 and 3, shown as
                // \253.
                out << '\\' << (b >> 6) << ((b >> 3) & 7) << (b & 7);
            }
        }
        out << ')';
        break;
    case OperandKind::Array: {
        out << '[';
        const char* sep = "";
        for (const auto& e : operand.Array()) {
            out << sep << ShowOperand(*e);
            sep = " ";
        }
        out << ']';
        break;
    }
    case OperandKind::Dictionary:
        out << "<<";
        // The entries follow the dictionary's own order, not that of the source text: the table
        // below has B written before A and expects A first.
        for (const auto& [key, value] : operand.Dictionary()) out << " /" << key << ' ' << ShowOperand(*value);
        out << " >>";
        break;
    case OperandKind::Operator: out << OperatorWord(operand.Operator()); break;
    // Booleans and calculator operators end up here, among others.
    default: out << "?"; break;
    }
    return out.str();
}

// The token list as text, the kinds that carry no operand as "<<(open)" and "[(open)".
std::string Show(const TokenList& tokens) {
    std::string text;
    // Runs separately from the loop over the kinds, because an opening bracket has a kind but no
    // operand.
    std::size_t operand = 0;
    for (const TokenKind kind : tokens.fKinds) {
        if (!text.empty()) text += ' ';
        if (kind == TokenKind::StartArray) {
            text += "[(open)";
        } else if (kind == TokenKind::StartDict) {
            text += "<<(open)";
        } else {
            // at() throws if the kinds ask for more operands than there are. The check after the
            // loop catches the opposite case, operands left over.
            text += ShowOperand(*tokens.fOperands.at(operand++));
        }
    }
    EXPECT_EQ(operand, tokens.fOperands.size());
    return text;
}

TEST(ContentOperators, EveryWordFindsItsValueAndOnlyThoseWordsAreOperators) {
    // The position in this table is the operator's numeric value, so a change to the order of the
    // enumeration must be made here too.
    const char* const words[kContentOperatorCount] = {
        "w", "J", "j", "M", "d", "ri", "i", "gs", "q", "Q", "cm", "m", "l", "c", "v", "y", "h", "re", "S", "s",
        "f", "F", "f*", "B", "B*", "b", "b*", "n", "W", "W*", "BT", "ET", "Tc", "Tw", "Tz", "TL", "Tf", "Tr",
        "Ts", "Td", "TD", "Tm", "T*", "Tj", "TJ", "'", "\"", "d0", "d1", "CS", "cs", "SC", "SCN", "sc", "scn",
        "G", "g", "RG", "rg", "K", "k", "sh", "BI", "ID", "EI", "Do", "MP", "DP", "BMC", "BDC", "EMC", "BX", "EX"};
    for (int value = 0; value < kContentOperatorCount; ++value) {
        const auto op = OperatorFromWord(words[value]);
        ASSERT_TRUE(op.has_value()) << words[value];
        EXPECT_EQ(static_cast<int>(*op), value) << words[value];
        EXPECT_EQ(OperatorWord(*op), words[value]);
    }
    // Fixed numbers for a few operators. They would catch the table and the enumeration being
    // reordered together, which the loop above would accept.
    EXPECT_EQ(static_cast<int>(Op::cm), 10);
    EXPECT_EQ(static_cast<int>(Op::re), 17);
    EXPECT_EQ(static_cast<int>(Op::Tm), 41);
    EXPECT_EQ(static_cast<int>(Op::BI), 62);
    EXPECT_EQ(static_cast<int>(Op::Do), 65);
    // Near misses: wrong case, one character too many, the empty word. The word add is accepted
    // inside braces but is no content operator.
    for (const char* other : {"true", "false", "null", "do", "CM", "f**", "", "BIX", "add"}) {
        EXPECT_FALSE(OperatorFromWord(other).has_value()) << other;
    }
}

TEST(ContentOperands, EachKindAnswersOnlyItsOwnAccessorAndFactoriesEmptyTheirArguments) {
    const std::string prefix = "PDFParser: you requested an unexpected operand type: ";
    // Requires both the exception type and the full message. A call that returns normally fails
    // the test, and another exception type escapes to the test runner.
    const auto expectRefused = [&](const std::function<void()>& call, const std::string& kind) {
        try {
            call();
            ADD_FAILURE() << kind;
        } catch (const WrongOpTypeRequested& e) {
            EXPECT_EQ(e.what(), prefix + kind);
        }
    };
    std::string bytes = "Im0";
    const OperandPtr name = MakeName(std::move(bytes));
    // std::move by itself changes nothing. The empty string shows that the factory really took the
    // content over, which callers may notice if they reuse the variable.
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(name->Name(), "Im0");
    EXPECT_EQ(name->Kind(), OperandKind::Name);
    expectRefused([&] { name->Real(); }, "real");
    expectRefused([&] { name->String(); }, "string");

    std::string same = "Im0";
    // Same bytes as the name above: the kind given at creation decides which accessor answers, not
    // the content.
    const OperandPtr string = MakeString(std::move(same));
    EXPECT_EQ(string->String(), "Im0");
    expectRefused([&] { string->Name(); }, "name");

    const OperandPtr op = MakeOperator(Op::Do);
    EXPECT_EQ(op->Operator(), Op::Do);
    EXPECT_EQ(static_cast<int>(op->Kind()), 7);
    expectRefused([&] { op->Operator4(); }, "operator4");
    EXPECT_EQ(static_cast<int>(MakeOperator4(3)->Kind()), 8);
    expectRefused([&] { MakeOperator4(3)->Operator(); }, "operator");
    expectRefused([] { MakeBool(false)->Real(); }, "real");

    OperandSequence elements{MakeReal(1), name};
    const OperandPtr array = MakeArray(std::move(elements));
    EXPECT_TRUE(elements.empty());
    ASSERT_EQ(array->Array().size(), 2u);
    EXPECT_EQ(array->Array()[1], name);  // shared, not copied
    expectRefused([&] { array->Dictionary(); }, "dictionary");

    OperandDictionary entries{{"A", MakeReal(2)}};
    const OperandPtr dictionary = MakeDictionary(std::move(entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(dictionary->Dictionary().at("A")->Real(), 2);
    expectRefused([&] { dictionary->Array(); }, "array");
}

TEST(ContentTokenizer, WellFormedContentBecomesTheseTokens) {
    // Rules held by these rows: a repeated key keeps its first value, so /A 1 /A 2 gives 1; a
    // comment ends at a bare carriage return; # in a name is not decoded; a whole brace expression
    // leaves no token; brackets left open stay in the list as opening tokens; an operator may
    // stand inside an array.
    const struct {
        const char* text;
        const char* tokens;
    } cases[] = {
        {"q 1 0 0 1 0 0 cm /Im0 Do Q", "q 1 0 0 1 0 0 cm /Im0 Do Q"},
        {"[1 (a) /N [2]]", "[1 (a) /N [2]]"},
        {"<< /A 1 /A 2 >>", "<< /A 1 >>"},
        {"<</B<</C 3>>/A[]>>", "<< /A [] /B << /C 3 >> >>"},
        {"-.5 5. -0 007.250", "-0.5 5 -0 7.25"},
        {"(a\\)b) (\\101)", "(a)b) (A)"},
        {"<> <4142> <aBcD>", "() (AB) (\\253\\315)"},
        {"/ /A#20B /\200x", "/ /A#20B /\200x"},
        {"% note\n1", "1"},
        {"1%x\r2", "1 2"},
        {"{ 1 add } { {dup} if } n", "n"},
        {"f* T* ' \" b* W* BDC", "f* T* ' \" b* W* BDC"},
        {"[ 1 <<", "[(open) 1 <<(open)"},
        {"[(x) Tj]", "[(x) Tj]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(Tokenize(c.text)), c.tokens) << c.text;
    }
    // Bytes the table above cannot spell.
    EXPECT_EQ(Tokenize("(\\n\\r\\t\\b\\f\\\\\\(\\))").fOperands[0]->String(), "\n\r\t\b\f\\()");
    // Octal 777 is 511, more than a byte holds. The value wraps to 511 - 256 = 255.
    EXPECT_EQ(Tokenize("(\\777)").fOperands[0]->String(), std::string(1, static_cast<char>(0777 % 256)));
    // Line breaks inside a string are kept as they are; a carriage return is not turned into a
    // newline.
    EXPECT_EQ(Tokenize("(a\nb\r)").fOperands[0]->String(), "a\nb\r");
    // The length is passed because a NUL would end an ordinary C string after the a.
    EXPECT_EQ(Tokenize(std::string_view("(a\0b)", 5)).fOperands[0]->String(), std::string("a\0b", 3));
    // -0 compares equal to 0, so only the sign bit can tell them apart.
    EXPECT_TRUE(std::signbit(Tokenize("-0").fOperands[0]->Real()));
    // NUL counts as white space: it separates 1 from q here.
    EXPECT_EQ(Show(Tokenize(std::string_view("\0\t\f\r\n 1\0q", 9))), "1 q");
}

TEST(ContentTokenizer, MalformedContentFailsWithItsOwnError) {
    // Some less obvious rows: a minus inside a number doesn't end it, so 12-3 is an error; octal
    // escapes need three digits; inner parentheses must be escaped even when balanced; hex strings
    // take an even number of digits and no spaces.
    const struct {
        const char* text;
        const char* error;
    } invalid[] = {
        {"1.5.2", "Number terminated by regular character in PDF content"},
        {"12-3", "Number terminated by regular character in PDF content"},
        {"1e5", "Number terminated by regular character in PDF content"},
        {"3abc", "Number terminated by regular character in PDF content"},
        {".", "Do not call ParseNumber without numeric content"},
        {"-.", "Do not call ParseNumber without numeric content"},
        {"-x", "Incomplete number in ParseNumber"},
        {"+5", "Unknown operator in PDF content"},
        {"true", "Unknown operator in PDF content"},
        {"null", "Unknown operator in PDF content"},
        {"(\\1)", "PDF string literal octal value must be exactly 3 octets"},
        {"(\\12", "PDF string literal octal value must be exactly 3 octets"},
        {"(\\q)", "Unknown escape sequence in PDF string literal"},
        {"(x\\\ny)", "Unknown escape sequence in PDF string literal"},
        {"(a(b)c)", "Unbalanced delimiter in PDF content"},
        {"(abc", "ParseLiteral found no closing )"},
        {"(abc\\", "ParseLiteral found no closing )"},
        {"<414>", "ParseHex found a non-hexadecimal character"},
        {"<41 42>", "ParseHex found a non-hexadecimal character"},
        {"<4g>", "ParseHex found a non-hexadecimal character"},
        {"<41", "ParseHex found no terminal >"},
        {"<4", "ParseHex found no terminal >"},
        {"<", "ParseHex found no terminal >"},
        {"> ", "Unmatched > in PDF content"},
        {">", "Unmatched > in PDF content"},
        {"}", "Unbalanced } in PDF content"},
        {")", "Unbalanced delimiter in PDF content"},
        {"{ 1 foo }", "Unknown operator in PDF content"},
        {"{ 1 add", "Incomplete FunctionType 4"},
    };
    for (const auto& c : invalid) {
        try {
            Tokenize(c.text);
            ADD_FAILURE() << c.text;
        } catch (const std::invalid_argument& e) {
            // The rows share one exception type, so the exact message is what tells the failures
            // apart.
            EXPECT_EQ(std::string(e.what()), c.error) << c.text;
        }
    }
    const std::string violation = "PDFParser: stack has wrong size for operation: ";
    // The error depends on what lies below the bracket: a lone key in << /A >> reports a missing
    // start, but with /X in front it reports unpaired entries. The leading tokens of these rows
    // therefore matter.
    const struct {
        const char* text;
        const char* error;
    } stack[] = {
        {"] ", "no array start for ']'"},
        {"1 2]", "no array start for ']'"},
        {">> ", "no dictionary start for '>>'"},
        {"<< /A >>", "no dictionary start for '>>'"},
        {"/X << /A >>", "dict entries not paired"},
        {"<< /A [ >>", "no dictionary start for '>>'"},  // brackets of the two kinds do not interleave
        {"[ << ]", "no array start for ']'"},
    };
    for (const auto& c : stack) {
        try {
            Tokenize(c.text);
            ADD_FAILURE() << c.text;
        } catch (const StackViolation& e) {
            EXPECT_EQ(e.what(), violation + c.error) << c.text;
        }
    }
    try {
        // The entries pair up here, so the failure comes from the key being a number, with an
        // exception type of its own.
        Tokenize("<< 1 2 >>");
        ADD_FAILURE();
    } catch (const WrongOpTypeProvided& e) {
        EXPECT_STREQ(e.what(), "PDFParser: you provided an unexpected operand type: dictionary key must be name");
    }
}

TEST(ContentTokenizer, InlineImageDataFailsOnceItFormsNoToken) {
    // The bytes after ID go through the same tokenizer as ordinary content, so image data fails as
    // soon as it spells no known token.
    EXPECT_THROW(Tokenize("BI /W 1 /H 1 ID \x01\x02zq EI"), std::invalid_argument);
    EXPECT_THROW(Tokenize("BI /W 1 /H 1 ID x) EI"), std::invalid_argument);
    // Data that happens to read as tokens passes.
    EXPECT_EQ(Show(Tokenize("BI /W 1 /H 1 ID 0 EI")), "BI /W 1 /H 1 ID 0 EI");
}

TEST(ContentTokenizer, NestingIsLimitedAndDeepProceduresStillPass) {
    std::string deep(kContentNestingLimit, '[');
    deep += std::string(kContentNestingLimit, ']');
    // The whole nest folds into one array operand, so a single kind remains.
    EXPECT_EQ(Tokenize(deep).fKinds.size(), 1u);
    // Unclosed brackets are no error by themselves, as the well-formed table shows, so this
    // failure comes from the depth alone.
    EXPECT_THROW(Tokenize(std::string(kContentNestingLimit + 1, '[')), std::invalid_argument);
    // Two runs of limit + 1 characters make limit + 1 openings, since a dictionary start takes
    // two.
    EXPECT_THROW(Tokenize(std::string(kContentNestingLimit + 1, '<') + std::string(kContentNestingLimit + 1, '<')),
                 std::invalid_argument);
    // Braces don't count towards the limit that brackets have. 100000 levels would also strain a
    // parser that called itself once per brace.
    std::string procedure(100000, '{');
    procedure += std::string(100000, '}');
    EXPECT_TRUE(Tokenize(procedure).fKinds.empty());
}

TEST(ContentLexer, HelpersReadTheirOwnRunAndStop) {
    // Starts past the slash. The run covers positions 1 to 3 and stops at 4, the next slash, which
    // is left for the caller.
    std::size_t position = 1;
    EXPECT_EQ(ParseRegular("/Im0/Im1", position, 8), "Im0");
    EXPECT_EQ(position, 4u);
    position = 0;
    // A delimiter right at the start gives an empty result and leaves the position alone, so a
    // caller that loops must move on by itself.
    EXPECT_EQ(ParseRegular("(x", position, 2), "");
    EXPECT_EQ(position, 0u);
    position = 0;
    EXPECT_EQ(ParseEscapeInLiteral("\\", position, 1), "");
    // The backslash is consumed even though nothing follows it.
    EXPECT_EQ(position, 1u);
    position = 0;
    EXPECT_EQ(ParseHex("<41>rest", position, 8), "A");
    // The position ends just past the closing bracket, on the r.
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(HexToChar('f', 'F'), '\xff');
    EXPECT_THROW(HexToChar('g', '0'), std::invalid_argument);
    position = 0;
    // These three helpers expect to stand on their own opening character and throw otherwise.
    EXPECT_THROW(ParseLiteral("x", position, 1), std::invalid_argument);
    EXPECT_THROW(ParseHex("x", position, 1), std::invalid_argument);
    EXPECT_THROW(ParseEscapeInLiteral("x", position, 1), std::invalid_argument);
    // The three classes must split the 256 byte values with no overlap and no gap. Vertical tab,
    // 11, is not white space here and so counts as regular.
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const bool white = c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
        const bool delimiter = std::string_view("%()/<>[]{}").find(ch) != std::string_view::npos;
        EXPECT_EQ(IsWhiteSpace(ch), white) << c;
        EXPECT_EQ(IsDelimiter(ch), delimiter) << c;
        EXPECT_EQ(IsRegularCharacter(ch), !white && !delimiter) << c;
    }
}

}  // namespace
