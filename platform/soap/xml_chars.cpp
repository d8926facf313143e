#include "xml_chars.h"

#include "soap_fault.h"
#include "utf8.h"

#include <cstdio>

namespace {

std::string CodePointName(char32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(cp));
    return text;
}

// Where "&#" is no reference: these sections end at the given text.
struct RawSection {
    std::string_view open, close;
};
constexpr RawSection kRawSections[] = {{"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}};

// The code point of the reference starting at "&#" at `i`, or a value past
// U+10FFFF when it is malformed or too large; `i` moves past the reference.
char32_t ReadReference(std::string_view doc, size_t& i) {
    constexpr char32_t kInvalid = 0x110000;
    i += 2;
    bool hex = i < doc.size() && doc[i] == 'x';
    if (hex) ++i;
    size_t digits = 0;
    char32_t cp = 0;
    for (; i < doc.size() && doc[i] != ';'; ++i, ++digits) {
        char c = doc[i];
        int d = c >= '0' && c <= '9' ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                : -1;
        if (d < 0) return kInvalid;
        if (cp < kInvalid) cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
    }
    if (i >= doc.size() || digits == 0) return kInvalid;
    ++i;
    return cp;
}

}  // namespace

bool IsXmlChar(char32_t cp) {
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

void CheckDocumentCharacters(std::string_view doc) {
    CheckTextCharacters(doc, "The message");
    size_t i = 0;
    while (i < doc.size()) {
        bool skipped = false;
        for (const RawSection& s : kRawSections) {
            if (doc.substr(i, s.open.size()) != s.open) continue;
            size_t end = doc.find(s.close, i + s.open.size());
            i = end == std::string_view::npos ? doc.size() : end + s.close.size();
            skipped = true;
            break;
        }
        if (skipped) continue;
        if (doc.substr(i, 2) != "&#") {
            ++i;
            continue;
        }
        size_t start = i;
        if (!IsXmlChar(ReadReference(doc, i))) {
            size_t end = doc.find(';', start);
            size_t length = end == std::string_view::npos || end - start > 24 ? 24 : end + 1 - start;
            throw ESoapError("The message holds the character reference '" +
                             std::string(doc.substr(start, length)) +
                             "', which names no character XML 1.0 allows");
        }
    }
}

void CheckTextCharacters(std::string_view text, const std::string& what) {
    size_t i = 0;
    while (i < text.size()) {
        std::optional<char32_t> cp = NextCodePoint(text, i);
        if (!cp) throw ESoapError(what + " is not valid UTF-8 text");
        if (!IsXmlChar(*cp))
            throw ESoapError(what + " holds the character " + CodePointName(*cp) +
                             ", which XML 1.0 forbids");
    }
}

std::string XmlSafeText(std::string_view text) {
    std::string safe;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        std::optional<char32_t> cp = NextCodePoint(text, i);
        if (cp && IsXmlChar(*cp)) {
            safe.append(text.substr(start, i - start));
            continue;
        }
        safe += "\xEF\xBF\xBD";
        if (!cp) ++i;
    }
    return safe;
}

std::string EscapeCarriageReturns(std::string_view document) {
    std::string out;
    out.reserve(document.size());
    for (char c : document) {
        if (c == '\r') out += "&#13;";
        else out += c;
    }
    return out;
}
