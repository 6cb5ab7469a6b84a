// One JSON object on one line, built field by field.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace cw::cli {

// The text as a JSON string, quotes included. Bytes that are not UTF-8 (a
// file name can hold any) become U+FFFD, so that every line stays valid JSON.
std::string JsonString(std::string_view text);

// The exact bytes of a text (a path that need not be UTF-8) in base64
// (RFC 4648, with padding), for the JSON fields that carry them losslessly.
std::string Base64(std::string_view bytes);

// The text as a terminal may be sent it: control characters (C0, DEL, and
// C1 as UTF-8) and bytes that are not UTF-8 written as octal escapes
// ("\033"), so that a file name cannot steer the terminal.
std::string TerminalText(std::string_view text);

// The same for a text of several lines: its line ends (CR LF, LF) stay as they are.
std::string TerminalLines(std::string_view text);

class JsonLine {
public:
    JsonLine& Str(std::string_view key, std::string_view value);
    JsonLine& Int(std::string_view key, int64_t value);
    JsonLine& Num(std::string_view key, double value); // three decimals
    JsonLine& Null(std::string_view key);
    // "{...}" without a line end.
    std::string Text() const { return "{" + body_ + "}"; }

private:
    void Key(std::string_view key);
    std::string body_;
};

} // namespace cw::cli

namespace cw::cli {

// The fields of one flat JSON object as texts (strings unescaped, numbers as
// written, null as ""), as this program writes its events; false for
// anything else.
bool ParseJsonFields(std::string_view line, std::map<std::string, std::string>& fields);

} // namespace cw::cli
