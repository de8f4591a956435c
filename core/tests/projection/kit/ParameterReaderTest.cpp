// Reading a projection's parameters by kind and label: found, missing, of another kind or class,
// or refused by their own filter, each refusal naming the parameter; the whole array as a list of
// reals, and the label that decides what a value means; a real found by its position, a preset's
// number or choice written into a copy of a value, and each value visited as its class.

#include "projection/kit/ParameterReader.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/PointParameterValues.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Values = std::vector<std::shared_ptr<ProjectionParameterValue>>;

// Appends in the order given, so a value's place in `values` is its index in the array. The tests
// that read by position, or that expect the first of two equal labels to win, depend on that
// order. An empty list gives an empty array.
ProjectionParameterArray ArrayOf(const Values& values) {
    ProjectionParameterArray array;
    for (const auto& value : values) array.Append(value, 1, 1);
    return array;
}

// The filter is attached but does not stop construction: a parallel of 95 or 90 degrees can be
// built here, and the refusal comes only when it is read. The refusal tables need this, since they
// build their values outside any try block.
std::shared_ptr<ProjectionParameterValue> Parallel(const char* label, double degrees) {
    return std::make_shared<LatitudeParameterValue>(UTF8String(label), degrees, std::make_shared<StandardParallelFilter>());
}

// No filter is passed, so the value relies on what its class uses without one. That still refuses
// NaN: `Real(label, nan)` can be built, but reading it ends in error 5.
std::shared_ptr<ProjectionParameterValue> Real(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value);
}

// The selection is never set and reads as 0. With `choices` at 0 that selection names nothing,
// which gives the tests an enumeration that can be built but is refused with error 5 when read.
std::shared_ptr<ProjectionParameterValue> Choice(const char* label, std::uint16_t choices) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    for (std::uint16_t i = 0; i < choices; ++i) value->AddChoice(UTF8String("choice"));
    return value;
}

// The kind narrows the search first and the label then decides among several values of that kind.
// The one real is found even under a label it does not carry, while the two latitudes must be told
// apart by theirs.
TEST(ParameterReader, FindsByKindAndByLabelAmongOneKind) {
    const ProjectionParameterArray array =
        ArrayOf({Real("weight", 0.25), Parallel("Standard parallel", 30), Parallel("Second parallel", -40), Choice("Form", 2)});
    const kit::ParameterReader reader(array);
    EXPECT_EQ(reader.Real("weight"), 0.25);
    EXPECT_EQ(reader.Real("another label"), 0.25);  // the only real value, whatever its label
    EXPECT_EQ(reader.Latitude("Standard parallel"), 30);
    EXPECT_EQ(reader.Latitude("Second parallel"), -40);
    EXPECT_EQ(reader.Choice("Form"), 0);
    EXPECT_TRUE(reader.Has(ProjectionParameterValue::kLatitude, "Second parallel"));
    EXPECT_FALSE(reader.Has(ProjectionParameterValue::kLatitude, "Third parallel"));  // two latitudes, none so named
    // The label exists, but on a real, and the array holds no string. Has answers such a mismatch
    // with false, where the reading methods would throw.
    EXPECT_FALSE(reader.Has(ProjectionParameterValue::kString, "weight"));
}

