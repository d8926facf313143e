#include "reg_file_writer.h"

#include "ascii_case.h"
#include "blanks.h"

#include <cstdio>
#include <optional>
#include <set>

using namespace platform::sysutils;

namespace platform::registry {

namespace {

constexpr size_t kLineWidth = 80;  // where the registry editor wraps hex data

using Kind = RegFilePart::Kind;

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

std::string HexBytes(std::string line, const std::vector<uint8_t>& bytes, std::string_view lineEnd) {
    std::string out;
    char pair[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        line += pair;
        if (i + 1 < bytes.size()) {
            line += ',';
            if (line.size() >= kLineWidth - 4) {
                out += line + "\\" + std::string(lineEnd);
                line = "  ";
            }
        }
    }
    return out + line;
}

// Why a name or text cannot be written into a file of that form.
std::string NotHeld(RegFileForm form) {
    if (form == RegFileForm::Regedit4)
        return "it holds a character that Windows-1252, the code page of a REGEDIT4 file, lacks";
    return "its text is not valid UTF-8";
}

// Texts that go in hex, as the file's form holds them.
std::vector<uint8_t> HexData(const RegValue& value, RegFileForm form) {
    if (!IsTextType(value.type))
        return value.data;
    std::optional<std::string> bytes = HexDataOfText(form, AsText(value.data));
    if (!bytes)
        throw ERegistryWriteError(value.name, NotHeld(form));
    return {bytes->begin(), bytes->end()};
}

std::string ValueText(const RegValue& value, RegFileForm form, std::string_view lineEnd) {
    if (value.name.find_first_of("\r\n") != std::string::npos)
        throw ERegistryWriteError(value.name, "a value name cannot hold a line break");
    std::string head = (value.name.empty() ? std::string("@") : Quoted(value.name)) + "=";
    const auto& d = value.data;
    if (FitsQuotes(value))
        return head + Quoted(AsText(d).substr(0, d.size() - 1));
    char prefix[32];
    if (value.type == REG_DWORD && d.size() == 4) {
        std::snprintf(prefix, sizeof prefix, "dword:%08x", unsigned(DwordValue(d)));
        return head + prefix;
    }
    if (value.type == REG_BINARY)
        std::snprintf(prefix, sizeof prefix, "hex:");
    else
        std::snprintf(prefix, sizeof prefix, "hex(%x):", unsigned(value.type));
    return HexBytes(head + prefix, HexData(value, form), lineEnd);
}

// The value's line (or lines, for long hex data), without its last line end.
std::string ValueLine(const RegValue& value, RegFileForm form, std::string_view lineEnd) {
    std::string line = ValueText(value, form, lineEnd);
    if (!FormHolds(form, line))
        throw ERegistryWriteError(value.name, NotHeld(form));
    return line;
}

std::string KeyLine(const RegKey& key, std::string_view rootName, RegFileForm form) {
    if (key.path.find_first_of("\r\n") != std::string::npos)
        throw ERegistryError("The key name \"" + key.path + "\" cannot hold a line break");
    std::string line = "[" + std::string(rootName) + (key.path.empty() ? "" : "\\" + key.path) + "]";
    if (!FormHolds(form, line))
        throw ERegistryError("The key name \"" + key.path + "\" cannot be written: " + NotHeld(form));
    return line;
}

bool IsBlankLine(std::string_view text) { return text.find_first_not_of(kBlanksAndBreaks) == std::string_view::npos; }

std::string FoldedName(std::string_view keyPath, std::string_view valueName) {
    return LowerCase(keyPath) + '\0' + LowerCase(valueName);
}

bool SameKey(const RegFilePart& part, const RegKey& key) {
    return part.kind != Kind::Other && SameText(part.keyPath, key.path);
}

// Merges hive into the parts of the file as read, and writes the result.
class Writer {
public:
    Writer(const RegFile& read, const RegHive& hive, std::string_view rootName)
        : read_(read), hive_(hive), rootName_(rootName), lineEnd_(read.lineEnd) {
        FindLastLinesOfValues();
    }

