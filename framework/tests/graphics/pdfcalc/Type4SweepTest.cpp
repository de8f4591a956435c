// Random calculator programs against Ghostscript's PostScript interpreter (data/make_sweep.py
// says how they are made and which steps are left out because the two languages differ there).
// The committed sample runs here; the whole sweep runs from data/run-sweep.sh.

#include "Type4Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace PDFParser;

// Totals of one sweep, filled by RunSweep (cases, failures) and Compare (values, worst). An entry
// in worst appears only once some number differs, so a tolerance whose numbers all matched exactly
// is missing from the map.
struct Figures {
    long cases = 0;
    long failures = 0;
    long values = 0;
    std::map<double, double> worst;  // the largest relative difference, by tolerance
};

// Ghostscript keeps reals in single precision and prints as many digits as identify one.
double GhostscriptNumber(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// Empty when our stack matches Ghostscript's, else what differs.
std::string Compare(const OperandStack& ours, const std::string& theirs, double tolerance, Figures& figures) {
    std::istringstream in(theirs);
    std::vector<std::string> expected;
    for (std::string word; in >> word;) expected.push_back(word);
    // The depths must agree first, because the loop uses one index for both stacks.
    if (expected.size() != ours.size()) return "depth " + std::to_string(ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const std::string& word = expected[i];
        if (word == "true" || word == "false") {
            if (ours[i]->Kind() != OperandKind::Bool || ours[i]->Bool() != (word == "true")) return "at " + std::to_string(i);
            continue;
        }
        if (ours[i]->Kind() != OperandKind::Real) return "kind at " + std::to_string(i);
        const double g = GhostscriptNumber(word);
        const double o = ours[i]->Real();
        ++figures.values;
        // Equality is tested before dividing: two zeros would give 0/0 and two equal infinities
        // inf - inf, both NaN, and would fail below.
        if (o == g) continue;
        // The expected value is a float widened to double, so even a perfect 0.1 differs by about
        // 1.5e-8 relative. An expected 0 against anything else gives infinity and fails for any
        // finite tolerance.
        const double relative = std::fabs(o - g) / std::fabs(g);
        double& worst = figures.worst[tolerance];
        if (relative > worst) worst = relative;
        // Written as a negated <= so that a NaN counts as a difference; relative > tolerance would
        // let it pass.
        if (!(relative <= tolerance)) return "at " + std::to_string(i) + ": " + Type4Support::ShowNumber(o);
    }
    return "";
}

Figures RunSweep(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << path;
    Figures figures;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
        // The fields are tolerance, inputs, program and expected stack. getline yields no field
        // after a trailing tab, so a program that leaves nothing gives three; resizing supplies
        // the empty fourth.
        fields.resize(4);
        ++figures.cases;
        OperandStack stack;
        std::istringstream inputs(fields[1]);
        // Inputs are pushed left to right, so the last one is on top.
        for (std::string input; inputs >> input;) stack.push_back(MakeReal(std::strtod(input.c_str(), nullptr)));
        std::string difference;
        try {
            Type4Support::Run(fields[2], stack);
            difference = Compare(stack, fields[3], std::strtod(fields[0].c_str(), nullptr), figures);
        } catch (const std::exception& e) {
            // An exception counts as a difference for its case, and the sweep goes on with the
            // next line.
            difference = e.what();
        }
        if (!difference.empty()) {
            ++figures.failures;
            // Only the first 20 are printed, but the count goes on, so the callers' check still
            // sees the full number.
            if (figures.failures <= 20) {
                ADD_FAILURE() << fields[1] << " " << fields[2] << "\n  Ghostscript: " << fields[3]
                              << "\n  ours:        " << Type4Support::Show(stack) << " (" << difference << ")";
            }
        }
    }
    return figures;
}

TEST(Type4Sweep, CommittedProgramsAgreeWithGhostscript) {
    const Figures figures = RunSweep(LUM_TEST_DATA_DIR "/calculator-sweep.txt");
    // An emptied or shortened sample would otherwise pass with no failures.
    EXPECT_GT(figures.cases, 3000);
    EXPECT_EQ(figures.failures, 0);
}

TEST(Type4Sweep, DISABLED_WholeSweep) {
    const char* path = std::getenv("LUM_TYPE4_SWEEP");
    // This has to be an ASSERT: it leaves the test before a null pointer is turned into a
    // std::string.
    ASSERT_NE(path, nullptr) << "set LUM_TYPE4_SWEEP to a file written by make_sweep.py";
    const Figures figures = RunSweep(path);
    std::printf("%ld cases, %ld values compared, %ld failures\n", figures.cases, figures.values, figures.failures);
    for (const auto& [tolerance, worst] : figures.worst) {
        std::printf("tolerance %.3g: largest relative difference %.3g\n", tolerance, worst);
    }
    EXPECT_EQ(figures.failures, 0);
}

}  // namespace