// Three failures are kept apart: code 3 when nothing fits, 4 when the label sits on a value of
// another kind or class, and 5 when the value is found but its own check refuses it. The error
// carries the label that was asked for in each case.
TEST(ParameterReader, RefusesWithTheCodeAndTheLabel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto outOfChoices = std::make_shared<EnumerationParameterValue>(UTF8String("Form"));  // selection 0 of no choice
    // `read` wraps the reader method under test, so methods with different return types fit one
    // table. Its result is dropped because a row passes only by throwing. `what` serves to
    // identify the row in a failure message.
    struct Case {
        const char* what;
        Values values;
        std::function<void(const kit::ParameterReader&)> read;
        const char* label;
        std::int32_t code;
    } cases[] = {
        {"no parameters", {}, [](const auto& r) { r.Latitude("Standard parallel"); }, "Standard parallel", 3},
        {"two of the kind, neither so named", {Real("a", 1), Real("b", 2)}, [](const auto& r) { r.Real("c"); }, "c", 3},
        {"the label on another kind", {Real("Standard parallel", 30)}, [](const auto& r) { r.Latitude("Standard parallel"); },
         "Standard parallel", 4},
        {"the kind's code on another class", {std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("k"))},
         [](const auto& r) { r.Real("k"); }, "k", 4},
        {"a parallel its filter refuses", {Parallel("Standard parallel", 95)}, [](const auto& r) { r.Latitude("Standard parallel"); },
         "Standard parallel", 5},
        {"a real that is NaN", {Real("Scale", nan)}, [](const auto& r) { r.Real("Scale"); }, "Scale", 5},
        {"a selection that names no choice", {outOfChoices}, [](const auto& r) { r.Choice("Form"); }, "Form", 5},
    };
    for (const Case& c : cases) {
        // Built before the try block, so an error raised while filling the array would not be
        // mistaken for the refusal that the row expects from the read.
        const ProjectionParameterArray array = ArrayOf(c.values);
        try {
            c.read(kit::ParameterReader(array));
            // Reached only when the read returns normally. Without it, a row whose refusal had
            // stopped working would pass silently, because the checks on the error sit in the
            // catch block.
            ADD_FAILURE() << c.what << ": read without an error";
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            EXPECT_EQ(e.Label(), c.label) << c.what;
            const std::string text = e.what();
            // The message must end in the label in brackets after the sentence's full stop. The 4
            // counts the characters around the label: three in ". (" and one in ")". For "Scale"
            // the last 5 + 4 = 9 characters are compared with ". (Scale)".
            EXPECT_EQ(text.substr(text.size() - std::string(c.label).size() - 4), std::string(". (") + c.label + ")") << c.what;
        }
    }
}

// A filter that refuses even numbers, for the kinds whose plain filter refuses nothing.
class OddWholes final : public WholeFilter {
public:
    // Only the check is overridden; the substitute is still the one inherited from WholeFilter.
    // For 8 that is 0, which is returned by FilteredWhole even though this check would refuse 0 as
    // well.
    bool IsValid(const std::uint32_t& proposed) const override { return proposed % 2 == 1; }
};
class OddIntegers final : public IntegerFilter {
public:
    // Compares with 0 and not with 1 because the remainder takes the sign of the dividend: -7 % 2
    // is -1, so a test for 1 would refuse negative odd numbers, among them the -7 that the table
    // expects to pass.
    bool IsValid(const std::int32_t& proposed) const override { return proposed % 2 != 0; }
};
class NonEmptyText final : public StringFilter {
public:
    bool IsValid(const UTF8String& proposed) const override { return !proposed.s.empty(); }
};

