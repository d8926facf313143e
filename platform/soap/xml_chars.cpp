#include "xml_chars.h"

#include "soap_fault.h"
#include "utf8.h"

#include <array>
#include <cstdio>

using namespace platform::utf8;

namespace platform::soap {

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

namespace {

// What the document scan must look at: plain bytes (printable ASCII other
// than "<" and "&") pass in a tight loop; the rest are decoded.
enum ByteClass : unsigned char { kPlain, kAngle, kAmpersand, kOther };

constexpr std::array<ByteClass, 256> MakeByteClasses() {
    std::array<ByteClass, 256> classes{};
    for (int b = 0; b < 256; ++b) classes[b] = b >= 0x20 && b < 0x80 ? kPlain : kOther;
    classes['<'] = kAngle;
    classes['&'] = kAmpersand;
    return classes;
}
constexpr std::array<ByteClass, 256> kByteClasses = MakeByteClasses();

[[noreturn]] void RefuseCodePoint(std::optional<char32_t> cp, const std::string& what) {
    if (!cp) throw ESoapError(what + " is not valid UTF-8 text");
    throw ESoapError(what + " holds the character " + CodePointName(*cp) + ", which XML 1.0 forbids");
}

// Checks the literal character at `i` and moves past it.
void CheckOneCharacter(std::string_view text, size_t& i, const std::string& what) {
    std::optional<char32_t> cp = NextCodePoint(text, i);
    if (!cp || !IsXmlChar(*cp)) RefuseCodePoint(cp, what);
}

// At "<": the end of a CDATA section, comment or processing instruction
// starting here (its text checked for literal characters only), else i + 1.
size_t SkipRawSection(std::string_view doc, size_t i) {
    for (const RawSection& s : kRawSections) {
        if (doc.substr(i, s.open.size()) != s.open) continue;
        size_t end = doc.find(s.close, i + s.open.size());
        size_t next = end == std::string_view::npos ? doc.size() : end + s.close.size();
        CheckTextCharacters(doc.substr(i, next - i), "The message");
        return next;
    }
    return i + 1;
}

void CheckReference(std::string_view doc, size_t& i) {
    size_t start = i;
    if (IsXmlChar(ReadReference(doc, i))) return;
    size_t end = doc.find(';', start);
    size_t length = end == std::string_view::npos || end - start > 24 ? 24 : end + 1 - start;
    throw ESoapError("The message holds the character reference '" + std::string(doc.substr(start, length)) +
                     "', which names no character XML 1.0 allows");
}

}  // namespace

void CheckDocumentCharacters(std::string_view doc) {
    const std::string what = "The message";
    size_t i = 0;
    while (i < doc.size()) {
        while (i < doc.size() && kByteClasses[static_cast<unsigned char>(doc[i])] == kPlain) ++i;
        if (i == doc.size()) break;
        switch (kByteClasses[static_cast<unsigned char>(doc[i])]) {
        case kAngle: i = SkipRawSection(doc, i); break;
        case kAmpersand:
            if (doc.substr(i, 2) == "&#") CheckReference(doc, i);
            else ++i;
            break;
        default: CheckOneCharacter(doc, i, what); break;
        }
    }
}

void CheckTextCharacters(std::string_view text, const std::string& what) {
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && kByteClasses[static_cast<unsigned char>(text[i])] != kOther) ++i;
        if (i < text.size()) CheckOneCharacter(text, i, what);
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

void AppendEscapingCarriageReturns(std::string& document, std::string_view piece) {
    for (size_t cr; (cr = piece.find('\r')) != std::string_view::npos; piece.remove_prefix(cr + 1))
        document.append(piece.substr(0, cr)).append("&#13;");
    document.append(piece);
}

}  // namespace platform::soap
