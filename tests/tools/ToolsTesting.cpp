/*
 * Runs the `_mxbdevice` completion in a bash of its own and splits what it leaves in COMPREPLY
 * into one candidate per line.
 */
#include "tools/ToolsTesting.h"

#include <gtest/gtest.h>

#include "support/TempDevice.h"

namespace mxbtest {

std::vector<std::string> Complete(const std::filesystem::path& completion,
                                  const std::filesystem::path& binFolder,
                                  const std::vector<std::string>& words) {
    // "bash" becomes $0, so binFolder is $1 and the completion file $2; after `shift 2`, mxbdevice
    // is word 0.
    std::vector<std::string> args{
        "-c",
        "PATH=\"$1:$PATH\"; source \"$2\" || exit 1; shift 2; COMP_WORDS=(\"$@\"); "
        "COMP_CWORD=$(($# - 1)); _mxbdevice; printf '%s\\n' \"${COMPREPLY[@]}\"",
        "bash",
        binFolder.string(),
        completion.string(),
        "mxbdevice"};
    args.insert(args.end(), words.begin(), words.end());
    RunResult run = Run("/bin/bash", args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> candidates;
    std::size_t at = 0;
    while (at < run.out.size()) {
        std::size_t end = run.out.find('\n', at);
        // With nothing in COMPREPLY printf still prints one newline.
        if (end > at)
            candidates.push_back(run.out.substr(at, end - at));
        at = end + 1;
    }
    return candidates;
}

}  // namespace mxbtest
