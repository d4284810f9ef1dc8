/*
 * Parses the words of an mxbdevice call, prints help and usage errors, and runs the chosen
 * command. RunCommandLine reads leading options, joins a group's word with the next one to a path
 * such as "reg get", looks it up in the table from Commands(), and collects words and options in
 * an Invocation. It then selects the device folder, sets up a fault watch and calls the command's
 * function. The watch is shared through Running(), so Fail and DeviceRefused work without being
 * handed it. They see device refusals only while a command runs, because the watch is unset before
 * and after.
 */
#include "device/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "device/Commands.h"
#include "platform/storage/Device.h"
#include "platform/storage/DeviceFaults.h"

namespace mxbdevice {

namespace {

// What the device refused while the command runs, and whether a message has told of it.
struct CommandFaults {
    // Points at a local of RunCommandLine, so it must be reset before that function returns; null
    // means no command is running.
    const platform::DeviceFaultWatch* watch = nullptr;
    bool told = false;
};

CommandFaults& Running() {
    static CommandFaults running;
    return running;
}

// The device's refusal that no message has told of yet.
std::optional<std::string> UntoldFault() {
    CommandFaults& running = Running();
    // A refusal already told counts as none here, which keeps one fault from being printed twice,
    // by Fail and again when the command ends.
    if (!running.watch || running.told)
        return std::nullopt;
    return running.watch->Fault();
}

void Tell(const std::string& message) {
    std::fprintf(stderr, "mxbdevice: %s\n", message.c_str());
}

constexpr const char* kDeviceHelp = "the device folder (else MXB_DEVICE, else the default device)";

std::string CommandWord(const CommandSpec& command) {
    std::string path = command.path;
    auto blank = path.find(' ');
    // "reg get" gives "reg"; a path without a blank, such as "status", is its own word.
    return blank == std::string::npos ? path : path.substr(0, blank);
}

const CommandGroup* FindGroup(std::string_view word) {
    for (const CommandGroup& group : CommandGroups())
        if (word == group.word)
            return &group;
    return nullptr;
}

const CommandSpec* FindCommand(std::string_view path) {
    // The match is exact, so the path must hold a single blank between group and command, as
    // RunCommandLine builds it.
    for (const CommandSpec& command : Commands())
        if (path == command.path)
            return &command;
    return nullptr;
}

std::string UsageLine(const CommandSpec& command) {
    std::string line = std::string("mxbdevice ") + command.path;
    // Many options make the line unreadable: the help lists them below it.
    if (command.options.size() > 3) {
        line += " [OPTIONS]";
    } else {
        // For window this gives "mxbdevice window [--parent TITLE] [--answer N] TITLE"; a flag
        // shows its name alone.
        for (const OptionSpec& option : command.options) {
            line += std::string(" [") + option.name;
            if (option.value)
                line += std::string(" ") + option.value;
            line += "]";
        }
    }
    // An empty string means no positional words. The pointer itself must not be null, as it is
    // read here.
    if (*command.words)
        line += std::string(" ") + command.words;
    return line;
}

// A help row: the words in a column of their own and the text beside them, wrapped so that no
// line passes 100 characters; words too long for their column put the text on the next line.
void PrintRow(std::FILE* to, const std::string& left, const std::string& right) {
    constexpr std::size_t kColumn = 34;
    constexpr std::size_t kWidth = 100;
    std::string line = "  " + left;
    // Two blanks of indent and at least two before the text leave 30 characters for the left part;
    // a longer one gets a line to itself.
    if (line.size() + 2 > kColumn) {
        std::fprintf(to, "%s\n", line.c_str());
        line.clear();
    }
    line.resize(kColumn, ' ');
    std::size_t start = 0;
    while (start < right.size()) {
        std::size_t room = kWidth - kColumn;
        std::size_t end = right.size();
        if (end - start > room) {
            // The text has 66 characters a line. The search may hit the blank just after them, so
            // a piece of exactly 66 still fits. A word longer than that has no blank to break at
            // and is cut hard.
            end = right.rfind(' ', start + room);
            if (end == std::string::npos || end <= start)
                end = start + room;
        }
        std::fprintf(to, "%s%s\n", line.c_str(), right.substr(start, end - start).c_str());
        line.assign(kColumn, ' ');
        start = end;
        // The blanks at the break are dropped, or the next line would start indented.
        while (start < right.size() && right[start] == ' ')
            ++start;
    }
}

void PrintCommandRows(std::FILE* to, std::string_view onlyGroup) {
    for (const CommandSpec& command : Commands()) {
        if (!onlyGroup.empty() && CommandWord(command) != onlyGroup)
            continue;
        std::string left = command.path;
        if (*command.words)
            left += std::string(" ") + command.words;
        PrintRow(to, left, command.summary);
    }
}

void PrintMainHelp(std::FILE* to) {
    std::fprintf(to,
                 "Usage: mxbdevice [--device D] COMMAND [WORDS...]\n"
                 "       mxbdevice --help | --version\n\n"
                 "The emulated phone's own tool: makes a device, looks into it and drives it.\n\n"
                 "Commands:\n");
    PrintCommandRows(to, "");
    std::fprintf(to, "\nOptions:\n");
    PrintRow(to, "--device D",
             "the device folder of every command (else MXB_DEVICE, else " +
                 platform::Device::DefaultFolder().string() + ")");
    PrintRow(to, "-h, --help",
             "this help; 'mxbdevice COMMAND --help' tells a command's words and options");
    PrintRow(to, "--version", "the tool's version");
    std::fprintf(to,
                 "\nExit status: 0 done, 1 refused (the reason on standard error), 2 a wrong "
                 "command line.\n");
}

void PrintGroupHelp(std::FILE* to, const CommandGroup& group) {
    std::fprintf(to, "Usage: mxbdevice %s COMMAND [WORDS...]\n\n%s.\n\nCommands:\n", group.word,
                 group.summary);
    PrintCommandRows(to, group.word);
    std::fprintf(to, "\n'mxbdevice %s COMMAND --help' tells a command's words and options.\n",
                 group.word);
}

void PrintCommandHelp(std::FILE* to, const CommandSpec& command) {
    std::string summary = command.summary;
    // The table keeps summaries in lower case for the rows; here one stands as a sentence. The
    // cast is needed because toupper is undefined for negative char values.
    summary[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(summary[0])));
    std::fprintf(to, "Usage: %s\n\n%s.\n\nOptions:\n", UsageLine(command).c_str(), summary.c_str());
    for (const OptionSpec& option : command.options) {
        std::string left = option.name;
        if (option.value)
            left += std::string(" ") + option.value;
        PrintRow(to, left, option.help);
    }
    PrintRow(to, "--device D", kDeviceHelp);
    PrintRow(to, "-h, --help", "this help");
}

bool IsHelp(std::string_view word) {
    return word == "--help" || word == "-h";
}

// For errors found before a command is known; UsageError needs invocation.command for its usage
// line.
int MainUsageError(const std::string& message) {
    std::fprintf(stderr, "mxbdevice: %s\nTry 'mxbdevice --help'.\n", message.c_str());
    return kExitUsage;
}

// Takes the option word at args[i] (and its value) into the invocation.
int TakeOption(const std::vector<std::string>& args, std::size_t& i, Invocation& invocation,
               std::optional<std::string>& device) {
    std::string word = args[i];
    std::optional<std::string> inlineValue;
    // Only the first "=" splits, so "--model=a=b" gives the option --model the value "a=b".
    if (auto eq = word.find('='); eq != std::string::npos) {
        inlineValue = word.substr(eq + 1);
        word.resize(eq);
    }
    const char* placeholder = nullptr;
    bool known = false;
    if (word == "--device") {
        known = true;
        placeholder = "D";
    }
    for (const OptionSpec& option : invocation.command->options) {
        if (word == option.name) {
            known = true;
            placeholder = option.value;
        }
    }
    if (!known)
        return UsageError(invocation, "unknown option " + word);
    std::string value;
    if (placeholder) {
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            // Moves the caller's index too, so its loop does not read the value again as a word.
            // The next word is taken whatever it looks like, even when it starts with "--".
            value = args[++i];
        } else {
            return UsageError(invocation, word + " needs a value (" + placeholder + ")");
        }
    } else if (inlineValue) {
        return UsageError(invocation, word + " takes no value");
    }
    if (word == "--device") {
        device = value;
    } else {
        // An option given twice keeps its last value, and a flag is stored with an empty one, so
        // Has tells whether it was present.
        invocation.options[word] = value;
    }
    return kExitOk;
}

}  // namespace

