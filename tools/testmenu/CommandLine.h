#pragma once
// The main job's command line: which part of the job to run, read from the arguments after the
// program's name, refusing whatever it does not know rather than running minutes of work.

#include <string>
#include <vector>

namespace TestMenu {

struct Invocation {
    enum class Job {
        kEverything,  // no options: self-tests, benchmarks, then the maps
        kTestsOnly,   // --tests-only
        kMapsOnly,    // --maps-only
        kScript,      // --script NAME [--export FILE]...
        kHelp,        // --help
    };
    Job job = Job::kEverything;
    std::string script;                // kScript: the script's menu name or file
    std::vector<std::string> exports;  // kScript: the files to export its document into, in order
    std::string error;                 // not empty: the arguments were refused, for this reason
};

// Reads the arguments. Refused: an unknown option or other argument, an option given twice, two
// of --tests-only, --maps-only and --script, --script or --export without its value (an empty
// argument or one that starts with "--" is none), --export without --script, and --help with
// anything else.
Invocation ReadCommandLine(const std::vector<std::string>& arguments);

// The usage text, lines ending in '\n'.
std::string Usage();

}  // namespace TestMenu