// Every form on one value: present and valid, missing, of another kind under its label, and
// outside its filter (refused with error 5, or replaced by the filter's substitute where the form
// says so).
TEST(ParameterReader, EachFormPresentMissingOfAnotherKindAndOutsideItsFilter) {
    using Make = std::function<std::shared_ptr<ProjectionParameterValue>(const char*)>;
    using Read = std::function<double(const kit::ParameterReader&, const char*)>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The text is a number so that the Text row can turn it into a double with std::stod and share
    // the table's comparison. The same maker supplies the wrong kind for the rows that read reals.
    const Make text = [](const char* l) { return std::make_shared<StringParameterValue>(UTF8String(l), UTF8String("2.5"), std::make_shared<StringFilter>()); };
    const Make real = [](const char* l) { return Real(l, 2.5); };
    // Returns a maker, not a value, because the label is known only when a check runs. The table
    // selects 1, the second choice, so a reader that merely returned the initial 0 would fail.
    const auto choices = [](std::uint16_t selected) {
        return Make([selected](const char* l) {
            auto value = std::make_shared<EnumerationParameterValue>(UTF8String(l));
            value->AddChoice(UTF8String("first"));
            value->AddChoice(UTF8String("second"));
            value->SetSelection(selected);
            return value;
        });
    };
    // Each row describes one reader method. It stores functions that make values instead of
    // finished values, so that every check builds its own under the label in use and none depends
    // on what an earlier check did.
    struct Form {
        const char* name;
        Make present;
        // A double whatever the kind, so that one comparison serves all rows: a boolean false
        // becomes 0, the text goes through std::stod, and the small whole and integer numbers used
        // here convert exactly.
        double value;
        Make outside;  // null where every value of the kind passes its filter
        std::int32_t outsideCode;  // 5, or -1 where the filter's substitute is read
        // Compared only in rows whose outsideCode is -1. In the others the read throws before
        // there is a value to compare, so their 0 is just a filler.
        double substitute;
        // Must make a value of a kind other than the row's own, or the expected error 4 could not
        // occur. Hence text for the two methods that read reals, and a real for the rest.
        Make otherKind;
        Read read;
    } forms[] = {
        {"Degrees", [](const char* l) { return std::make_shared<DegreesParameterValue>(UTF8String(l), 30.5); }, 30.5,
         [nan](const char* l) { return std::make_shared<DegreesParameterValue>(UTF8String(l), nan); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.Degrees(l); }},
        {"Latitude", [](const char* l) { return Parallel(l, -40); }, -40, [](const char* l) { return Parallel(l, 90); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.Latitude(l); }},
        {"Longitude", [](const char* l) { return std::make_shared<LongitudeParameterValue>(UTF8String(l), 120.0); }, 120,
         [nan](const char* l) { return std::make_shared<LongitudeParameterValue>(UTF8String(l), nan); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.Longitude(l); }},
        {"ArcDistance", [](const char* l) { return std::make_shared<ArcDistanceParameterValue>(UTF8String(l), 12.0); }, 12,
         [nan](const char* l) { return std::make_shared<ArcDistanceParameterValue>(UTF8String(l), nan); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.ArcDistance(l); }},
        {"Radians", [](const char* l) { return std::make_shared<RadiansParameterValue>(UTF8String(l), 0.5); }, 0.5,
         [nan](const char* l) { return std::make_shared<RadiansParameterValue>(UTF8String(l), nan); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.Radians(l); }},
        {"Real", real, 2.5, [nan](const char* l) { return Real(l, nan); }, 5, 0, text, [](const auto& r, const char* l) { return r.Real(l); }},
        {"FilteredReal", real, 2.5, [nan](const char* l) { return Real(l, nan); }, -1, 0, text,
         [](const auto& r, const char* l) { return r.FilteredReal(l); }},
        {"FilteredDegrees", [](const char* l) { return std::make_shared<DegreesParameterValue>(UTF8String(l), 30.5); }, 30.5,
         [nan](const char* l) { return std::make_shared<DegreesParameterValue>(UTF8String(l), nan); }, -1, 0, real,
         [](const auto& r, const char* l) { return r.FilteredDegrees(l); }},
        {"Whole", [](const char* l) { return std::make_shared<WholeParameterValue>(UTF8String(l), 7u, std::make_shared<OddWholes>()); }, 7,
         [](const char* l) { return std::make_shared<WholeParameterValue>(UTF8String(l), 8u, std::make_shared<OddWholes>()); }, 5, 0, real,
         [](const auto& r, const char* l) { return r.Whole(l); }},
        {"FilteredWhole", [](const char* l) { return std::make_shared<WholeParameterValue>(UTF8String(l), 7u, std::make_shared<OddWholes>()); }, 7,
         [](const char* l) { return std::make_shared<WholeParameterValue>(UTF8String(l), 8u, std::make_shared<OddWholes>()); }, -1, 0, real,
         [](const auto& r, const char* l) { return r.FilteredWhole(l); }},
        {"Integer", [](const char* l) { return std::make_shared<IntegerParameterValue>(UTF8String(l), -7, std::make_shared<OddIntegers>()); },
         -7, [](const char* l) { return std::make_shared<IntegerParameterValue>(UTF8String(l), -8, std::make_shared<OddIntegers>()); }, 5, 0,
         real, [](const auto& r, const char* l) { return r.Integer(l); }},
        {"Choice", choices(1), 1, [](const char* l) { return Choice(l, 0); }, 5, 0, real, [](const auto& r, const char* l) { return r.Choice(l); }},
        {"Text", text, 2.5,
         [](const char* l) { return std::make_shared<StringParameterValue>(UTF8String(l), UTF8String(), std::make_shared<NonEmptyText>()); }, 5,
         0, real, [](const auto& r, const char* l) { return std::stod(r.Text(l).s); }},
        {"Boolean", [](const char* l) { return std::make_shared<BooleanParameterValue>(UTF8String(l)); }, 0, nullptr, 5, 0, real,
         [](const auto& r, const char* l) { return r.Boolean(l); }},
    };
    const char* label = "Parameter";
    // Runs one read and reports how it ended: the error's code, or -1 when a value came back. It
    // also checks the label on each refusal, so the callers below compare only codes.
    const auto refusal = [label](const Form& form, const Values& values) {
        const ProjectionParameterArray array = ArrayOf(values);
        try {
            form.read(kit::ParameterReader(array), label);
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Label(), label) << form.name;
            return e.Code();
        }
        // The value read is lost here, and -1 is the same number the table uses in outsideCode for
        // "no error", so both outcomes can be checked with one comparison.
        return -1;
    };
    for (const Form& form : forms) {
        // The extra real comes first and has another label and value. For the two methods that
        // read reals this makes two of the kind, so the label must decide, and a reader taking the
        // first would return 1 instead of 2.5. For the others it shows that a neighbour of another
        // kind does not disturb the read.
        const ProjectionParameterArray present = ArrayOf({Real("another", 1), form.present(label)});
        EXPECT_EQ(form.read(kit::ParameterReader(present), label), form.value) << form.name;
        EXPECT_EQ(refusal(form, {}), 3) << form.name;
        // The label is right and only the kind is wrong, which must give 4. With the label
        // ignored, this array would look the same as the empty one above and give 3.
        EXPECT_EQ(refusal(form, {form.otherKind(label)}), 4) << form.name;
        // An empty std::function tests as false. The Boolean row has no value outside its filter,
        // and calling its null maker would throw std::bad_function_call.
        if (!form.outside) continue;
        EXPECT_EQ(refusal(form, {form.outside(label)}), form.outsideCode) << form.name;
        if (form.outsideCode < 0) {
            // A second read is needed because `refusal` returns only a code. NaN and the even 8
            // must both come back as 0 here, without an error.
            const ProjectionParameterArray outside = ArrayOf({form.outside(label)});
            EXPECT_EQ(form.read(kit::ParameterReader(outside), label), form.substitute) << form.name;
        }
    }
}

