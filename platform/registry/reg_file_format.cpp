#include "reg_file_format.h"

#include "ascii_case.h"
#include "blanks.h"
#include "utf8.h"

#include <optional>

using namespace platform::sysutils;
using namespace platform::utf8;

namespace platform::registry {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hex digits, nothing else.
std::optional<uint32_t> ParseHex32(std::string_view s) {
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : s) {
        int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        value = value << 4 | uint32_t(d);
    }
    return value;
}

// Thrown while a line is read that holds no key or value the registry accepts.
struct UnreadableLine {};

[[noreturn]] void Refuse() { throw UnreadableLine{}; }

class Parser {
public:
    Parser(std::string_view bytes, std::string_view rootName, const std::string& file)
        : rootName_(rootName), fileName_(file) {
        Decode(bytes);
        SplitLines();
    }

    RegFile Run() {
        size_t first = SkipBlankLines(0);
        if (first == lines_.size())
            return std::move(file_);  // an empty file holds no keys
        CheckHeader(first);
        if (lines_[first].ends_with("\n"))
            file_.lineEnd = lines_[first].ends_with("\r\n") ? "\r\n" : "\n";
        Keep(0, first);
        for (index_ = first + 1; index_ < lines_.size(); ++index_)
            ParseLine();
        return std::move(file_);
    }

private:
    // The file's text as UTF-8, in whichever form the file holds it.
    void Decode(std::string_view bytes) {
        if (bytes.starts_with(kUtf16BeBom))
            Fail(0, "the file is big-endian UTF-16 text; save it as UTF-16LE (\"Unicode\") or UTF-8");
        file_.form = DetectRegFileForm(bytes);
        size_t badLine = 0;
        std::optional<std::string> text = DecodeRegText(bytes, file_.form, badLine);
        if (!text)
            Fail(badLine, "the file is not valid UTF-16LE text");
        text_ = std::move(*text);
    }

