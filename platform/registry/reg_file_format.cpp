#include "reg_file_format.h"

#include "utf8.h"

#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr size_t kLineWidth = 80;  // where the registry editor wraps hex data

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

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

std::optional<std::string> Utf16LeToUtf8(const std::vector<uint8_t>& bytes) {
    if (bytes.size() % 2)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = char32_t(bytes[i] | bytes[i + 1] << 8);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return std::nullopt;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size())
                return std::nullopt;
            char32_t low = char32_t(bytes[i + 2] | bytes[i + 3] << 8);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, unit);
    }
    return out;
}

std::optional<std::vector<uint8_t>> Utf8ToUtf16Le(std::string_view text) {
    std::vector<uint8_t> out;
    auto put = [&](char32_t unit) {
        out.push_back(uint8_t(unit));
        out.push_back(uint8_t(unit >> 8));
    };
    for (size_t i = 0; i < text.size();) {
        std::optional<char32_t> cp = NextCodePoint(text, i);
        if (!cp)
            return std::nullopt;
        if (*cp < 0x10000) {
            put(*cp);
        } else {
            put(0xD800 + ((*cp - 0x10000) >> 10));
            put(0xDC00 + ((*cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

bool IsTextType(uint32_t type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// ---- reading ----

class Parser {
public:
    Parser(std::string_view text, std::string_view rootName, const std::string& file)
        : rootName_(rootName), file_(file) {
        SplitLines(text);
    }

    RegHive Run() {
        size_t first = SkipBlankLines(0);
        if (first == lines_.size())
            return hive_;  // an empty file holds no keys
        if (TrimRight(lines_[first]) != kHeader)
            Fail(first, "the first line must be \"" + std::string(kHeader) + "\"");
        for (index_ = first + 1; index_ < lines_.size(); ++index_)
            ParseLine();
        return hive_;
    }

private:
    void SplitLines(std::string_view text) {
        if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
            Fail(0, "the file is UTF-16 text; save it as UTF-8");
        if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom)
            text.remove_prefix(kUtf8Bom.size());
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            lines_.push_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    size_t SkipBlankLines(size_t i) const {
        while (i < lines_.size() && TrimRight(lines_[i]).empty())
            ++i;
        return i;
    }

    [[noreturn]] void Fail(size_t lineIndex, const std::string& why) const {
        throw ERegistryError("The registry file " + file_ + " is damaged at line " +
                             std::to_string(lineIndex + 1) + ": " + why);
    }
    [[noreturn]] void Fail(const std::string& why) const { Fail(index_, why); }

    void ParseLine() {
        std::string_view line = TrimRight(lines_[index_]);
        if (line.empty() || line.front() == ';')
            return;
        if (line.front() == '[')
            return ParseKeyLine(line);
        if (!key_)
            Fail("a value stands before the first key");
        ParseValueLine(line);
    }

    void ParseKeyLine(std::string_view line) {
        if (line.back() != ']')
            Fail("a key line must end with ']'");
        std::string_view name = line.substr(1, line.size() - 2);
        if (!name.empty() && name.front() == '-')
            Fail("removals of keys (\"[-...]\") are not kept in a stored registry file");
        if (!StartsWithNoCase(name, rootName_) ||
            (name.size() > rootName_.size() && name[rootName_.size()] != '\\'))
            Fail("the key is not under " + std::string(rootName_));
        std::string_view path = name.substr(std::min(name.size(), rootName_.size() + 1));
        std::vector<std::string> parts;
        if (!SplitKeyPath(path, parts))
            Fail("the key name has an empty part");
        key_ = &hive_.CreateKey(path);
    }

    void ParseValueLine(std::string_view line) {
        RegValue value;
        size_t pos = 0;
        if (line.front() == '@') {
            pos = 1;
        } else if (line.front() == '"') {
            value.name = ReadQuoted(line, pos);
        } else {
            Fail("a value line must begin with '\"' or '@'");
        }
        if (pos >= line.size() || line[pos] != '=')
            Fail("'=' must follow the value name");
        ParseData(line.substr(pos + 1), value);
        // A key pointer stays valid: no key is made while its values are read.
        RegHive::SetValue(*key_, std::move(value));
    }

    // Reads "..." from line at pos (on the opening quote), undoing \\ and \".
    std::string ReadQuoted(std::string_view line, size_t& pos) const {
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
        Fail("a quoted text lacks its closing '\"'");
    }

    void ParseData(std::string_view data, RegValue& value) {
        if (!data.empty() && data.front() == '"')
            return ParseText(data, value);
        if (data == "-")
            Fail("removals of values (\"=-\") are not kept in a stored registry file");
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
                Fail("\"hex(\" must be followed by a type number in hex and \"):\"");
            value.type = *type;
            value.data = ReadHexBytes(data.substr(close + 2));
            if (IsTextType(value.type))
                TextFromUtf16(value);
            return;
        }
        Fail("the value's data is neither \"text\", dword:, hex: nor hex(type):");
    }

    void ParseText(std::string_view data, RegValue& value) {
        size_t pos = 0;
        std::string text = ReadQuoted(data, pos);
        if (pos != data.size())
            Fail("nothing may follow the closing '\"' of a text");
        if (!IsValidUtf8(text))
            Fail("the text is not valid UTF-8");
        value.type = REG_SZ;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
    }

    void ParseDword(std::string_view digits, RegValue& value) {
        std::optional<uint32_t> number = ParseHex32(digits);
        if (!number)
            Fail("dword: must be followed by 1 to 8 hex digits");
        value.type = REG_DWORD;
        value.data = DwordBytes(*number);
    }

    // Comma-separated byte pairs; a line ending in '\' goes on in the next
    // one. Faults are reported at the value's first line.
    std::vector<uint8_t> ReadHexBytes(std::string_view first) {
        const size_t start = index_;
        std::string joined(first);
        while (!joined.empty() && joined.back() == '\\') {
            joined.pop_back();
            if (index_ + 1 >= lines_.size() || TrimRight(lines_[index_ + 1]).empty())
                Fail(start, "a continued hex value breaks off");
            joined += TrimLeft(TrimRight(lines_[++index_]));
        }
        std::vector<uint8_t> bytes;
        std::string_view rest = joined;
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view token = TrimLeft(TrimRight(rest.substr(0, comma)));
            std::optional<uint32_t> byte = token.size() <= 2 ? ParseHex32(token) : std::nullopt;
            if (!byte)
                Fail(start, "hex data must be bytes of two hex digits separated by commas");
            bytes.push_back(uint8_t(*byte));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            if (comma != std::string_view::npos && rest.empty())
                Fail(start, "hex data must not end with a comma");
        }
        return bytes;
    }

    void TextFromUtf16(RegValue& value) {
        std::optional<std::string> text = Utf16LeToUtf8(value.data);
        if (!text)
            Fail("the text of a hex(1) or hex(2) value is not valid UTF-16LE");
        value.data.assign(text->begin(), text->end());
    }

    std::string_view rootName_;
    std::string file_;
    std::vector<std::string_view> lines_;
    size_t index_ = 0;
    RegHive hive_;
    RegKey* key_ = nullptr;
};

// ---- writing ----

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// A text goes between quotes when it reads back the same: one closing NUL,
// no other NUL and no line break.
bool FitsQuotes(const RegValue& value) {
    const auto& d = value.data;
    if (value.type != REG_SZ || d.empty() || d.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < d.size(); ++i)
        if (d[i] == 0 || d[i] == '\r' || d[i] == '\n')
            return false;
    return true;
}

std::string HexBytes(std::string line, const std::vector<uint8_t>& bytes) {
    std::string out;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        line += pair;
        if (i + 1 < bytes.size()) {
            line += ',';
            if (line.size() >= kLineWidth - 4) {
                out += line + "\\\r\n";
                line = "  ";
            }
        }
    }
    return out + line;
}

std::string ValueLine(const RegValue& value) {
    if (value.name.find_first_of("\r\n") != std::string::npos)
        throw ERegistryWriteError(value.name, "a value name cannot hold a line break");
    std::string head = (value.name.empty() ? std::string("@") : Quoted(value.name)) + "=";
    const auto& d = value.data;
    if (FitsQuotes(value))
        return head + Quoted(std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
    char prefix[32];
    if (value.type == REG_DWORD && d.size() == 4) {
        std::snprintf(prefix, sizeof prefix, "dword:%08x", unsigned(DwordValue(d)));
        return head + prefix;
    }
    std::vector<uint8_t> bytes = d;
    if (IsTextType(value.type)) {
        auto utf16 = Utf8ToUtf16Le(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
        if (!utf16)
            throw ERegistryWriteError(value.name, "its text is not valid UTF-8");
        bytes = std::move(*utf16);
    }
    if (value.type == REG_BINARY)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(value.type));
    return HexBytes(head + prefix, bytes);
}

std::string KeyLine(const RegKey& key, std::string_view rootName) {
    if (key.path.find_first_of("\r\n") != std::string::npos)
        throw ERegistryError("The key name \"" + key.path + "\" cannot hold a line break");
    return "[" + std::string(rootName) + (key.path.empty() ? "" : "\\" + key.path) + "]";
}

}  // namespace

RegHive ParseRegFile(std::string_view text, std::string_view rootName, const std::string& file) {
    return Parser(text, rootName, file).Run();
}

std::string FormatRegFile(const RegHive& hive, std::string_view rootName) {
    std::string out = std::string(kHeader) + "\r\n";
    for (const RegKey& key : hive.Keys()) {
        out += "\r\n" + KeyLine(key, rootName) + "\r\n";
        for (const RegValue& value : key.values)
            out += ValueLine(value) + "\r\n";
    }
    return out + "\r\n";
}
