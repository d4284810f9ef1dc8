// The light image's windows: the process goes on as the windowed image, which runs the command
// line from the start.
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/storage/StandardProfile.h"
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

void ContinueAsWindowedProgram() {
    std::string program = (platform::HostBinaryFolder() / kWindowedProgramFileName).string();
    std::vector<std::string> words = OwnArguments();
    if (words.empty())
        return;
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Returns only when there is no windowed image to run: the window then does not open.
    execv(program.c_str(), argv.data());
}

}  // namespace

void OpenGraphWindow() {
    ContinueAsWindowedProgram();
}
void OpenMenuWindow() {
    ContinueAsWindowedProgram();
}
void OpenToolsWindow() {
    ContinueAsWindowedProgram();
}

}  // namespace commandwindows
