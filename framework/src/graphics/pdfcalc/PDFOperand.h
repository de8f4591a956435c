#pragma once
// The values of a PDF operand stack: immutable operands handled through shared pointers, so that
// several stacks and procedures may hold the same object. The calculator functions use the real,
// boolean, procedure ("expression") and calculator-operator kinds; the page-content reader of the
// PDF image import adds the others (string, name, array, dictionary, content operator) by
// deriving from Operand, and shares the content operators' codes below.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace PDFParser {

enum class OperandKind : int {
    Real = 0,
    Bool = 1,
    String = 2,
    Name = 3,
    Array = 4,
    Dictionary = 5,
    Expression = 6,
    Operator = 7,   // an operator of a content stream
    Operator4 = 8,  // a calculator operator, by its code
};

// The 73 operators of a page's content stream; a value is its position in the standard's operator
// table (general graphics state first, compatibility last), so "w" is 0, "cm" 10, "Do" 65.
enum class Op : std::uint8_t {
    w, J, j, M, d, ri, i, gs,                        // general graphics state
    q, Q, cm,                                        // special graphics state
    m, l, c, v, y, h, re,                            // path construction
    S, s, f, F, fStar, B, BStar, b, bStar, n,        // path painting ("f*" is fStar)
    W, WStar,                                        // clipping
    BT, ET,                                          // text objects
    Tc, Tw, Tz, TL, Tf, Tr, Ts,                      // text state
    Td, TD, Tm, TStar,                               // text positioning
    Tj, TJ, Quote, DoubleQuote,                      // text showing (' and ")
    d0, d1,                                          // Type 3 fonts
    CS, cs, SC, SCN, sc, scn, G, g, RG, rg, K, k,    // colour
    sh,                                              // shading
    BI, ID, EI,                                      // inline images
    Do,                                              // XObjects
    MP, DP, BMC, BDC, EMC,                           // marked content
    BX, EX,                                          // compatibility
};
inline constexpr int kContentOperatorCount = 73;

class Operand;
struct Type4Program;
using OperandPtr = std::shared_ptr<const Operand>;
using OperandSequence = std::vector<OperandPtr>;
// The last element is the top.
using OperandStack = std::vector<OperandPtr>;
using OperandDictionary = std::map<std::string, OperandPtr>;

// "PDFParser: you provided an unexpected operand type: " followed by the detail.
class WrongOpTypeProvided : public std::invalid_argument {
public:
    explicit WrongOpTypeProvided(const std::string& detail);
};

// "PDFParser: you requested an unexpected operand type: " followed by the detail.
class WrongOpTypeRequested : public std::logic_error {
public:
    explicit WrongOpTypeRequested(const std::string& detail);
};

// "PDFParser: stack has wrong size for operation: " followed by the detail.
class StackViolation : public std::logic_error {
public:
    explicit StackViolation(const std::string& detail);
};

// Each kind overrides only its own accessor; every other one throws WrongOpTypeRequested with
// the name of the kind asked for ("real", "bool", "string", ...).
class Operand {
public:
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    OperandKind Kind() const noexcept { return fKind; }

    virtual double Real() const;
    virtual bool Bool() const;
    virtual const std::string& String() const;
    virtual const std::string& Name() const;
    virtual const OperandSequence& Array() const;
    virtual const OperandDictionary& Dictionary() const;
    virtual const OperandSequence& Expression() const;
    virtual Op Operator() const;
    virtual int Operator4() const;
    virtual ~Operand();

protected:
    explicit Operand(OperandKind kind) noexcept : fKind(kind) {}

private:
    OperandKind fKind;
};

class TReal final : public Operand {
public:
    explicit TReal(double value) noexcept : Operand(OperandKind::Real), fValue(value) {}
    double Real() const override { return fValue; }
    double Value() const noexcept { return fValue; }

private:
    double fValue;
};

class TBool final : public Operand {
public:
    explicit TBool(bool value) noexcept : Operand(OperandKind::Bool), fValue(value) {}
    bool Bool() const override { return fValue; }
    bool Value() const noexcept { return fValue; }

private:
    bool fValue;
};

// A calculator procedure: its elements in the order of the program text.
class TExpression final : public Operand {
public:
    explicit TExpression(OperandSequence&& elements) noexcept
        : Operand(OperandKind::Expression), fElements(std::move(elements)) {}
    // Takes nested procedures apart level by level, so that destroying a procedure nested a
    // million deep does not recurse a million times.
    ~TExpression() override;
    const OperandSequence& Expression() const override { return fElements; }
    const OperandSequence& Elements() const noexcept { return fElements; }

    // The evaluator's compiled form of this procedure, or none before its first evaluation.
    const Type4Program* Program() const noexcept { return fProgram.load(std::memory_order_acquire); }
    // Keeps `program` as the compiled form unless another thread kept one first; returns the one
    // kept.
    const Type4Program* KeepProgram(std::unique_ptr<Type4Program> program) const;

private:
    OperandSequence fElements;
    mutable std::atomic<const Type4Program*> fProgram{nullptr};
};

// A calculator operator by its code (0 "abs" to 41 "roll").
class TOperator4 final : public Operand {
public:
    explicit TOperator4(int code) noexcept : Operand(OperandKind::Operator4), fCode(code) {}
    int Operator4() const override { return fCode; }
    int Code() const noexcept { return fCode; }

private:
    int fCode;
};

OperandPtr MakeReal(double value);
OperandPtr MakeBool(bool value);
std::shared_ptr<const TExpression> MakeExpression(OperandSequence&& elements);
OperandPtr MakeOperator4(int code);

}  // namespace PDFParser
