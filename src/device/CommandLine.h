// The command line of mxbdevice: a table of subcommands (some in groups, like "reg get"), each
// with its words and options, --help on every level, and the exit codes scripts rely on:
// 0 done, 1 failed (the reason on standard error), 2 the command line itself was wrong.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mxbdevice {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct OptionSpec {
    const char* name;   // "--dpi"
    const char* value;  // the value's placeholder ("96|192"), or nullptr for a flag
    const char* help;
};

struct Invocation;
using CommandFunction = int (*)(const Invocation&);

struct CommandSpec {
    const char* path;   // "reg get": the group's word, then the command's
    const char* words;  // the positional words as the usage line shows them: "KEY [NAME]"
    const char* summary;
    int minWords;
    int maxWords;  // -1: any number
    CommandFunction run;
    std::vector<OptionSpec> options = {};
    // Everything after the first positional word belongs to it (start PROGRAM WORDS...), so a
    // program's own "--x" words pass through untouched.
    bool restAfterFirst = false;
};

// What a command was given: its positional words and the options present.
struct Invocation {
    const CommandSpec* command = nullptr;
    std::vector<std::string> words;
    std::map<std::string, std::string, std::less<>> options;  // flags map to ""

    bool Has(std::string_view option) const { return options.find(option) != options.end(); }
    std::optional<std::string> Value(std::string_view option) const;
};

// Runs the whole command line (argv without the program name) and gives the exit code.
int RunCommandLine(const std::vector<std::string>& args);

// For commands: report a failure (kExitFailed) or a wrong command line (kExitUsage) on
// standard error, in the one form every command uses. When the device refused a read or a
// write of the command, Fail tells that refusal instead of the message, and a command that ends
// without calling Fail has it told and fails all the same.
int Fail(const std::string& message);
int UsageError(const Invocation& invocation, const std::string& message);
// Whether the device has refused a read or a write since the command began: a command that goes
// on for long (journal --follow) stops then.
bool DeviceRefused();

// Parses a number in decimal or 0x hexadecimal, the whole text; nullopt otherwise.
std::optional<long long> ParseNumber(std::string_view text);

}  // namespace mxbdevice
