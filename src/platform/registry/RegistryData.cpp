/*
 * Builds the bytes of value data from numbers and texts, and reads texts back out of such bytes.
 * The text builders share RegSzData; the readers share WideUnits, which regroups bytes into
 * characters, and PlainText, which turns down control characters. A reader gives up with nullopt
 * rather than shorten or repair data that does not fit.
 */
#include "platform/registry/RegistryData.h"

#include <cstring>

namespace platform {

std::vector<BYTE> RegDwordData(DWORD value) {
    std::vector<BYTE> data(sizeof value);
    std::memcpy(data.data(), &value, sizeof value);
    return data;
}

std::vector<BYTE> RegSzData(std::wstring_view text) {
    // The zero fill supplies the terminating NUL: "Hi" takes three characters, and the copy leaves
    // the last one zero.
    std::vector<BYTE> data((text.size() + 1) * sizeof(wchar_t), 0);
    if (!text.empty())
        std::memcpy(data.data(), text.data(), text.size() * sizeof(wchar_t));
    return data;
}

std::vector<BYTE> RegMultiSzData(const std::vector<std::wstring>& texts) {
    std::vector<BYTE> data;
    for (const auto& text : texts) {
        auto part = RegSzData(text);
        data.insert(data.end(), part.begin(), part.end());
    }
    // The list ends with an empty text; a list without texts is that empty text alone.
    data.resize(data.size() + (texts.empty() ? 2 : 1) * sizeof(wchar_t), 0);
    return data;
}

namespace {

std::optional<std::wstring> WideUnits(const std::vector<BYTE>& data) {
    // Refusing empty data here is what lets the callers use back() without a test of their own.
    if (data.empty() || data.size() % sizeof(wchar_t) != 0)
        return std::nullopt;
    std::wstring units(data.size() / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), data.data(), data.size());
    return units;
}

bool PlainText(std::wstring_view text) {
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

}  // namespace

std::optional<std::wstring> PlainSzText(const std::vector<BYTE>& data) {
    auto units = WideUnits(data);
    if (!units || units->back() != L'\0')
        return std::nullopt;
    // A lone NUL becomes the empty text. "Hi" with two NULs keeps one after this and fails the
    // PlainText test.
    units->pop_back();
    if (!PlainText(*units))
        return std::nullopt;  // a NUL inside is a control character too
    return units;
}

std::optional<std::vector<std::wstring>> PlainMultiSzTexts(const std::vector<BYTE>& data) {
    auto units = WideUnits(data);
    if (!units || units->size() < 2 || units->back() != L'\0' ||
        (*units)[units->size() - 2] != L'\0')
        return std::nullopt;
    // Dropping the list's final NUL leaves each text with its own, so the find below has a NUL to
    // stop at. a NUL b NUL NUL becomes a NUL b NUL: start goes 0, 2, 4 and the loop ends at size
    // 4.
    units->pop_back();
    std::vector<std::wstring> texts;
    std::size_t start = 0;
    // An empty text cannot be told from the end, so such data is not plain.
    if (units->size() == 1)
        return texts;
    while (start < units->size()) {
        std::size_t end = units->find(L'\0', start);
        std::wstring text = units->substr(start, end - start);
        if (text.empty() || !PlainText(text))
            return std::nullopt;
        texts.push_back(std::move(text));
        start = end + 1;
    }
    return texts;
}

}  // namespace platform
