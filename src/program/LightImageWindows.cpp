// The light image's windows: the process goes on as the windowed image, which runs the command
// line from the start; the windows themselves open only there.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/ProgramLinks.h"
#include "program/CommandWindows.h"

namespace commandwindows {

namespace {

// The command line exactly as this process was given it (the words as bytes, the program's path
// first), from the kernel's copy.
std::vector<std::string> OwnArguments() {
    std::vector<std::string> words;
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return words;
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace

// Returns only when the windowed image cannot be run: the window then does not open, and the
// run goes on to its end. Nobody looks at the program's output, but standard error of a program
// the device started is kept in its programs.log, so the reason is told there.
void EnterWindowedImage() {
    std::string program = (platform::HostBinaryFolder() / kWindowedProgramFileName).string();
    std::vector<std::string> words = OwnArguments();
    if (words.empty()) {
        std::fprintf(stderr, "MXBTools: no window: cannot read the program's own command line\n");
        return;
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "MXBTools: no window: cannot run %s: %s\n", program.c_str(),
                 std::strerror(errno));
}

// Reached only when the windowed image could not be run: EnterWindowedImage told why.
void OpenGraphWindow() {}
void OpenMenuWindow() {}
void OpenToolsWindow() {}

}  // namespace commandwindows
