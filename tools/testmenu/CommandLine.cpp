/*
 * Turns the argument list into one Invocation and supplies the help text. A single pass collects
 * the flags, the script name and the export files, and stops at the first argument it cannot
 * accept; rules about combinations wait until the pass is over and all flags are known. A refusal
 * is an ordinary return value, so a caller has to look at the error text before it acts on the
 * job.
 */
#include "CommandLine.h"

namespace TestMenu {
namespace {

bool IsOption(const std::string& argument) { return argument.rfind("--", 0) == 0; }

// Starts from a fresh Invocation, so a script name or export files read before the refusal are not
// handed out. The job keeps its default, kEverything.
Invocation Refused(std::string reason) {
    Invocation refused;
    refused.error = std::move(reason);
    return refused;
}

}  // namespace

Invocation ReadCommandLine(const std::vector<std::string>& arguments) {
    Invocation invocation;
    bool testsOnly = false, mapsOnly = false, script = false, help = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The value after an option that takes one; none when the next argument is an option.
        const auto value = [&]() -> const std::string* {
            // The index moves only when a value is taken. In "--script --export a.pdf" the
            // argument after --script is an option, so the result is null and --script is refused
            // rather than taking "--export" as its name.
            if (i + 1 >= arguments.size() || IsOption(arguments[i + 1]) || arguments[i + 1].empty()) return nullptr;
            return &arguments[++i];
        };
        // Stays null for --export, the one option that may be repeated.
        bool* once = nullptr;
        if (argument == "--tests-only") {
            once = &testsOnly;
        } else if (argument == "--maps-only") {
            once = &mapsOnly;
        } else if (argument == "--help") {
            once = &help;
        } else if (argument == "--script") {
            once = &script;
            const std::string* name = value();
            if (!name) return Refused("--script needs the name of a script");
            invocation.script = *name;
        } else if (argument == "--export") {
            const std::string* file = value();
            if (!file) return Refused("--export needs the name of a file");
            invocation.exports.push_back(*file);
        } else if (IsOption(argument)) {
            return Refused("unknown option " + argument);
        } else {
            return Refused("unexpected argument " + argument);
        }
        // The reference still names the option itself even if value() has moved the index, so the
        // message quotes "--script" and not the script's name.
        if (once) {
            if (*once) return Refused(argument + " is given twice");
            *once = true;
        }
    }
    const int jobs = testsOnly + mapsOnly + script + help;
    // Comes before the count of jobs, so "--help --maps-only" gets this message and not the one
    // about exclusive options.
    if (help && arguments.size() > 1) return Refused("--help takes no other options");
    if (jobs > 1) return Refused("--tests-only, --maps-only and --script exclude each other");
    if (!invocation.exports.empty() && !script) return Refused("--export goes with --script");
    // At most one flag is set by now, so the order of the tests does not matter.
    invocation.job = help        ? Invocation::Job::kHelp
                     : testsOnly ? Invocation::Job::kTestsOnly
                     : mapsOnly  ? Invocation::Job::kMapsOnly
                     : script    ? Invocation::Job::kScript
                                 : Invocation::Job::kEverything;
    return invocation;
}

std::string Usage() {
    return "Usage: lumora-testmenu [--tests-only | --maps-only]\n"
           "       lumora-testmenu --script NAME [--export FILE]...\n"
           "       lumora-testmenu --help\n"
           "\n"
           "Without options: every self-test, every benchmark, then the maps: the map gallery of every\n"
           "registered projection and the example script's world maps, each exported as PDF and TIFF\n"
           "into the per-user application folder.\n"
           "\n"
           "  --tests-only    the self-tests alone\n"
           "  --maps-only     the maps alone\n"
           "  --script NAME   runs the Script menu's script NAME (or the script file NAME) against a\n"
           "                  new document\n"
           "  --export FILE   exports that document into FILE, in the format its ending names: .tif or\n"
           "                  .tiff, .jpg or .jpeg, .psb, .pdf; may be given more than once\n"
           "  --help          shows this text\n"
           "\n"
           "Exit status: 0 done; 1 an error was shown, a file was not written or cannot be; 2 the\n"
           "arguments were refused or no script has that name.\n";
}

}  // namespace TestMenu
