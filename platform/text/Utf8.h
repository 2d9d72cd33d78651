#pragma once

#include <string>
#include <string_view>

namespace tz4870 {

// Wide text (one wchar_t per code point) and UTF-8 bytes, both ways.

// A wide character that is no Unicode scalar value (a surrogate, or beyond
// U+10FFFF) becomes `replacement`: U+FFFD where the text stays Unicode, an
// ASCII character where the bytes must remain readable as 8-bit text.
std::string Utf8FromWide(std::wstring_view text, char32_t replacement = U'\uFFFD');

// Byte sequences that are not UTF-8 become U+FFFD, one per offending byte, so
// that text from outside (a file name, a file's header) never stops the
// program.
std::wstring WideFromUtf8(std::string_view bytes);

// Text from outside (a part name from a file's header) fit to be shown:
// every control character (C0, DEL, C1) and the backslash written as \xHH,
// so that no escape sequence, bell or carriage return reaches a caption or
// a terminal.
std::wstring EscapeControls(std::wstring_view text);

}  // namespace tz4870
