// A 30-operator calculator function (two inputs, three outputs: the shape of a shading's colour
// function) evaluated a million times by our evaluator, and by Ghostscript's PostScript
// interpreter running the same procedure in a loop over the same inputs (gs -dNODISPLAY, timed by
// its own clock so that its start-up is left out). A second Ghostscript run with an empty
// procedure measures its loop alone. Ours includes making the input operands and taking the
// outputs off the stack, as a caller does. One iteration is a million calls, so its time in
// milliseconds is the time of one call in nanoseconds.

#include "graphics/pdfcalc/Type4Evaluator.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kCalls = 1000000;

// 30 operators: fold the second input, mix it with the square of the first, clamp, and spread
// the result over three outputs.
constexpr const char* kFunction =
    "{ dup 0.5 gt { 1 exch sub } if exch dup mul 2 copy add 0.5 mul 3 1 roll 2 copy sub abs 4 1 roll"
    " mul sqrt exch 0.9 mul 0.05 add 3 -1 roll 1 exch sub dup 1 gt { pop 1 } if 1 index mul }";

double InputX(int i) { return i / 1000000.0; }
double InputY(int i) { return (i % 1000) / 1000.0; }

void Ours(benchmark::State& state) {
    std::size_t position = 0;
    const std::string text = kFunction;
    const PDFParser::OperandPtr function = PDFParser::TokenizeType4(text, position, text.size());
    PDFParser::OperandStack stack;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            stack.push_back(PDFParser::MakeReal(InputX(i)));
            stack.push_back(PDFParser::MakeReal(InputY(i)));
            PDFParser::EvaluateType4(function, stack);
            sum += stack.back()->Real();
            stack.clear();
        }
    }
    benchmark::DoNotOptimize(sum);
}

// Milliseconds of Ghostscript's user time for the loop, or a negative number when gs fails.
double GhostscriptMilliseconds(const std::string& procedure) {
    char name[] = "/tmp/lumora-calc-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return -1;
    close(fd);
    {
        std::ofstream ps(name);
        ps << "/f " << procedure << " bind def\n"
           << "usertime 0 1 " << kCalls - 1 << " { dup 1000000 div exch 1000 mod 1000 div f pop pop pop } for\n"
           << "usertime exch sub ==\n";
    }
    const std::string command = std::string("gs -dNODISPLAY -dBATCH -dNOPAUSE -q ") + name + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    double ms = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1;
        if (pclose(pipe) != 0) ms = -1;
    }
    std::remove(name);
    return ms;
}

void Ghostscript(benchmark::State& state, const char* procedure) {
    for (auto _ : state) {
        const double ms = GhostscriptMilliseconds(procedure);
        if (ms < 0) {
            state.SkipWithError("Ghostscript (gs) is not installed or failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
    }
}

// On a busy machine single runs wander; the fastest of several is the fairest figure for both.
double Fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

BENCHMARK(Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ComputeStatistics("min", Fastest);
BENCHMARK_CAPTURE(Ghostscript, function, kFunction)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ComputeStatistics("min", Fastest);
// The same loop around a procedure that takes two inputs and leaves three.
BENCHMARK_CAPTURE(Ghostscript, loop alone, "{ 0 }")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ComputeStatistics("min", Fastest);

}  // namespace