// Reals takes the array by position and looks at no label. Unlike Real, it does not apply the
// filters, but it does insist that each value is a real.
TEST(ParameterReader, RealsReadTheWholeArrayAsStoredAndRefuseAnotherKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // No values is a valid input and gives an empty list. The methods that look for one parameter
    // answer the same array with error 3.
    EXPECT_TRUE(kit::ParameterReader(ArrayOf({})).Reals().empty());
    // As stored: the NaN its filter refuses is the caller's to judge.
    const std::vector<double> read = kit::ParameterReader(ArrayOf({Real("a", 3), Real("b", -1), Real("c", nan)})).Reals();
    // An ASSERT, because the lines below index the vector and would read past its end if it were
    // shorter.
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], 3);
    EXPECT_EQ(read[1], -1);
    // NaN compares unequal to everything, itself included, so EXPECT_EQ could never pass here.
    EXPECT_TRUE(std::isnan(read[2]));
    // Two values are not reals, at positions 1 and 2. The error must name the latitude, the
    // earlier of them, with its own label, since the caller asked for none.
    const ProjectionParameterArray mixed = ArrayOf({Real("a", 3), Parallel("Standard parallel", 30), Choice("Form", 2)});
    try {
        kit::ParameterReader(mixed).Reals();
        ADD_FAILURE() << "a latitude read as a real";
    } catch (const ProjectionFactoryError& e) {
        EXPECT_EQ(e.Code(), 4);
        EXPECT_EQ(e.Label(), "Standard parallel");
    }
}

// WhichLabel returns an index into the list of labels it is given, not into the array. With
// {"far", "near"}, 0 and 1 name a label that was found, and 2, the length of the list, means that
// the only value of the kind carries some other label.
TEST(ParameterReader, WhichLabelNamesTheLabelThatDecides) {
    const auto kind = ProjectionParameterValue::kReal;
    const struct {
        const char* what;
        Values values;
        std::size_t index;  // or the error's code below
        // -1 marks rows that must return an index. In the rows that must throw, `index` is never
        // compared, because the exception leaves the comparison before it is made.
        std::int32_t code;
        const char* label;
    } cases[] = {
        {"the first label", {Real("far", 1)}, 0, -1, ""},
        {"the second label", {Choice("far", 2), Real("near", 1)}, 1, -1, ""},
        {"both: the first wins", {Real("near", 1), Real("far", 2)}, 0, -1, ""},
        {"the only one of the kind, labelled otherwise", {Real("other", 1)}, 2, -1, ""},
        {"two of the kind, neither so labelled", {Real("a", 1), Real("b", 2)}, 0, 3, "far or near"},
        {"none of the kind", {}, 0, 3, "far or near"},
        {"a label on another kind", {Parallel("near", 10)}, 0, 4, "near"},
    };
    for (const auto& c : cases) {
        const ProjectionParameterArray array = ArrayOf(c.values);
        try {
            // The order of this list decides, not the order of the array: with "near" stored
            // before "far", the answer is still 0.
            EXPECT_EQ(kit::ParameterReader(array).WhichLabel(kind, {"far", "near"}), c.index) << c.what;
            // Reached only when WhichLabel returned, so a row that expects an error fails here,
            // with its expected code shown against -1.
            EXPECT_EQ(c.code, -1) << c.what << ": no error";
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            // When nothing fits, the error names all the labels tried, joined as "far or near".
            // When one of them sits on a value of another kind, it names just that one, "near".
            EXPECT_EQ(e.Label(), c.label) << c.what;
        }
    }
}

