// What the tests of the tools share: bash completing a command line of mxbdevice as it does at
// a TAB.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mxbtest {

// The candidates bash's completion offers for the last of the words (the one being typed), with
// the completion file read by `source` and the mxbdevice of binFolder first on the PATH.
std::vector<std::string> Complete(const std::filesystem::path& completion,
                                  const std::filesystem::path& binFolder,
                                  const std::vector<std::string>& words);

}  // namespace mxbtest
