#include "prefs/PrefsParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include "acquisition/Exceptions.h"
#include "platform/files/Files.h"

namespace tz4870 {

namespace {

constexpr const char* kSource = "PrefsParser";

// The raising sites keep the line numbers that callers and tests know them by.
constexpr std::int32_t kWriteOpenLine = 9;
constexpr std::int32_t kReadOpenLine = 28;
constexpr std::int32_t kFirstTypeLine = 35;
constexpr std::int32_t kFirstValueLine = 39;
constexpr std::int32_t kSecondTypeLine = 43;
constexpr std::int32_t kSecondValueLine = 47;
constexpr std::int32_t kMissingKeyLine = 71;
constexpr std::int32_t kMissingValueLine = 76;

// Locale-independent, so that a file reads the same on every machine.
bool IsWhiteSpace(wchar_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

std::wstring TrimRight(std::wstring text) {
    while (!text.empty() && IsWhiteSpace(text.back())) text.pop_back();
    return text;
}

struct Word {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
};

// Only the space character separates words: a tab belongs to the word.
std::optional<Word> TakeWord(const std::wstring& line, std::size_t from) {
    const std::size_t begin = line.find_first_not_of(L' ', from);
    if (begin == std::wstring::npos) return std::nullopt;
    std::size_t end = line.find(L' ', begin);
    if (end == std::wstring::npos) end = line.size();
    return Word{begin, end, end < line.size() ? end + 1 : line.size()};
}

// The string starts right after the one space that follows the key, so extra
// spaces before the opening quote belong to it. It cannot hold a quote, and
// without a closing quote it runs to the end of the line, line feed included.
std::wstring TakeString(const std::wstring& line, std::size_t from) {
    const std::size_t begin = line.find_first_not_of(L'"', from);
    if (begin == std::wstring::npos) return {};
    const std::size_t quotes = begin - from;
    std::size_t end = line.find(L'"', begin);
    if (end == std::wstring::npos) end = line.size();
    std::wstring text = line.substr(begin, end - begin);
    // The writer turns an empty string into "" and nothing else; reading that
    // back as a lone line feed would turn an empty path into a broken one.
    if (quotes >= 2 && text == L"\n") return {};
    return text;
}

// Digits from the start of the word, after white space and a sign; whatever
// follows is ignored, and values beyond 32 bits stick at the nearer limit.
std::int32_t ParseNumber(const std::wstring& word) {
    std::size_t i = 0;
    while (i < word.size() && IsWhiteSpace(word[i])) ++i;
    bool negative = false;
    if (i < word.size() && (word[i] == L'+' || word[i] == L'-')) negative = word[i++] == L'-';
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    for (; i < word.size() && word[i] >= L'0' && word[i] <= L'9'; ++i) {
        magnitude = std::min<std::int64_t>(magnitude * 10 + (word[i] - L'0'), limit);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

[[noreturn]] void Raise(const char* message, std::int32_t line) {
    throw RuntimeException(message, kSource, line);
}

}  // namespace

PrefsInput PrefsParser::OpenForReading(const std::wstring& path) {
    const auto attributes = Files::Attributes(path);
    if (!attributes || attributes->folder) Raise("Could not open file", kReadOpenLine);
    // A pipe or a device may never end, and opening a pipe alone can wait for
    // ever; only a regular file can be a preferences file.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(Files::NativePath(path), ignored))
        Raise("Could not open file", kReadOpenLine);
    auto file = std::make_unique<std::ifstream>(Files::NativePath(path), std::ios::binary);
    if (!file->is_open()) Raise("Could not open file", kReadOpenLine);
    return OpenForReading(std::move(file));
}

PrefsInput PrefsParser::OpenForReading(std::unique_ptr<std::istream> contents) {
    PrefsInput file(std::move(contents));
    if (!file.IsOpen()) Raise("Could not open file", kReadOpenLine);
    const Token type = ReadToken(file);
    if (type.type != TokenType::STRING) Raise("first token not STRING type", kFirstTypeLine);
    if (type.text != L"preferences") Raise("first token value not \"preferences\"", kFirstValueLine);
    const Token version = ReadToken(file);
    if (version.type != TokenType::NUMBER) Raise("second token not NUMBER type", kSecondTypeLine);
    if (version.number != PrefsVersion) Raise("second token value not a supported version", kSecondValueLine);
    return file;
}

Token PrefsParser::ReadToken(PrefsInput& file) {
    Token token;
    std::wstring line;
    if (!file.ReadLine(line)) return token;

    const auto key = TakeWord(line, 0);
    if (!key) Raise("missing key", kMissingKeyLine);
    token.key = TrimRight(line.substr(key->begin, key->end - key->begin));

    const auto value = TakeWord(line, key->next);
    if (!value) Raise("missing value", kMissingValueLine);
    token.text = TrimRight(line.substr(value->begin, value->end - value->begin));

    if (line[value->begin] == L'"') {
        token.type = TokenType::STRING;
        token.text = TakeString(line, key->next);
    } else if (token.text == L"true") {
        token.type = TokenType::BOOLEAN;
        token.flag = true;
        token.number = 1;
    } else if (token.text == L"false") {
        token.type = TokenType::BOOLEAN;
    } else {
        token.type = TokenType::NUMBER;
        token.number = ParseNumber(token.text);
    }
    return token;
}

PrefsOutput PrefsParser::OpenForWriting(const std::wstring& path) {
    auto stream =
        std::make_unique<std::ofstream>(Files::NativePath(path), std::ios::binary | std::ios::trunc);
    if (!stream->is_open()) Raise("Could not open file", kWriteOpenLine);
    PrefsOutput file(std::move(stream));
    WriteToken(file, Token{TokenType::STRING, L"type", L"preferences", 0, false});
    WriteToken(file, Token{TokenType::NUMBER, L"version", L"", PrefsVersion, false});
    return file;
}

void PrefsParser::WriteToken(PrefsOutput& file, const Token& token) {
    switch (token.type) {
        case TokenType::NUMBER:
            file.WriteLine(token.key + L' ' + std::to_wstring(token.number));
            break;
        case TokenType::STRING:
            file.WriteLine(token.key + L" \"" + token.text + L'"');
            break;
        case TokenType::BOOLEAN:
            file.WriteLine(token.key + (token.flag ? L" true" : L" false"));
            break;
        case TokenType::END:
        default:
            break;
    }
}

}  // namespace tz4870
