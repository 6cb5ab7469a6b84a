/*
 * Builds and reads flat JSON objects of one line, and makes texts of arbitrary bytes fit for JSON
 * or a terminal. Utf8Length is the shared judge of what is a character: JsonString and
 * TerminalText copy what it accepts and replace or escape the rest. JsonLine gathers its fields in
 * body_, and the braces are added only when the text is asked for. ParseJsonFields goes the other
 * way, with one position that its helpers move forward through the line.
 */
#include "Json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace cw::cli {

namespace {

// The length of the UTF-8 sequence at `i`, 0 when there is none.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    // The byte at `i` is read before any length check, so `i` must lie inside the text.
    const unsigned char c = byte(i);
    // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte (0x80 to 0xBF) matches no case and gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII characters, and a sequence cut off by
    // the end of the text is none.
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2))
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0)))
        return 0;
    if (n == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || c > 0xF4 || (c == 0xF4 && byte(i + 1) >= 0x90)))
        return 0;
    return n;
}

} // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
        } else if (const size_t n = Utf8Length(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is given up, so reading resumes at the very next one: E2 82 followed
            // by "A" gives two replacements and then the "A".
            out += "\\ufffd";
            ++i;
        }
    }
    return out + "\"";
}

std::string Base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four digits for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and the rest is padding. The single byte "M" (0x4D) makes v
        // 0x4D0000, whose first two digits are 19 and 16, so the result is "TQ==".
        for (size_t k = 0; k < 4; ++k)
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto escape = [&out](unsigned char c) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\%03o", c);
        out += buf;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = Utf8Length(text, i);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, valid UTF-8 that would otherwise be
        // copied.
        const bool c1 = n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (n == 0 || c < 0x20 || c == 0x7F || c1) {
            // A byte that is not UTF-8 has n == 0 but must still be written and passed, hence at
            // least 1. A C1 character has both its bytes escaped: C2 9B becomes \302\233.
            for (size_t k = 0; k < std::max<size_t>(n, 1); ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            i += std::max<size_t>(n, 1);
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// Splits at each LF before calling TerminalText, which would turn the line ends themselves into
// \012 and \015.
std::string TerminalLines(std::string_view text) {
    std::string out;
    for (;;) {
        const size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // A CR counts as part of a line end only right before an LF. Anywhere else, also at the
        // end of a last line without LF, it stays in the line and is escaped.
        const bool crlf = lf != std::string_view::npos && !line.empty() && line.back() == '\r';
        if (crlf)
            line.remove_suffix(1);
        out += TerminalText(line);
        if (lf == std::string_view::npos)
            return out;
        out += crlf ? "\r\n" : "\n";
        text.remove_prefix(lf + 1);
    }
}

// Must be followed by exactly one value. An empty body_ marks the first field, the only one
// without a comma before it.
void JsonLine::Key(std::string_view key) {
    if (!body_.empty())
        body_ += ',';
    body_ += JsonString(key);
    body_ += ':';
}

JsonLine& JsonLine::Str(std::string_view key, std::string_view value) {
    Key(key);
    body_ += JsonString(value);
    return *this;
}

JsonLine& JsonLine::Int(std::string_view key, int64_t value) {
    Key(key);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::Num(std::string_view key, double value) {
    Key(key);
    char buf[64];
    // The decimal sign follows LC_NUMERIC, so that has to be "C" here; LocaleDecimalSeparator sets
    // it back to "C" after its look at the user's locale.
    std::snprintf(buf, sizeof buf, "%.3f", value);
    body_ += buf;
    return *this;
}

JsonLine& JsonLine::Null(std::string_view key) {
    Key(key);
    body_ += "null";
    return *this;
}

} // namespace cw::cli

namespace cw::cli {

namespace {

// The ranges choose one to four bytes; U+20AC falls in the third and becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool Hex4(std::string_view s, size_t at, uint32_t& v) {
    if (at + 4 > s.size())
        return false;
    v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// A string starting at s[at] == '"'; `at` ends after its closing quote.
bool ReadString(std::string_view s, size_t& at, std::string& out) {
    out.clear();
    for (++at; at < s.size(); ++at) {
        const char c = s[at];
        if (c == '"') {
            ++at;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++at >= s.size())
            return false;
        switch (s[at]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'u': {
            uint32_t cp = 0;
            if (!Hex4(s, at + 1, cp))
                return false;
            // Stops on the last hex digit, since the loop's own step moves past it.
            at += 4;
            uint32_t low = 0;
            if (cp >= 0xD800 && cp < 0xDC00 && at + 2 < s.size() && s[at + 1] == '\\' && s[at + 2] == 'u' &&
                Hex4(s, at + 3, low) && low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                at += 6;
            }
            AppendUtf8(out, cp);
            break;
        }
        default: // \" \\ \/
            out += s[at];
        }
    }
    return false;
}

void SkipBlanks(std::string_view s, size_t& at) {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n'))
        ++at;
}

} // namespace

// Returns at the closing brace without looking at what comes after it. On false, `fields` may
// already hold the fields read before the bad place.
bool ParseJsonFields(std::string_view s, std::map<std::string, std::string>& fields) {
    fields.clear();
    size_t at = 0;
    SkipBlanks(s, at);
    if (at >= s.size() || s[at++] != '{')
        return false;
    SkipBlanks(s, at);
    if (at < s.size() && s[at] == '}')
        return true;
    for (;;) {
        SkipBlanks(s, at);
        std::string key;
        if (at >= s.size() || s[at] != '"' || !ReadString(s, at, key))
            return false;
        SkipBlanks(s, at);
        if (at >= s.size() || s[at++] != ':')
            return false;
        SkipBlanks(s, at);
        std::string value;
        if (at < s.size() && s[at] == '"') {
            if (!ReadString(s, at, value))
                return false;
        } else {
            const size_t start = at;
            // A value without quotes is taken as written up to a comma, a brace or a space;
            // nothing checks that it is a number.
            while (at < s.size() && s[at] != ',' && s[at] != '}' && s[at] != ' ')
                ++at;
            value = std::string(s.substr(start, at - start));
            if (value.empty() || value == "{" || value == "[")
                return false;
            if (value == "null")
                value.clear();
        }
        // When a key comes twice, the later value stays.
        fields[key] = value;
        SkipBlanks(s, at);
        if (at >= s.size())
            return false;
        if (s[at] == '}')
            return true;
        if (s[at++] != ',')
            return false;
    }
}

} // namespace cw::cli