// Contrast with Real, which refuses the same NaN with error 5: the Filtered methods turn a value
// outside its filter into the filter's substitute and do not throw.
TEST(ParameterReader, FilteredRealTakesTheFiltersSubstitute) {
    // RealFilter stores 0 in place of a NaN; the value was set without its filter.
    const ProjectionParameterArray array = ArrayOf({Real("Scale", std::numeric_limits<double>::quiet_NaN())});
    EXPECT_EQ(kit::ParameterReader(array).FilteredReal("Scale"), 0);
}

// A real whose ParametricFilter accepts 0.75 and refuses 1.5. The same filter is what IsWeight
// recognises, so a value made by Real above is not a weight even if its number lies between 0 and
// 1.
std::shared_ptr<ProjectionParameterValue> Weight(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value, std::make_shared<ParametricFilter>());
}

// The filter is taken by value and moved on, so a caller can pass a shared one, as the table does
// with `plain`, or a new one made for a single row.
std::shared_ptr<ProjectionParameterValue> Whole(const char* label, std::uint32_t value, std::shared_ptr<const WholeFilter> filter) {
    return std::make_shared<WholeParameterValue>(UTF8String(label), value, std::move(filter));
}

// A preset's number written into a copy of the base's value: each numeric kind through its own
// filter, a whole number only when the number is one, and the base left as it was.
TEST(ParameterReader, WithNumberWritesIntoACopyOfAnyNumericKind) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Accepts the 4 that OddWholes refuses. The rows for 2.5, -1, 4294967296 and NaN use this
    // filter as well, so their error 5 comes from the number not fitting a 32-bit whole number and
    // not from a special filter.
    const auto plain = std::make_shared<WholeFilter>();
    const struct {
        const char* what;
        Values values;
        const char* label;
        // A double for whole parameters too, so the table can pass numbers that such a parameter
        // cannot hold. The limits are exact in a double: 4294967295 is 2^32 - 1 and must be
        // written unchanged, while 4294967296 is one too many and must be refused, not wrapped to
        // 0.
        double number;
        double expected;  // or the error's code below
        std::int32_t code;
    } cases[] = {
        {"a latitude", {Real("Scale", 1), Parallel("Standard parallel", 30)}, "Standard parallel", 45, 45, -1},
        {"a real", {Real("Scale", 1)}, "Scale", 2.5, 2.5, -1},
        {"a weight inside 0..1", {Weight("Weight", 0.5)}, "Weight", 0.75, 0.75, -1},
        {"a whole number", {Whole("Lobes", 3, plain)}, "Lobes", 4, 4, -1},
        {"the largest whole number", {Whole("Lobes", 3, plain)}, "Lobes", 4294967295.0, 4294967295.0, -1},
        {"the first so labelled, whatever its kind", {Real("k", 1), Whole("k", 2, plain)}, "k", 5, 5, -1},
        {"no value so labelled", {Real("Scale", 1)}, "Lobes", 4, 0, 3},
        {"an empty array", {}, "Scale", 4, 0, 3},
        {"a value that holds no number", {Choice("Form", 2)}, "Form", 1, 0, 4},
        {"the first so labelled holds no number", {Choice("k", 2), Real("k", 1)}, "k", 1, 0, 4},
        {"a parallel its filter refuses", {Parallel("Standard parallel", 30)}, "Standard parallel", 95, 0, 5},
        {"a weight above 1", {Weight("Weight", 0.5)}, "Weight", 1.5, 0, 5},
        {"a real that is NaN", {Real("Scale", 1)}, "Scale", nan, 0, 5},
        {"a fraction into a whole number", {Whole("Lobes", 3, plain)}, "Lobes", 2.5, 0, 5},
        {"a negative whole number", {Whole("Lobes", 3, plain)}, "Lobes", -1, 0, 5},
        {"a whole number beyond 32 bits", {Whole("Lobes", 3, plain)}, "Lobes", 4294967296.0, 0, 5},
        {"NaN into a whole number", {Whole("Lobes", 3, plain)}, "Lobes", nan, 0, 5},
        {"a whole number its filter refuses", {Whole("Lobes", 3, std::make_shared<OddWholes>())}, "Lobes", 4, 0, 5},
    };
    for (const auto& c : cases) {
        const ProjectionParameterArray array = ArrayOf(c.values);
        // Keeps the formatted text of each value before the call. Comparing texts afterwards shows
        // a change in any kind of value without a separate case for each class.
        std::vector<std::string> before;
        for (std::uint64_t i = 0; i < array.Count(); ++i) before.push_back(array.Value(i)->Format().s);
        try {
            // Static, and given the array itself: it returns the changed copy and leaves it to the
            // caller to put that copy to use. Unlike a read by kind, it goes by label alone and
            // takes the first match, even if a later value with the same label could hold the
            // number.
            const std::shared_ptr<ProjectionParameterValue> written = kit::ParameterReader::WithNumber(array, c.label, c.number);
            EXPECT_EQ(c.code, -1) << c.what << ": no error";
            EXPECT_EQ(written->GetLabel().s, c.label) << c.what;
            // Latitudes, reals and weights share ScalarParameterValue, while whole numbers have a
            // class of their own. Without the last branch, a copy of any other class would pass
            // with its number unchecked.
            if (const auto* scalar = dynamic_cast<const ScalarParameterValue*>(written.get()))
                EXPECT_EQ(scalar->GetValue(), c.expected) << c.what;
            else if (const auto* whole = dynamic_cast<const WholeParameterValue*>(written.get()))
                EXPECT_EQ(whole->GetValue(), c.expected) << c.what;
            else
                ADD_FAILURE() << c.what << ": the copy holds no number";
            // Compares pointers, not contents: the result must be a new object and not one of the
            // array's own values, or writing the number would have altered the base.
            for (std::uint64_t i = 0; i < array.Count(); ++i) EXPECT_NE(array.Value(i), written) << c.what;
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            EXPECT_EQ(e.Label(), c.label) << c.what;
        }
        // Stands after the try block so that it also runs for refused numbers. A write that fails
        // halfway must leave the base as it was, just like one that succeeds.
        for (std::uint64_t i = 0; i < array.Count(); ++i) EXPECT_EQ(array.Value(i)->Format().s, before[i]) << c.what << ": the base changed";
    }
}

