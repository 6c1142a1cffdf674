#pragma once
#include <string>
#include <string_view>

namespace platform {

// Upper case of UTF-8 text, letter by letter, for the Latin, Greek and
// Cyrillic letters the app's languages use: "Vídeos" becomes "VÍDEOS", "ñ"
// "Ñ", "ç" "Ç". Letters without a single upper-case letter (ß) and anything
// that is not valid UTF-8 pass through unchanged.
std::string toUpperUtf8(std::string_view text);

// The code point starting at text[i], advancing i past it; U+FFFD (and one
// byte) for a malformed sequence.
char32_t nextCodePoint(std::string_view text, size_t& i);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace platform
