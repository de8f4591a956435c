#pragma once
// The operand kinds that only page content carries (strings, names, arrays, dictionaries and
// content operators), added to the calculator's operand family so that one family, with one set
// of accessors and errors, serves the calculator, the content tokeniser and the bounds
// interpreter. Operands are immutable and shared.

#include "graphics/pdfcalc/PDFOperand.h"

#include <string>

namespace PDFParser {

// A literal or hexadecimal string's bytes.
class TString final : public Operand {
public:
    explicit TString(std::string&& bytes) noexcept : Operand(OperandKind::String), fBytes(std::move(bytes)) {}
    const std::string& String() const override { return fBytes; }

private:
    std::string fBytes;
};

// A name's bytes, without the slash and with "#" escapes left as written.
class TName final : public Operand {
public:
    explicit TName(std::string&& text) noexcept : Operand(OperandKind::Name), fText(std::move(text)) {}
    const std::string& Name() const override { return fText; }

private:
    std::string fText;
};

// Elements in text order.
class TArray final : public Operand {
public:
    explicit TArray(OperandSequence&& elements) noexcept : Operand(OperandKind::Array), fElements(std::move(elements)) {}
    const OperandSequence& Array() const override { return fElements; }

private:
    OperandSequence fElements;
};

// One value per key (the key is the name's text).
class TDictionary final : public Operand {
public:
    explicit TDictionary(OperandDictionary&& entries) noexcept
        : Operand(OperandKind::Dictionary), fEntries(std::move(entries)) {}
    const OperandDictionary& Dictionary() const override { return fEntries; }

private:
    OperandDictionary fEntries;
};

class TOperator final : public Operand {
public:
    explicit TOperator(Op op) noexcept : Operand(OperandKind::Operator), fOp(op) {}
    Op Operator() const override { return fOp; }

private:
    Op fOp;
};

// Each factory makes the operand and its counts in one allocation; a moved-in argument is left
// empty.
OperandPtr MakeString(std::string&& bytes);
OperandPtr MakeName(std::string&& text);
OperandPtr MakeArray(OperandSequence&& elements);
OperandPtr MakeDictionary(OperandDictionary&& entries);
OperandPtr MakeOperator(Op op);

}  // namespace PDFParser