// The real value at a position, with whether its filter is a weight's; written through, the array
// itself changes.
TEST(ParameterReader, RealAtFindsTheRealAtAPositionAndIsWeightItsFilter) {
    // Position 3 holds a nil value that reports the real kind but is not a RealParameterValue.
    // RealAt must return null for it, so the class decides and not the kind's code. The array is
    // not const because a value is changed through it further down.
    ProjectionParameterArray array = ArrayOf({Real("Scale", 2), Parallel("Standard parallel", 30), Weight("Weight", 0.5),
                                              std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("k"))});
    // The same array seen as const, so that both the const and the non-const use of RealAt are
    // tested and can be compared.
    const ProjectionParameterArray& constant = array;
    // The last row asks for position 4 in an array of four values: one past the end gives null,
    // the same answer as for a value that is not a real.
    const struct {
        std::uint64_t index;
        bool real;
        double value;
        bool weight;
    } cases[] = {{0, true, 2, false}, {1, false, 0, false}, {2, true, 0.5, true}, {3, false, 0, false}, {4, false, 0, false}};
    for (const auto& c : cases) {
        const RealParameterValue* real = kit::ParameterReader::RealAt(constant, c.index);
        ASSERT_EQ(real != nullptr, c.real) << "at " << c.index;
        // Both calls must give the same pointer, null included. If the non-const call returned a
        // copy, changes made through it would never reach the array.
        EXPECT_EQ(kit::ParameterReader::RealAt(array, c.index), real) << "at " << c.index;
        if (!real) continue;
        EXPECT_EQ(real->GetValue(), c.value) << "at " << c.index;
        EXPECT_EQ(kit::ParameterReader::IsWeight(*real), c.weight) << "at " << c.index;
    }
    // The value at position 0 was no weight in the table above. Giving it a weight's filter
    // through the pointer and then asking through the const view shows that the array's own value
    // was changed.
    kit::ParameterReader::RealAt(array, 0)->SetFilter(std::make_shared<ParametricFilter>());
    EXPECT_TRUE(kit::ParameterReader::IsWeight(*kit::ParameterReader::RealAt(constant, 0)));
    EXPECT_FALSE(kit::ParameterReader::RealAt(ArrayOf({}), 0));
}

