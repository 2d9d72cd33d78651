/*
 * Turns the text of one message into a JsonMessage, or into nothing at the first character that
 * does not fit. JsonMessage::Parse checks the size and hands the text to a JsonMessageReader,
 * whose methods share the position `at` and move it forward as they accept characters. Each value
 * lands in the message's map for its kind, and the lookups at the end read those maps. A false
 * from any step ends the whole parse, so nobody sees a half-filled message and no step has to put
 * `at` back.
 */
#include "mqtt/JsonMessage.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tz4870 {

// A recursive-descent reader over the whole text; every step checks that it
// stays inside it.
class JsonMessageReader {
  public:
    // Keeps a reference, not a copy, so the text must outlive the reader; Parse uses it up within
    // one expression.
    explicit JsonMessageReader(const std::string& text) : text(text) {}

    // Loops over "key": value pairs. After a comma the loop insists on another key, so {"a":1,} is
    // refused, while {} is accepted by the early return.
    std::optional<JsonMessage> Object() {
        JsonMessage message;
        Space();
        if (!Take('{')) return std::nullopt;
        Space();
        if (Take('}')) return End(message);
        for (;;) {
            Space();
            // Fresh on each round, because String appends to what it is given.
            std::string key;
            if (!String(key)) return std::nullopt;
            Space();
            if (!Take(':')) return std::nullopt;
            Space();
            if (!Value(message, key)) return std::nullopt;
            Space();
            if (Take('}')) return End(message);
            if (!Take(',')) return std::nullopt;
        }
    }

  private:
    // Blanks may follow the closing brace but nothing else, so two objects one after the other are
    // refused.
    std::optional<JsonMessage> End(JsonMessage& message) {
        Space();
        if (at != text.size()) return std::nullopt;
        return std::move(message);
    }

    bool Take(char c) {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    void Space() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    // Picks the kind from the first character; `at` still stands on it when String, Array or
    // Number takes over. No value may be an object, and Array takes only numbers, so the depth of
    // calls stays fixed whatever the input.
    bool Value(JsonMessage& message, const std::string& key) {
        if (at >= text.size()) return false;
        const char c = text[at];
        if (c == '"') {
            std::string value;
            if (!String(value)) return false;
            message.texts[key] = value;
            return true;
        }
        if (c == '[') return Array(message, key);
        // These words are checked but stored nowhere: a lookup of such a key gives nothing, just
        // as for a missing key. In "truex" the x is left over, and Object refuses it because it is
        // neither a comma nor a brace.
        if (Word("true") || Word("false") || Word("null")) return true;
        return Number(message, key);
    }

    bool Word(const char* word) {
        const std::string w = word;
        // compare stops at the end of the text, so a cut-off "tru" simply differs from "true".
        if (text.compare(at, w.size(), w) != 0) return false;
        at += w.size();
        return true;
    }

    bool Array(JsonMessage& message, const std::string& key) {
        // Steps over the '[' that Value has already seen.
        ++at;
        std::vector<std::int64_t> values;
        Space();
        if (Take(']')) {
            // An empty array is stored too, so Wholes can tell it from a missing key.
            message.arrays[key] = std::move(values);
            return true;
        }
        for (;;) {
            Space();
            std::int64_t value = 0;
            // from_chars skips no blanks, hence the Space before it, and reports an error for a
            // number beyond 64 bits. Of 1.5 it reads only the 1; the '.' is then neither ']' nor
            // ',' and the array is refused.
            const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
            if (error != std::errc() || end == text.data() + at) return false;
            at = static_cast<std::size_t>(end - text.data());
            values.push_back(value);
            Space();
            if (Take(']')) break;
            if (!Take(',')) return false;
        }
        message.arrays[key] = std::move(values);
        return true;
    }

    // Collects the characters a number can consist of, then requires a conversion to use all of
    // them. 12 is stored both as a whole and as a double; 1e3 and 1.0 are stored only as doubles,
    // because the whole-number conversion stops at the 'e' or the '.'. A whole number too big for
    // 64 bits also ends up only as a double.
    bool Number(JsonMessage& message, const std::string& key) {
        const std::size_t start = at;
        if (at < text.size() && text[at] == '-') ++at;
        // No letter but e and E gets through, so strtod below never meets "nan", "inf" or a
        // hexadecimal number.
        while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
                                    text[at] == 'e' || text[at] == 'E' || text[at] == '+' || text[at] == '-'))
            ++at;
        if (at == start) return false;
        const std::string number = text.substr(start, at - start);
        std::int64_t whole = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), whole);
        if (error == std::errc() && end == number.data() + number.size()) {
            message.wholes[key] = whole;
            message.numbers[key] = static_cast<double>(whole);
            return true;
        }
        char* stop = nullptr;
        const double value = std::strtod(number.c_str(), &stop);
        // Something like 1-2 leaves characters unread, and 1e999 overflows to infinity; both are
        // refused.
        if (stop != number.c_str() + number.size() || !std::isfinite(value)) return false;
        message.numbers[key] = value;
        return true;
    }

    // Reads exactly four hex digits, shifting earlier ones up by four bits: 00e9 gives 0xe9.
    bool Hex4(unsigned& value) {
        if (at + 4 > text.size()) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // Appends the code point as one to four bytes, six bits in each byte after the first. U+00E9
    // becomes 0xc0 | 3 and 0x80 | 0x29, which is c3 a9. String passes no lone surrogates and
    // nothing above U+10FFFF.
    static void Utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    // Appends the unescaped text to `out` up to the closing quote. A raw control character, an
    // unknown escape or a missing closing quote fails; bytes from 0x80 up are copied as they
    // stand.
    bool String(std::string& out) {
        if (!Take('"')) return false;
        for (;;) {
            if (at >= text.size()) return false;
            const char c = text[at++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) return false;
            const char e = text[at++];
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
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xd800 && code < 0xdc00) {
                        unsigned low = 0;
                        if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xdc00 || low >= 0xe000)
                            return false;
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    } else if (code >= 0xdc00 && code < 0xe000) {
                        return false;
                    }
                    Utf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    const std::string& text;
    // Never beyond text.size(), which Word relies on: compare throws when its start lies past the
    // end.
    std::size_t at = 0;
};

// A text of exactly kMostBytes is still read. The size is checked first, so a longer one costs no
// parsing.
std::optional<JsonMessage> JsonMessage::Parse(const std::string& text) {
    if (text.size() > kMostBytes) return std::nullopt;
    return JsonMessageReader(text).Object();
}

std::optional<std::string> JsonMessage::Text(const std::string& key) const {
    const auto it = texts.find(key);
    if (it == texts.end()) return std::nullopt;
    return it->second;
}

std::optional<std::int64_t> JsonMessage::Whole(const std::string& key) const {
    const auto it = wholes.find(key);
    if (it == wholes.end()) return std::nullopt;
    return it->second;
}

// Also answers for whole numbers, as the nearest double; above 2^53 that can differ from what
// Whole gives.
std::optional<double> JsonMessage::Number(const std::string& key) const {
    const auto it = numbers.find(key);
    if (it == numbers.end()) return std::nullopt;
    return it->second;
}

// The pointer leads into this message, so it must not be used after the message is gone.
const std::vector<std::int64_t>* JsonMessage::Wholes(const std::string& key) const {
    const auto it = arrays.find(key);
    return it == arrays.end() ? nullptr : &it->second;
}

}  // namespace tz4870