std::optional<std::string> Invocation::Value(std::string_view option) const {
    auto it = options.find(option);
    if (it == options.end())
        return std::nullopt;
    return it->second;
}

int Fail(const std::string& message) {
    // What the device refused is what failed; the command's own words for it say less.
    if (std::optional<std::string> fault = UntoldFault()) {
        // Marked before returning so that RunCommandLine does not repeat it; a later Fail in the
        // same command prints its own message.
        Running().told = true;
        Tell(*fault);
    } else {
        Tell(message);
    }
    return kExitFailed;
}

bool DeviceRefused() {
    // Looks at the watch and not at the told mark, so the answer stays true after Fail has
    // reported the refusal.
    const platform::DeviceFaultWatch* watch = Running().watch;
    return watch && watch->Fault();
}

int UsageError(const Invocation& invocation, const std::string& message) {
    std::fprintf(stderr, "mxbdevice %s: %s\nUsage: %s\nTry 'mxbdevice %s --help'.\n",
                 invocation.command->path, message.c_str(), UsageLine(*invocation.command).c_str(),
                 invocation.command->path);
    return kExitUsage;
}

std::optional<long long> ParseNumber(std::string_view text) {
    std::string s(text);
    // strtoull would itself skip leading blanks and accept a sign, so these are refused by hand,
    // here and again after the minus and the 0x.
    if (s.empty() || s[0] == '+' || std::isspace(static_cast<unsigned char>(s[0])))
        return std::nullopt;
    bool negative = s[0] == '-';
    std::string digits = negative ? s.substr(1) : s;
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    if (digits.empty() || digits[0] == '-' || digits[0] == '+' ||
        std::isspace(static_cast<unsigned char>(digits[0])))
        return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    unsigned long long magnitude = std::strtoull(digits.c_str(), &end, base);
    // The end must be the end of the text: "12ab" stops at the "a" and is refused.
    if (errno == ERANGE || *end != '\0')
        return std::nullopt;
    if (negative) {
        // The negative range reaches one further than the positive: a magnitude of 2^63 is allowed
        // and gives LLONG_MIN.
        if (magnitude > 1ull << 63)
            return std::nullopt;
        // Subtracting while still unsigned avoids the signed overflow that negating 2^63 would
        // cause. A magnitude of 5 becomes 2^64 - 5, which converts to -5.
        return static_cast<long long>(0 - magnitude);
    }
    if (magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    return static_cast<long long>(magnitude);
}

int RunCommandLine(const std::vector<std::string>& args) {
    // One index runs through all the stages below, each going on where the last one stopped.
    std::size_t i = 0;
    std::optional<std::string> device;
    // Options before the command: only --device and --help belong there.
    for (; i < args.size() && args[i].rfind("-", 0) == 0; ++i) {
        if (IsHelp(args[i])) {
            PrintMainHelp(stdout);
            return kExitOk;
        }
        if (args[i] == "--version") {
            std::printf("mxbdevice (MXBTools) %s\n", MXB_VERSION);
            return kExitOk;
        }
        if (args[i] == "--device") {
            if (i + 1 >= args.size())
                return MainUsageError("--device needs a value (D)");
            device = args[++i];
        } else if (args[i].rfind("--device=", 0) == 0) {
            device = args[i].substr(9);
        } else {
            return MainUsageError("unknown option " + args[i]);
        }
    }
    if (i >= args.size())
        return MainUsageError("no command given");

    std::string path = args[i++];
    // Groups are tried first, so a group's word is not looked up as a command by itself. "reg"
    // followed by "get" becomes the path "reg get".
    if (const CommandGroup* group = FindGroup(path)) {
        if (i >= args.size()) {
            std::fprintf(stderr, "mxbdevice %s: no command given\n", group->word);
            PrintGroupHelp(stderr, *group);
            return kExitUsage;
        }
        if (IsHelp(args[i])) {
            PrintGroupHelp(stdout, *group);
            return kExitOk;
        }
        path += " " + args[i++];
    }
    const CommandSpec* command = FindCommand(path);
    if (!command)
        return MainUsageError("unknown command '" + path + "'");

    Invocation invocation;
    invocation.command = command;
    // Once set, the remaining words are positional, even "--help". Either "--" or the first word
    // of a command with restAfterFirst sets it: in "start --wait P --x", --wait is an option of
    // start and --x goes to P.
    bool rest = false;
    for (; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (rest) {
            invocation.words.push_back(word);
        } else if (word == "--") {
            rest = true;
        } else if (IsHelp(word)) {
            PrintCommandHelp(stdout, *command);
            return kExitOk;
        } else if (word.size() > 1 && word.rfind("--", 0) == 0) {
            if (int code = TakeOption(args, i, invocation, device); code != kExitOk)
                return code;
        } else {
            // A word with a single dash lands here too, -h excepted, so "-" can name standard
            // input and "-5" can be a number.
            invocation.words.push_back(word);
            if (command->restAfterFirst)
                rest = true;
        }
    }
    // Counted only after the loop, so --help works even when required words are missing. The
    // signed type allows the comparison with a maxWords of -1.
    int count = static_cast<int>(invocation.words.size());
    if (count < command->minWords)
        return UsageError(invocation, "missing words");
    if (command->maxWords >= 0 && count > command->maxWords)
        return UsageError(invocation,
                          "unexpected word '" + invocation.words[command->maxWords] + "'");

    if (device) {
        if (device->empty())
            return UsageError(invocation, "--device needs a folder");
        // Must come before the command runs, since the command opens the device by itself.
        platform::Device::Select(*device);
    }
    // Every command fails when the device refused any of its reads or writes, also when the
    // command itself went on (a listing cut short by a damaged page).
    platform::DeviceFaultWatch watch;
    Running() = {&watch, false};
    int code = command->run(invocation);
    // Read before the reset below, because without a watch UntoldFault finds nothing.
    std::optional<std::string> untold = UntoldFault();
    Running() = {};
    if (untold)
        Tell(*untold);
    // A refusal turns success into 1; a code the command already failed with is kept.
    return watch.Fault() && code == kExitOk ? kExitFailed : code;
}

}  // namespace mxbdevice