// A preset's choice written into a copy of the first value so labelled, the base left as it was.
TEST(ParameterReader, WithChoiceSelectsInACopyOfTheFirstSoLabelled) {
    // As with WithNumber, the label alone picks the value and the first match wins. The two values
    // labelled "k" have 2 and 5 choices, so index 1 would suit either, and "a choice past the
    // last" uses index 3 of 3, the smallest that is out of range.
    const struct {
        const char* what;
        Values values;
        const char* label;
        std::uint16_t index;
        std::int32_t code;  // -1: written
    } cases[] = {
        {"a choice there is", {Real("Scale", 1), Choice("Form", 3)}, "Form", 2, -1},
        {"the first so labelled", {Choice("k", 2), Choice("k", 5)}, "k", 1, -1},
        {"no value so labelled", {Choice("Form", 3)}, "Variant", 0, 3},
        {"an empty array", {}, "Form", 0, 3},
        {"a value of another class", {Real("Form", 1)}, "Form", 0, 4},
        {"a nil value of the enumeration's kind", {std::make_shared<NilParameterValue>(ProjectionParameterValue::kEnumeration,
                                                                                       UTF8String("Form"))},
         "Form", 0, 4},
        {"a choice past the last", {Choice("Form", 3)}, "Form", 3, 5},
        {"an enumeration without choices", {Choice("Form", 0)}, "Form", 0, 5},
    };
    for (const auto& c : cases) {
        const ProjectionParameterArray array = ArrayOf(c.values);
        try {
            const auto written = kit::ParameterReader::WithChoice(array, c.label, c.index);
            // An ASSERT, so a row that should have been refused but was written ends the whole
            // test here, and the rows after it do not run.
            ASSERT_EQ(c.code, -1) << c.what << ": no error";
            // At reads from an array, so the copy is wrapped in a temporary one. That array is
            // gone after this line; `choice` is used further on and relies on `written` still
            // holding the value.
            const auto* choice = kit::ParameterReader::At<EnumerationParameterValue>(ArrayOf({written}), 0);
            ASSERT_TRUE(choice) << c.what;
            EXPECT_EQ(choice->GetSelection(), c.index) << c.what;
            EXPECT_EQ(written->GetLabel().s, c.label) << c.what;
            for (std::uint64_t i = 0; i < array.Count(); ++i) {
                EXPECT_NE(array.Value(i), written) << c.what;
                // At returns null for a value of another class, such as the real "Scale", so only
                // enumerations are compared. Their selection was never set and must still be 0,
                // also in the second "k" that was not chosen.
                if (const auto* base = kit::ParameterReader::At<EnumerationParameterValue>(array, i)) {
                    EXPECT_EQ(base->GetSelection(), 0) << c.what << ": the base changed";
                }
            }
        } catch (const ProjectionFactoryError& e) {
            EXPECT_EQ(e.Code(), c.code) << c.what;
            EXPECT_EQ(e.Label(), c.label) << c.what;
        }
    }
}

