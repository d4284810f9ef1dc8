/*
 * Reads a decimal number once and offers two answers for one too large: Read stops at the int
 * limit and flags it, ParseDecimal turns the flag into nullopt, and DecimalValue keeps the limit.
 */
#include "core/Decimal.h"

#include <climits>
#include <cwctype>

namespace core {

namespace {

struct Reading {
    bool negative = false;
    bool overflow = false;
    long long magnitude = 0;
};

Reading Read(std::wstring_view text) {
    Reading r;
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        r.negative = text[i++] == L'-';
    // The negative limit is one higher, so -2147483648 still fits. Checking after each digit keeps
    // the product far below the long long range.
    const long long limit = r.negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        r.magnitude = r.magnitude * 10 + (text[i] - L'0');
        if (r.magnitude > limit) {
            r.overflow = true;
            r.magnitude = limit;
            break;
        }
    }
    return r;
}

int Signed(const Reading& r) {
    return static_cast<int>(r.negative ? -r.magnitude : r.magnitude);
}

}  // namespace

std::optional<int> ParseDecimal(std::wstring_view text) {
    Reading r = Read(text);
    if (r.overflow)
        return std::nullopt;
    return Signed(r);
}

int DecimalValue(std::wstring_view text) {
    return Signed(Read(text));
}

}  // namespace core
