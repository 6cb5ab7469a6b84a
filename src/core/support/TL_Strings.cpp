/*
 * Parses numbers and trims, compares, replaces, splits and cuts texts, without ever asking the C
 * locale. The functions keep no state and hand back new strings or plain values, so results do not
 * depend on the order of calls. IsInteger and StrToIntDef rest on TryStrToInt, and IsFloat on
 * TryStrToFloat, so a test and a conversion accept exactly the same texts. Letter case is mapped
 * for ASCII only, which leaves the bytes of multi-byte UTF-8 characters untouched.
 */
#include "support/TL_Strings.h"

#include <cmath>
#include <limits>

namespace cw {

namespace {

bool IsBlank(char c) {
    // Without the cast, a signed char would make UTF-8 bytes from 0x80 up negative, and they would
    // count as blanks.
    return static_cast<unsigned char>(c) <= ' ';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Reads blanks, sign, prefix and digits from left to right in one pass. `value` is written only on
// success, so a caller's earlier value survives a failure.
bool TryStrToInt(std::string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Catches the empty text as well as a lone sign or prefix such as "-", "$" or "0x".
    if (i >= text.size())
        return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Testing after each digit keeps the 64-bit product from overflowing however long the text
        // is. Decimal values between the 32-bit signed and unsigned limits pass here and fail the
        // range test below.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    int64_t result;
    if (hex) {
        // A hexadecimal literal is a 32-bit pattern: $FFFFFFFF is -1.
        result = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        // The sign applies after the bit pattern is read: "-$FFFFFFFF" gives 1, while "-$80000000"
        // would be 2147483648 and fails.
        if (negative)
            result = -result;
        if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
            return false;
    } else {
        // Negating in 64 bits lets "-2147483648" through, though its magnitude does not fit a
        // positive int32_t.
        result = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        if (result > std::numeric_limits<int32_t>::max() || result < std::numeric_limits<int32_t>::min())
            return false;
    }
    value = static_cast<int32_t>(result);
    return true;
}

bool IsInteger(std::string_view text) {
    int32_t ignored;
    return TryStrToInt(text, ignored);
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    int32_t value;
    return TryStrToInt(text, value) ? value : fallback;
}

// Gathers all digits into one whole number, counts those after the separator, and applies both
// that count and the exponent as a single power of ten at the end. `value` is set only on success.
bool TryStrToFloat(std::string_view text, char decimalSep, double& value) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Digits are collected by hand so that the C locale never takes part.
    long double mantissa = 0;
    int fractionDigits = 0;
    int digits = 0;
    for (; i < n && IsDigit(text[i]); ++i, ++digits)
        mantissa = mantissa * 10 + (text[i] - '0');
    if (i < n && text[i] == decimalSep) {
        ++i;
        for (; i < n && IsDigit(text[i]); ++i, ++digits, ++fractionDigits)
            mantissa = mantissa * 10 + (text[i] - '0');
    }
    // Digits on one side of the separator are enough, so ".5" and "5." pass, but a lone separator
    // fails.
    if (digits == 0)
        return false;
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExp = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExp = text[i] == '-';
            ++i;
        }
        if (i >= n || !IsDigit(text[i]))
            return false;
        // Further exponent digits are consumed but no longer added once the value reaches 100000,
        // so it stays at or below 999999 and cannot overflow.
        for (; i < n && IsDigit(text[i]); ++i)
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
        if (negativeExp)
            exponent = -exponent;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return false;
    // "1.5e3" arrives as mantissa 15, one fraction digit and exponent 3, which gives 15 * 10^2 =
    // 1500.
    const long double result =
        mantissa * std::pow(10.0L, static_cast<long double>(exponent - fractionDigits));
    // The test is made on the double, since a long double may hold values such as 1e400 that a
    // double cannot.
    if (!std::isfinite(static_cast<double>(result)))
        return false;
    value = static_cast<double>(negative ? -result : result);
    return true;
}

bool IsFloat(std::string_view text, char decimalSep) {
    double ignored;
    return TryStrToFloat(text, decimalSep, ignored);
}

// Every "." and "," is replaced, so "1.234,5" ends up with two separators and then fails the
// number test.
std::string ReplaceDecimalSeparators(std::string_view text, char decimalSep) {
    std::string result(text);
    for (char& c : result)
        if (c == '.' || c == ',')
            c = decimalSep;
    return result;
}

std::string TrimLeft(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && IsBlank(text[b]))
        ++b;
    return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) {
    return TrimLeft(TrimRight(text));
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool SameText(std::string_view a, std::string_view b) {
    // Comparing the sizes first avoids building two lower-case copies; ASCII mapping never changes
    // a length.
    return a.size() == b.size() && LowerCase(a) == LowerCase(b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match at the same position forever.
    if (from.empty())
        return std::string(text);
    std::string result;
    size_t pos = 0;
    for (;;) {
        const size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        result.append(text.substr(pos, hit - pos));
        result.append(to);
        // The search goes on behind the match and never looks at inserted text, so `to` may
        // contain `from`. Replacing "aa" by "b" in "aaa" gives "ba".
        pos = hit + from.size();
    }
    result.append(text.substr(pos));
    return result;
}

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` is treated as not found; find would otherwise report it at position 0 and
    // `to` would be put in front.
    const size_t hit = from.empty() ? std::string_view::npos : text.find(from);
    if (hit == std::string_view::npos)
        return std::string(text);
    std::string result(text.substr(0, hit));
    result.append(to);
    result.append(text.substr(hit + from.size()));
    return result;
}

std::string RemoveChar(std::string_view text, char ch) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != ch)
            result.push_back(c);
    return result;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Skipping the "\n" of a "\r\n" pair keeps it from adding an empty line. "a\r\n\nb"
            // gives "a", "" and "b".
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

// Infinities and NaN give 0. The limits at 9.2e18 lie just inside the int64_t range (about
// 9.22e18), because casting a double outside that range is undefined.
int64_t RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(value)); // default rounding mode: to nearest, ties to even
}

int LastCharPos(std::string_view text, char ch) {
    const size_t pos = text.rfind(ch);
    // Adding 1 to the 0-based index leaves 0 free for "not found": the "/" in "a/b" gives 2.
    return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string CutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    // text[end] is the first byte cut off, and it exists because the text is longer than maxBytes.
    // If it continues a character, that whole character goes: "aé" has 3 bytes, and a limit of 2
    // gives "a".
    size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

} // namespace cw

namespace cw {

std::string CutUtf8Chars(std::string_view text, size_t maxChars) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character, so only the others are counted. The cut
        // falls where character maxChars + 1 begins, which keeps all bytes of the last one kept.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == maxChars)
                return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

} // namespace cw
