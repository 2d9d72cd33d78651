/*
 * Parses one flat JSON object into a map from keys to values, in a single pass with no
 * backtracking. Values may be strings, numbers, booleans, null or arrays of whole numbers; nested
 * objects and other arrays are refused. One cursor moves through the text, shared by all the
 * methods, and the first error throws std::invalid_argument with the cursor's position. String
 * length and the total of array numbers are capped, so a message cannot make the result grow
 * without bound through them.
 */
#include "mqtt/FlatJson.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/text/Utf8.h"

namespace tz4870 {

namespace {

// Counts decoded bytes, for keys as well as values.
constexpr std::size_t kMaxString = 4096;

// Holds only a view of the text, which must outlive the reader. The methods keep the cursor at or
// before the end of the text, and the substr calls and the subtraction in Hex4 depend on that.
class Reader {
  public:
    // The allowance covers all arrays of the object together: with 5, two arrays of three numbers
    // fail at the sixth.
    Reader(std::string_view text, std::size_t maxArray) : text(text), arrayRoom(maxArray) {}

    FlatJsonObject Object() {
        FlatJsonObject object;
        Expect('{');
        SkipSpace();
        if (Peek() == '}') {
            ++at;
        } else {
            for (;;) {
                SkipSpace();
                // A key is required after each comma, so a trailing comma before the closing brace
                // is refused.
                std::string key = String();
                Expect(':');
                // A repeated key replaces the earlier value, so the last one wins.
                object.insert_or_assign(std::move(key), Value());
                SkipSpace();
                if (Peek() == ',') {
                    ++at;
                    continue;
                }
                Expect('}');
                break;
            }
        }
        SkipSpace();
        if (at != text.size()) Fail("text after the object");
        return object;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::invalid_argument("not a station message: " + what + " at byte " + std::to_string(at));
    }

    // Past the end this gives NUL, which matches nothing the grammar looks for, so callers can
    // test a character without checking the length first.
    char Peek() const { return at < text.size() ? text[at] : '\0'; }

    void SkipSpace() {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            ++at;
    }

    void Expect(char c) {
        SkipSpace();
        if (Peek() != c || at >= text.size()) Fail(std::string("'") + c + "' expected");
        ++at;
    }

    bool Word(std::string_view word) {
        // substr shortens near the end of the text, so a cut-off word simply does not match.
        // Letters following a matched word are caught by the next Expect.
        if (text.substr(at, word.size()) != word) return false;
        at += word.size();
        return true;
    }

    FlatJsonValue Value() {
        SkipSpace();
        FlatJsonValue value;
        const char c = Peek();
        if (c == '"') {
            value.kind = FlatJsonValue::Kind::String;
            value.text = String();
        } else if (c == '[') {
            value.kind = FlatJsonValue::Kind::Integers;
            value.integers = Integers();
        } else if (Word("null")) {
            value.kind = FlatJsonValue::Kind::Null;
        } else if (Word("true")) {
            value.kind = FlatJsonValue::Kind::Boolean;
            value.boolean = true;
        } else if (Word("false")) {
            value.kind = FlatJsonValue::Kind::Boolean;
        } else {
            // Whatever is left must be a number, so a nested object fails here with "a value
            // expected".
            value.kind = FlatJsonValue::Kind::Number;
            Number(value);
        }
        return value;
    }

    std::vector<std::int64_t> Integers() {
        std::vector<std::int64_t> numbers;
        Expect('[');
        SkipSpace();
        if (Peek() == ']') {
            ++at;
            return numbers;
        }
        for (;;) {
            SkipSpace();
            FlatJsonValue number;
            Number(number);
            // 1.0 and 1e3 are refused too, as is an integer beyond 64 bits: `whole` is set only
            // for plain digits that fit.
            if (!number.whole) Fail("a whole number expected in the array");
            if (arrayRoom == 0) Fail("too many numbers");
            --arrayRoom;
            numbers.push_back(*number.whole);
            SkipSpace();
            if (Peek() == ',') {
                ++at;
                continue;
            }
            Expect(']');
            return numbers;
        }
    }

    // The JSON number grammar, then its value.
    void Number(FlatJsonValue& value) {
        // The grammar is walked by hand first because from_chars alone would also accept text such
        // as inf, nan or 007.
        const std::size_t start = at;
        bool whole = true;
        if (Peek() == '-') ++at;
        // Nothing may follow a leading zero but a fraction or exponent: in 012 the number ends
        // after the 0, and the caller then fails on the 1.
        if (Peek() == '0') {
            ++at;
        } else if (Peek() >= '1' && Peek() <= '9') {
            while (Peek() >= '0' && Peek() <= '9') ++at;
        } else {
            Fail("a value expected");
        }
        if (Peek() == '.') {
            whole = false;
            ++at;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a digit expected");
            while (Peek() >= '0' && Peek() <= '9') ++at;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            whole = false;
            ++at;
            if (Peek() == '+' || Peek() == '-') ++at;
            if (!(Peek() >= '0' && Peek() <= '9')) Fail("a digit expected");
            while (Peek() >= '0' && Peek() <= '9') ++at;
        }
        const char* first = text.data() + start;
        const char* last = text.data() + at;
        if (whole) {
            std::int64_t integer = 0;
            const auto result = std::from_chars(first, last, integer);
            // An integer too large for 64 bits is no error here; it leaves `whole` unset and keeps
            // only its double value.
            if (result.ec == std::errc() && result.ptr == last) value.whole = integer;
        }
        // from_chars for doubles: no locale, no allocation.
        double number = 0;
        const auto result = std::from_chars(first, last, number);
        // Reached by numbers such as 1e999, which are refused rather than turned into infinity.
        if (result.ec == std::errc::result_out_of_range) Fail("a number out of range");
        if (result.ec != std::errc() || result.ptr != last) Fail("a bad number");
        value.number = number;
    }

    unsigned Hex4() {
        // Checked once up front, so the loop can take four characters without testing for the end.
        if (text.size() - at < 4) Fail("a short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[at++];
            // Each digit moves the earlier ones up four bits: 00e9 gives 0xE9.
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("a bad \\u escape");
        }
        return code;
    }

    std::string String() {
        if (Peek() != '"') Fail("a string expected");
        ++at;
        std::string out;
        for (;;) {
            if (at >= text.size()) Fail("an unterminated string");
            // Tested before each further character: 4096 bytes still reach the closing quote,
            // while 4097 fail.
            if (out.size() > kMaxString) Fail("a string over 4096 bytes");
            const char c = text[at++];
            if (c == '"') return out;
            // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at >= text.size()) Fail("an unterminated string");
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
                    unsigned code = Hex4();
                    if (code >= 0xD800 && code < 0xDC00 && text.substr(at, 2) == "\\u") {
                        at += 2;
                        const unsigned low = Hex4();
                        code = low >= 0xDC00 && low < 0xE000
                                   ? 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00)
                                   : 0xFFFD;
                    } else if (code >= 0xD800 && code < 0xE000) {
                        code = 0xFFFD;
                    }
                    // The code point travels in a single wchar_t, so this needs one wider than 16
                    // bits for values above 0xFFFF.
                    out += Utf8FromWide(std::wstring(1, static_cast<wchar_t>(code)));
                    break;
                }
                default:
                    Fail("a bad escape");
            }
        }
    }

    std::string_view text;
    std::size_t at = 0;
    std::size_t arrayRoom;
};

}  // namespace

FlatJsonObject ParseFlatJson(std::string_view text, std::size_t maxArray) {
    return Reader(text, maxArray).Object();
}

}  // namespace tz4870
