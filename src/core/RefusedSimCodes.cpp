#include "core/RefusedSimCodes.h"

#include <string>
#include <vector>

#include "core/GlobalSettings.h"
#include "core/ModeFiles.h"
#include "core/SettingsLock.h"
#include "core/SimCode.h"

namespace core {

namespace {

// The sealed codes of the record, oldest first; a sealed value holds no blank.
std::vector<std::wstring> SealedCodes() {
    std::vector<std::wstring> sealed;
    const std::wstring value = ReadGlobalValue(kRefusedSimCodesKey);
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(L' ', start);
        if (end == std::wstring::npos)
            end = value.size();
        if (end > start)
            sealed.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return sealed;
}

// The code of a sealed value compared without keeping it: a record that does not unseal (made
// on another device, or changed) holds no code.
bool SealsCode(const std::wstring& sealed, std::wstring_view code) {
    std::wstring kept = UnsealSimCode(sealed);
    const bool same = !kept.empty() && kept == code;
    kept.assign(kept.size(), L'\0');
    return same;
}

}  // namespace

bool IsRefusedSimCode(std::wstring_view code) {
    if (code.empty())
        return false;
    for (const std::wstring& sealed : SealedCodes())
        if (SealsCode(sealed, code))
            return true;
    return false;
}

platform::Status RecordRefusedSimCode(std::wstring_view code) {
    if (code.empty())
        return platform::Status::Error("no SIM code to keep");
    // The codes kept by another process meanwhile stay.
    SettingsLock lock;
    std::vector<std::wstring> sealed = SealedCodes();
    if (sealed.size() >= static_cast<std::size_t>(kModeCount))
        sealed.erase(sealed.begin(), sealed.end() - (kModeCount - 1));
    const std::wstring added = SealSimCode(code);
    if (added.empty())
        return platform::Status::Error("the SIM code cannot be sealed");
    std::wstring value;
    for (const std::wstring& one : sealed)
        value += one + L" ";
    value += added;
    return WriteGlobalValues({{kRefusedSimCodesKey, value}});
}

}  // namespace core
