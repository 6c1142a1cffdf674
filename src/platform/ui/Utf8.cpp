/*
 * Decodes, encodes and upper-cases UTF-8. toUpperUtf8 walks the text with nextCodePoint, maps each
 * code point through toUpper and writes it back with appendUtf8, while bytes that do not decode
 * are copied as they stand.
 */
#include "platform/ui/Utf8.h"

namespace platform {

// i must be below s.size(), as the first byte is read unchecked. It moves on by at least one byte,
// so loops over the text end.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte's high bits give the number of bytes that follow. For C3 A9 that is 1: the
    // lead leaves 3, and (3 << 6) | 0x29 is 0xE9, "é".
    int extra = (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : 0;
    if (extra == 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // Skips the lead byte only, so the byte that broke the sequence is read afresh and a
            // good letter there is not lost.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest value each length may carry; C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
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

namespace {

// Latin Extended-A pairs letters as upper/lower neighbours; which of the two
// comes first changes twice along the block.
char32_t upperLatinExtendedA(char32_t c) {
    if (c == 0x131)
        return 'I';  // dotless i
    if (c == 0x17F)
        return 'S';  // long s
    // 0x101 goes to 0x100 here, and 0x13A to 0x139 in the odd ranges. 0x138 and 0x149 are in
    // neither and stay unchanged.
    bool evenUpper = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (evenUpper && (c & 1))
        return c - 1;
    if (oddUpper && !(c & 1))
        return c - 1;
    return c;
}

char32_t toUpper(char32_t c) {
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c < 0x80)
        return c;
    if (c == 0xB5)
        return 0x39C;  // micro sign
    if ((c >= 0xE0 && c <= 0xFE) && c != 0xF7)
        return c - 0x20;  // à..þ, but not ÷
    if (c == 0xFF)
        return 0x178;  // ÿ
    if (c >= 0x100 && c <= 0x17F)
        return upperLatinExtendedA(c);
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 0x20;  // Greek
    if (c == 0x3C2)
        return 0x3A3;  // final sigma
    if (c == 0x3AC)
        return 0x386;
    // These accented vowels sit at another distance from their capitals than the plain letters:
    // 0x3AD - 0x25 = 0x388.
    if (c >= 0x3AD && c <= 0x3AF)
        return c - 0x25;
    if (c == 0x3CC)
        return 0x38C;
    if (c == 0x3CD || c == 0x3CE)
        return c - 0x3F;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;  // Cyrillic
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c >= 0x1E00 && c <= 0x1EFF && c != 0x1E9E && (c & 1) && !(c >= 0x1E96 && c <= 0x1E9F))
        return c - 1;  // Latin Extended Additional (Vietnamese and others)
    return c;
}

}  // namespace

std::string toUpperUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        char32_t cp = nextCodePoint(text, i);
        // A genuine U+FFFD takes three bytes, while a malformed sequence advances by one, which
        // tells the two apart.
        if (cp == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            out.append(text.substr(start, i - start));  // keep malformed bytes as they were
            continue;
        }
        appendUtf8(out, toUpper(cp));
    }
    return out;
}

}  // namespace platform
