// A strict JSON reader for the tests of the --json output: the whole text
// must be one value by the grammar, nothing left over.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::test {

// Parses a complete JSON text into a tree of JsonValue nodes by recursive descent and gives tests
// keyed lookup on the result. Parse drives one reader over the text; the private methods share the
// position pos_ and move it past what they recognise. A false return climbs straight up to Parse,
// which answers nullopt, so positions and half-filled values after a failure do not matter. In a
// node, kind tells which of the other members holds the value; the rest keep their defaults.
struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> fields;

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    // Goes through at(), so an absent key throws std::out_of_range instead of adding an empty
    // entry. A value that is not an object has no fields and throws as well.
    const JsonValue& operator[](const std::string& key) const { return fields.at(key); }
};

class JsonReader {
public:
    // Whitespace may stand on both sides of the value, but the position must then be the end of
    // the text. For "1 2" the reader stops at position 2 of 3 and the result is nullopt. Empty
    // text fails in Value.
    static std::optional<JsonValue> Parse(std::string_view text) {
        JsonReader r(text);
        JsonValue v;
        r.Space();
        if (!r.Value(v))
            return std::nullopt;
        r.Space();
        if (r.pos_ != text.size())
            return std::nullopt;
        return v;
    }

private:
    explicit JsonReader(std::string_view s) : s_(s) {}

    bool At(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
    void Space() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Moves the position only on a match, so callers can try one word after another. Near the end
    // substr shortens the piece, which then simply compares unequal.
    bool Word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w)
            return false;
        pos_ += w.size();
        return true;
    }
    // The first character picks the branch, and the caller must have skipped whitespace. Numbers
    // come last, so an unknown character ends in NumberValue, which finds no digit and fails.
    bool Value(JsonValue& v) {
        if (At('{'))
            return ObjectValue(v);
        if (At('['))
            return ArrayValue(v);
        if (At('"')) {
            v.kind = JsonValue::String;
            return StringValue(v.text);
        }
        if (Word("null")) {
            v.kind = JsonValue::Null;
            return true;
        }
        if (Word("true") || Word("false")) {
            v.kind = JsonValue::Bool;
            // The position is now just past the final 'e' of either word. The letter before it is
            // 'u' in "true" and 's' in "false".
            v.boolean = s_[pos_ - 1] == 'e' && s_[pos_ - 2] == 'u';
            return true;
        }
        return NumberValue(v);
    }
    // Expects the position on the brace. The empty object is settled before the loop, so a key is
    // required after each comma and {"a":1,} fails.
    bool ObjectValue(JsonValue& v) {
        v.kind = JsonValue::Object;
        ++pos_;
        Space();
        if (At('}')) {
            ++pos_;
            return true;
        }
        for (;;) {
            Space();
            std::string key;
            if (!At('"') || !StringValue(key))
                return false;
            Space();
            if (!At(':'))
                return false;
            ++pos_;
            Space();
            JsonValue item;
            // A repeated key fails the whole parse, so {"a":1,"a":2} is refused rather than
            // keeping one of the two values.
            if (!Value(item) || v.fields.count(key) != 0)
                return false;
            v.fields[key] = item;
            Space();
            if (At('}')) {
                ++pos_;
                return true;
            }
            if (!At(','))
                return false;
            ++pos_;
        }
    }
    bool ArrayValue(JsonValue& v) {
        v.kind = JsonValue::Array;
        ++pos_;
        Space();
        if (At(']')) {
            ++pos_;
            return true;
        }
        // After a comma another item must follow: in [1,] Value meets the bracket and fails.
        for (;;) {
            Space();
            JsonValue item;
            if (!Value(item))
                return false;
            v.items.push_back(item);
            Space();
            if (At(']')) {
                ++pos_;
                return true;
            }
            if (!At(','))
                return false;
            ++pos_;
        }
    }
    // The lead byte carries the top bits and each later byte six more: 0x20AC becomes E2 82 AC.
    // Surrogates do not get here, as StringValue joins or refuses them first.
    static void AppendUtf8(std::string& out, unsigned cp) {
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
    // Takes exactly four digits, highest first, so "00e9" gives 0xE9. The length check up front
    // lets the loop index freely.
    bool Hex4(unsigned& cp) {
        if (pos_ + 4 > s_.size())
            return false;
        cp = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[pos_++];
            cp <<= 4;
            if (c >= '0' && c <= '9')
                cp |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                cp |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                cp |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    bool StringValue(std::string& out) {
        ++pos_;
        while (pos_ < s_.size()) {
            // Unsigned, because bytes of 0x80 and above could be negative as plain char and be
            // refused as control characters below.
            const unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= s_.size())
                return false;
            const char e = s_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned cp = 0;
                if (!Hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00) {
                    unsigned low = 0;
                    if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200
                    // = 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp < 0xE000) {
                    return false;
                }
                AppendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool Digits() {
        const size_t from = pos_;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9')
            ++pos_;
        return pos_ > from;
    }
    bool NumberValue(JsonValue& v) {
        const size_t from = pos_;
        if (At('-'))
            ++pos_;
        // A leading zero ends the integer part. "01" therefore reads as 0 and leaves the 1 over,
        // which Parse refuses.
        if (At('0'))
            ++pos_;
        else if (!Digits())
            return false;
        if (At('.')) {
            ++pos_;
            if (!Digits())
                return false;
        }
        if (At('e') || At('E')) {
            ++pos_;
            if (At('+') || At('-'))
                ++pos_;
            if (!Digits())
                return false;
        }
        v.kind = JsonValue::Number;
        // strtod needs a terminated string, which a view does not promise, hence the copy of just
        // the checked characters.
        v.number = std::strtod(std::string(s_.substr(from, pos_ - from)).c_str(), nullptr);
        return true;
    }

    // Does not own the text. Parse's reader is gone when it returns and the values hold copies, so
    // a result may outlive the text.
    std::string_view s_;
    size_t pos_ = 0;
};

} // namespace cw::test