    // Each line keeps its line end; a last line without one is kept too.
    void SplitLines() {
        std::string_view text = text_;
        // The byte-order mark stays part of the first line's text.
        if (text.starts_with(kUtf8Bom))
            bomSize_ = kUtf8Bom.size();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string_view::npos ? text.size() : end + 1;
            lines_.push_back(text.substr(start, end - start));
            start = end;
        }
        if (!lines_.empty())
            lines_[0].remove_prefix(bomSize_);
    }

    // A file without a byte-order mark may be either export; one with a mark
    // is the newer one, in the encoding its mark names.
    void CheckHeader(size_t first) const {
        const std::string_view header = RegFileHeader(file_.form);
        if (TrimRight(lines_[first], kBlanksAndBreaks) == header)
            return;
        std::string expected = "\"" + std::string(header) + "\"";
        if (file_.form == RegFileForm::Utf8 && bomSize_ == 0)
            expected += " or \"" + std::string(RegFileHeader(RegFileForm::Regedit4)) + "\"";
        Fail(first, "the first line must be " + expected);
    }

    size_t SkipBlankLines(size_t i) const {
        while (i < lines_.size() && TrimRight(lines_[i], kBlanksAndBreaks).empty())
            ++i;
        return i;
    }

    [[noreturn]] void Fail(size_t lineIndex, const std::string& why) const {
        throw ERegistryError("The registry file " + fileName_ + " is damaged at line " +
                             std::to_string(lineIndex + 1) + ": " + why);
    }

    // Lines first to last, with their line ends, as the file holds them.
    std::string Text(size_t first, size_t last) const {
        std::string text = first == 0 && bomSize_ ? std::string(kUtf8Bom) : std::string();
        for (size_t i = first; i <= last; ++i)
            text += lines_[i];
        return text;
    }

    void Keep(size_t first, size_t last) {
        file_.parts.push_back(RegFilePart{RegFilePart::Kind::Other, Text(first, last), {}, {}});
    }

    void ParseLine() {
        const size_t start = index_;
        std::string_view line = TrimRight(lines_[index_], kBlanksAndBreaks);
        if (line.empty() || line.front() == ';')
            return Keep(start, index_);
        try {
            if (line.front() == '[')
                return ParseKeyLine(line);
            if (!key_)
                Refuse();  // before the first key, or in the section of a key not read
            ParseValueLine(line, start);
        } catch (const UnreadableLine&) {
            if (line.front() == '[')
                key_ = nullptr;
            Keep(start, index_);
        }
    }

    void ParseKeyLine(std::string_view line) {
        if (line.back() != ']')
            Refuse();
        std::string_view name = line.substr(1, line.size() - 2);
        // A removal ("[-...]") is an instruction to an import, not a key.
        if (!StartsWithNoCase(name, rootName_) ||
            (name.size() > rootName_.size() && name[rootName_.size()] != '\\'))
            Refuse();
        std::string_view path = name.substr(std::min(name.size(), rootName_.size() + 1));
        std::vector<std::string> parts;
        if (!SplitKeyPath(path, parts))
            Refuse();
        key_ = &file_.hive.CreateKey(path);
        file_.parts.push_back(RegFilePart{RegFilePart::Kind::Key, Text(index_, index_), key_->path, {}});
    }

    void ParseValueLine(std::string_view line, size_t start) {
        RegValue value;
        size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            value.name = ReadQuoted(line, pos);
        } else {
            Refuse();
        }
        if (pos >= line.size() || line[pos] != '=')
            Refuse();
        ParseData(line.substr(pos + 1), value);
        file_.parts.push_back(RegFilePart{RegFilePart::Kind::Value, Text(start, index_), key_->path, value});
        // A key pointer stays valid: no key is made while its values are read.
        RegHive::SetValue(*key_, std::move(value));
    }

    // Reads "..." from line at pos (on the opening quote), undoing \\ and \".
    static std::string ReadQuoted(std::string_view line, size_t& pos) {
        std::string out;
        for (size_t i = pos + 1; i < line.size(); ++i) {
            char c = line[i];
            if (c == '"') {
                pos = i + 1;
                return out;
            }
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == '"'))
                c = line[++i];
            out += c;
        }
        Refuse();
    }

    // A removal ("=-") is an instruction to an import, not a value.
    void ParseData(std::string_view data, RegValue& value) {
        if (!data.empty() && data.front() == '"')
            return ParseText(data, value);
        if (StartsWithNoCase(data, "dword:"))
            return ParseDword(data.substr(6), value);
        if (StartsWithNoCase(data, "hex:")) {
            value.type = REG_BINARY;
            value.data = ReadHexBytes(data.substr(4));
            return;
        }
        if (StartsWithNoCase(data, "hex(")) {
            size_t close = data.find("):");
            std::optional<uint32_t> type =
                close == std::string_view::npos ? std::nullopt : ParseHex32(data.substr(4, close - 4));
            if (!type)
                Refuse();
            value.type = *type;
            value.data = ReadHexBytes(data.substr(close + 2));
            if (IsTextType(value.type))
                TextFromHexData(value);
            return;
        }
        Refuse();
    }

    static void ParseText(std::string_view data, RegValue& value) {
        size_t pos = 0;
        std::string text = ReadQuoted(data, pos);
        if (pos != data.size() || !IsValidUtf8(text))
            Refuse();
        value.type = REG_SZ;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
    }

    static void ParseDword(std::string_view digits, RegValue& value) {
        std::optional<uint32_t> number = ParseHex32(digits);
        if (!number)
            Refuse();
        value.type = REG_DWORD;
        value.data = DwordBytes(*number);
    }

    // Comma-separated byte pairs; a line ending in '\' goes on in the next
    // one, which then belongs to the value, readable or not.
    std::vector<uint8_t> ReadHexBytes(std::string_view first) {
        std::string joined(first);
        while (!joined.empty() && joined.back() == '\\') {
            joined.pop_back();
            if (index_ + 1 >= lines_.size() || TrimRight(lines_[index_ + 1], kBlanksAndBreaks).empty())
                Refuse();  // the continued value breaks off
            joined += TrimLeft(TrimRight(lines_[++index_], kBlanksAndBreaks), kLineBlanks);
        }
        std::vector<uint8_t> bytes;
        std::string_view rest = joined;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view token = TrimLeft(TrimRight(rest.substr(0, comma), kBlanksAndBreaks), kLineBlanks);
            std::optional<uint32_t> byte = token.size() <= 2 ? ParseHex32(token) : std::nullopt;
            if (!byte)
                Refuse();
            bytes.push_back(uint8_t(*byte));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (comma != std::string_view::npos && rest.empty())
                Refuse();  // a trailing comma
        }
        return bytes;
    }

    void TextFromHexData(RegValue& value) const {
        std::optional<std::string> text = TextOfHexData(file_.form, AsText(value.data));
        if (!text)
            Refuse();
        value.data.assign(text->begin(), text->end());
    }

    std::string_view rootName_;
    std::string fileName_;
    std::string text_;  // UTF-8
    std::vector<std::string_view> lines_;  // of text_
    size_t bomSize_ = 0;
    size_t index_ = 0;
    RegFile file_;
    RegKey* key_ = nullptr;
};

}  // namespace

RegFile ParseRegFile(std::string_view bytes, std::string_view rootName, const std::string& file) {
    return Parser(bytes, rootName, file).Run();
}

}  // namespace platform::registry
