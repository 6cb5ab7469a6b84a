// Text helpers shared by the whole core. Texts are UTF-8 std::string; every
// number test here is independent of the C locale: the decimal separator is
// always passed in by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cw {

// True when the text is a 32-bit signed integer: optional leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x" or
// "0x". Nothing may follow (trailing blanks fail), the empty text fails.
bool IsInteger(std::string_view text);
bool TryStrToInt(std::string_view text, int32_t& value);
// The integer value of the text, or `fallback` when it is not an integer.
int32_t StrToIntDef(std::string_view text, int32_t fallback);

// True when the text is a floating-point number written with `decimalSep`:
// optional blanks, an optional sign, digits with at most one separator, an
// optional exponent, optional blanks.
bool IsFloat(std::string_view text, char decimalSep);
bool TryStrToFloat(std::string_view text, char decimalSep, double& value);

// Both "." and "," replaced by the locale's separator, as callers that accept
// either do before the number test.
std::string ReplaceDecimalSeparators(std::string_view text, char decimalSep);

// Removes characters up to and including the blank (control characters too) from both ends.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// ASCII case mapping; other bytes stay as they are.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool Contains(std::string_view text, std::string_view part);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to);
std::string RemoveChar(std::string_view text, char ch);

// Splits at "\n", "\r\n" or "\r". A text that ends with a line end gives no empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// Rounds to the nearest integer, halves to the even neighbour (82.5 -> 82, 83.5 -> 84).
int64_t RoundHalfEven(double value);

// 1-based position of the last `ch` in the text, 0 when it does not occur.
int LastCharPos(std::string_view text, char ch);

// Cuts a UTF-8 text to at most `maxBytes` bytes without splitting a character.
std::string CutUtf8(std::string_view text, size_t maxBytes);

} // namespace cw

namespace cw {

// Cuts a UTF-8 text to at most `maxChars` characters (code points).
std::string CutUtf8Chars(std::string_view text, size_t maxChars);

} // namespace cw