// Each value is visited once as the class that holds its kind of value; nil and union values, and
// a pair of two classes, as the base class.
TEST(ParameterReader, VisitFindsEachValuesClassOnce) {
    // The overload chosen shows the static type that Visit hands over. Latitude, radians and real
    // values have no overload of their own and arrive as ScalarParameterValue.
    struct Names {
        std::string operator()(const ScalarParameterValue& v) const { return "scalar " + v.Format().s; }
        std::string operator()(const BooleanParameterValue&) const { return "boolean"; }
        std::string operator()(const SphericalPointParameterValue&) const { return "spherical point"; }
        std::string operator()(const CharacterParameterValue&) const { return "character"; }
        std::string operator()(const WholeParameterValue&) const { return "whole"; }
        std::string operator()(const IntegerParameterValue&) const { return "integer"; }
        std::string operator()(const CartesianParameterValue&) const { return "cartesian"; }
        std::string operator()(const EnumerationParameterValue&) const { return "enumeration"; }
        std::string operator()(const StringParameterValue&) const { return "string"; }
        std::string operator()(const StaticTextParameterValue&) const { return "static text"; }
        // Catches whatever Visit passes as the base class. Overload resolution prefers a more
        // derived match, so "other" can only mean that Visit itself gave up on a closer class.
        std::string operator()(const ProjectionParameterValue&) const { return "other"; }
    };
    const struct {
        std::shared_ptr<ProjectionParameterValue> value;
        const char* visited;
    } cases[] = {
        {Parallel("Standard parallel", 30), "scalar 30°"},
        {std::make_shared<RadiansParameterValue>(UTF8String("r"), 0.5), "scalar 0.5®"},
        {Real("Scale", 2), "scalar 2.0"},
        {std::make_shared<BooleanParameterValue>(UTF8String("b")), "boolean"},
        {std::make_shared<SphericalPointParameterValue>(UTF8String("p"), SphericalDegrees(10, 20)), "spherical point"},
        {std::make_shared<CharacterParameterValue>(UTF8String("c"), 65u), "character"},
        {std::make_shared<WholeParameterValue>(UTF8String("w"), 3u), "whole"},
        {std::make_shared<IntegerParameterValue>(UTF8String("i"), -3), "integer"},
        {std::make_shared<CartesianParameterValue>(UTF8String("x"), Vector2(1, 2)), "cartesian"},
        {Choice("Form", 2), "enumeration"},
        {std::make_shared<StringParameterValue>(UTF8String("s"), UTF8String("10T"), std::make_shared<StringFilter>()), "string"},
        {std::make_shared<StaticTextParameterValue>(UTF8String("t"), UTF8String("note")), "static text"},
        {std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("n")), "other"},
        {std::make_shared<UnionParameterValue>(ProjectionParameterValue::kEnumeration, UTF8String("u")), "other"},
    };
    for (const auto& c : cases) {
        const ProjectionParameterValue& value = *c.value;
        EXPECT_EQ(kit::ParameterReader::Visit(value, Names{}), c.visited) << c.visited;
        // The value is reached here without const. The overloads take const references and accept
        // both forms, so one visitor serves the two calls.
        EXPECT_EQ(kit::ParameterReader::Visit(*c.value, Names{}), c.visited) << c.visited << ", not const";
    }

    // Pairs: both as the first's class when the second shares it.
    const auto pair = [](const std::shared_ptr<ProjectionParameterValue>& a, const std::shared_ptr<ProjectionParameterValue>& b) {
        return kit::ParameterReader::Visit(*a, *b, [](auto& first, const auto& second) {
            using First = std::remove_cvref_t<decltype(first)>;
            // Checked at compile time for every pair of types the lambda is instantiated with. If
            // Visit passed two different classes, even on a path not taken here, this file would
            // not build.
            static_assert(std::is_same_v<First, std::remove_cvref_t<decltype(second)>>);
            return std::is_same_v<First, ProjectionParameterValue> ? std::string("other")
                                                                     : first.Format().s + " " + second.Format().s;
        });
    };
    EXPECT_EQ(pair(Real("a", 1), Real("b", 2)), "1.0 2.0");
    // A latitude and a radians value are different classes but meet in ScalarParameterValue, so
    // they count as a pair of one class and each keeps its own format.
    EXPECT_EQ(pair(Parallel("a", 10), std::make_shared<RadiansParameterValue>(UTF8String("b"), 0.5)), "10° 0.5®");
    EXPECT_EQ(pair(Real("a", 1), std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("n"))), "other");
    // Both hold the number 3, but whole and integer values are separate classes, so the pair falls
    // back to the base class. Equal contents play no part.
    EXPECT_EQ(pair(std::make_shared<WholeParameterValue>(UTF8String("w"), 3u), std::make_shared<IntegerParameterValue>(UTF8String("i"), 3)),
              "other");
}

// The label is optional. Without one, the text is the fixed sentence for the code and Label is
// empty; with one, " (Scale)" is added after the full stop, which is the ending that the refusal
// tests above rely on.
TEST(ProjectionFactoryError, KeepsItsFixedTextWithoutALabel) {
    EXPECT_STREQ(ProjectionFactoryError(4).what(), "ProjectionFactoryError: Incorrect parameter type supplied.");
    EXPECT_EQ(ProjectionFactoryError(4).Label(), "");
    EXPECT_STREQ(ProjectionFactoryError(5, "Scale").what(),
                 "ProjectionFactoryError: Parameter value is outside of legal range for projection. (Scale)");
}

}  // namespace
