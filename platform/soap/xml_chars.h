// The characters XML 1.0 can carry: received documents holding any other one,
// literally or as a character reference, are refused, and writers never emit one.
#pragma once

#include <string>
#include <string_view>

namespace platform::soap {

// Tab, LF, CR, U+0020..U+D7FF, U+E000..U+FFFD and U+10000..U+10FFFF.
bool IsXmlChar(char32_t cp);

// Throws ESoapError when the UTF-8 document holds a character XML 1.0 forbids,
// written literally or as a character reference (outside CDATA sections,
// comments and processing instructions, where "&#" is plain text).
void CheckDocumentCharacters(std::string_view document);

// Throws ESoapError when the UTF-8 text is not valid UTF-8 or holds a
// character XML 1.0 forbids; `what` names the text in the message.
void CheckTextCharacters(std::string_view text, const std::string& what);

// The text with every character XML 1.0 forbids, and every byte that is not
// UTF-8, replaced by U+FFFD: for texts that must be sent whatever they hold.
std::string XmlSafeText(std::string_view text);

// Appends a piece of a saved document with each raw CR written as "&#13;",
// so that a reader's line-end normalisation cannot turn CR LF into LF. Raw
// CRs only occur in character data once attribute values are escaped, as the
// writer does.
void AppendEscapingCarriageReturns(std::string& document, std::string_view piece);

}  // namespace platform::soap