    std::string Run() {
        if (read_.parts.empty())
            out_ = std::string(RegFileHeader(read_.form)) + lineEnd_;
        const size_t end = EndOfContent();
        for (size_t i = 0; i < end; ++i) {
            WritePart(i);
            if (IsLastPartOfKey(i))
                WriteNewValuesOf(read_.parts[i].keyPath);
        }
        WriteNewKeys();
        for (size_t i = end; i < read_.parts.size(); ++i)
            out_ += read_.parts[i].text;
        if (read_.parts.empty())
            out_ += lineEnd_;
        return EncodeRegText(out_, read_.form);
    }

private:
    // Of values named more than once in a key, the last line counts, as in an import.
    void FindLastLinesOfValues() {
        std::set<std::string> seen;
        lastOfName_.assign(read_.parts.size(), false);
        for (size_t i = read_.parts.size(); i-- > 0;) {
            const RegFilePart& part = read_.parts[i];
            if (part.kind == Kind::Value)
                lastOfName_[i] = seen.insert(FoldedName(part.keyPath, part.value.name)).second;
        }
    }

    // New sections go before the blank lines that end the file.
    size_t EndOfContent() const {
        size_t end = read_.parts.size();
        while (end > 0 && read_.parts[end - 1].kind == Kind::Other && IsBlankLine(read_.parts[end - 1].text))
            --end;
        return end;
    }

    bool IsLastPartOfKey(size_t i) const {
        const RegFilePart& part = read_.parts[i];
        if (part.kind == Kind::Other)
            return false;
        for (size_t j = i + 1; j < read_.parts.size(); ++j)
            if (read_.parts[j].kind != Kind::Other && SameText(read_.parts[j].keyPath, part.keyPath))
                return false;
        return true;
    }

    void WritePart(size_t i) {
        const RegFilePart& part = read_.parts[i];
        if (part.kind != Kind::Value || !lastOfName_[i])
            return Append(part.text);
        const RegKey* key = hive_.FindKey(part.keyPath);
        const RegValue* now = key ? RegHive::FindValue(*key, part.value.name) : nullptr;
        if (!now)
            return;  // the value is gone
        if (*now == part.value)
            return Append(part.text);
        Append(ValueLine(*now, read_.form, lineEnd_) + (part.text.ends_with("\n") ? lineEnd_ : ""));
    }

    // Values of the key that no line of the file names yet.
    void WriteNewValuesOf(std::string_view keyPath) {
        const RegKey* key = hive_.FindKey(keyPath);
        if (!key)
            return;
        for (const RegValue& value : key->values)
            if (!FileNames(key->path, value.name))
                Append(ValueLine(value, read_.form, lineEnd_) + lineEnd_);
    }

    bool FileNames(std::string_view keyPath, std::string_view valueName) const {
        for (const RegFilePart& part : read_.parts)
            if (part.kind == Kind::Value && SameText(part.keyPath, keyPath) && SameText(part.value.name, valueName))
                return true;
        return false;
    }

    // A key without a section gets one when it is new or now holds values; a
    // parent that the file names only through its child's section stays so.
    void WriteNewKeys() {
        for (const RegKey& key : hive_.Keys()) {
            if (HasSection(key) || (read_.hive.FindKey(key.path) && key.values.empty()))
                continue;
            Append(lineEnd_ + KeyLine(key, rootName_, read_.form) + lineEnd_);
            for (const RegValue& value : key.values)
                Append(ValueLine(value, read_.form, lineEnd_) + lineEnd_);
        }
    }

    bool HasSection(const RegKey& key) const {
        for (const RegFilePart& part : read_.parts)
            if (part.kind == Kind::Key && SameKey(part, key))
                return true;
        return false;
    }

    // A line written after the file's last line, which had no line end, needs one first.
    void Append(const std::string& text) {
        if (!out_.empty() && !out_.ends_with("\n") && !text.empty())
            out_ += lineEnd_;
        out_ += text;
    }

    const RegFile& read_;
    const RegHive& hive_;
    std::string_view rootName_;
    std::string lineEnd_;
    std::vector<bool> lastOfName_;
    std::string out_;
};

}  // namespace

std::string FormatRegFile(const RegFile& read, const RegHive& hive, std::string_view rootName) {
    return Writer(read, hive, rootName).Run();
}

void CheckValueFits(const RegValue& value) { ValueLine(value, RegFileForm::Utf8, "\r\n"); }

}  // namespace platform::registry
