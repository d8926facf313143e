/*
 * Splits an ADO connection string into key/value pairs and turns the provider it names into a
 * DatabaseTarget. ParseConnectionString walks the text one key at a time and hands each value to
 * ReadValue, which reads both quoted and bare values. ConnectionStringValue and RequireEachKeyOnce
 * parse the whole string again on every call. MapConnectionString uses Provider to choose either
 * an SQLite file or an ODBC connect string. The ODBC string is built from OdbcAttribute pieces,
 * each value braced when its characters could end the attribute.
 */
#include "connection_string.h"

#include <algorithm>
#include <cstdlib>

#include "ascii_case.h"
#include "blanks.h"
#include "db_value.h"

using namespace platform::sysutils;

namespace platform::db {

namespace {

// Moves pos past blanks as IsBlank judges them, leaving pos at text.size() when only blanks
// remain.
void SkipSpaces(const std::string& text, size_t& pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

// Reads a value starting at pos up to the ";" that ends it (or the end).
std::string ReadValue(const std::string& text, size_t& pos) {
    SkipSpaces(text, pos);
    // A value that opens with either quote character is read up to the same character; the other
    // quote character inside it is kept as plain text.
    if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
        const char quote = text[pos++];
        std::string value;
        for (;;) {
            if (pos >= text.size())
                throw EDatabaseError("Connection string has an unclosed quote");
            if (text[pos] == quote) {
                // A doubled quote stands for one quote and does not end the value: 'it''s' yields
                // it's, with pos stepping two over the pair.
                if (pos + 1 < text.size() && text[pos + 1] == quote) {
                    value += quote;
                    pos += 2;
                    continue;
                }
                ++pos;
                break;
            }
            value += text[pos++];
        }
        // After the closing quote only blanks may come before the ';' or the end, so 'a'b throws
        // instead of dropping b.
        SkipSpaces(text, pos);
        if (pos < text.size() && text[pos] != ';')
            throw EDatabaseError("Connection string has text after a quoted value");
        // Consumes the ';' so that the caller's next key starts after it.
        if (pos < text.size()) ++pos;
        return value;
    }
    // An unquoted value runs to the next ';' and is trimmed; a quote inside it is plain text, so
    // a=x'y keeps x'y.
    size_t end = text.find(';', pos);
    if (end == std::string::npos) end = text.size();
    std::string value(Trim(text.substr(pos, end - pos)));
    // When no ';' follows, pos stops at text.size(), which ends the caller's loop.
    pos = end < text.size() ? end + 1 : end;
    return value;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseConnectionString(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find('=', pos), semi = text.find(';', pos);
        // A ';' that comes before any '=' closes a part with no key. Blank parts, as in ;; or a
        // trailing ';', are skipped, while text such as Foo; throws.
        if (semi != std::string::npos && (eq == std::string::npos || semi < eq)) {
            if (!Trim(text.substr(pos, semi - pos)).empty())
                throw EDatabaseError("Connection string part '" + std::string(Trim(text.substr(pos, semi - pos))) +
                                     "' has no '='");
            pos = semi + 1;
            continue;
        }
        // No '=' is left anywhere: trailing blanks end the parse, and any other text is a part
        // without '='.
        if (eq == std::string::npos) {
            if (!Trim(text.substr(pos)).empty())
                throw EDatabaseError("Connection string part '" + std::string(Trim(text.substr(pos))) +
                                     "' has no '='");
            break;
        }
        // The key is everything up to the first '=', so a key never holds '='. The value starts
        // right after it and may hold further '=' signs.
        std::string key(Trim(text.substr(pos, eq - pos)));
        pos = eq + 1;
        pairs.emplace_back(key, ReadValue(text, pos));
    }
    return pairs;
}

std::string ConnectionStringValue(const std::string& text, const std::string& key) {
    std::string found;
    // Keys compare lower-cased, and every match overwrites found, so Provider=a;PROVIDER=b answers
    // b. An absent key answers "", the same as a key given an empty value.
    const std::string want = LowerCase(key);
    for (const auto& [k, v] : ParseConnectionString(text))
        if (LowerCase(k) == want) found = v;
    return found;
}

void RequireEachKeyOnce(const std::string& text) {
    std::vector<std::string> seen;
    // seen holds lower-cased keys, so User ID and user id count as the same key; the message
    // quotes the later spelling.
    for (const auto& [key, value] : ParseConnectionString(text)) {
        if (std::find(seen.begin(), seen.end(), LowerCase(key)) != seen.end())
            throw EDatabaseError("The connection string names \"" + key + "\" more than once; give each setting once");
        seen.push_back(LowerCase(key));
    }
}

std::string OdbcAttribute(const std::string& name, const std::string& value) {
    // SQLDriverConnect receives the connect string with SQL_NTS, so a NUL would end it early; such
    // a value is refused.
    if (value.find('\0') != std::string::npos)
        throw EDatabaseError("Connection string value for " + name + " holds a NUL character");
    // A value goes bare only when it holds none of these characters and has no leading or trailing
    // blank.
    const bool plain = value.find_first_of(";{}=[](),?*!@") == std::string::npos &&
                       Trim(value) == value;
    if (plain) return name + "=" + value + ";";
    // Any other value is wrapped in braces with each } doubled, so a}b becomes {a}}b}.
    std::string braced = "{";
    for (char c : value) {
        braced += c;
        if (c == '}') braced += '}';
    }
    return name + "=" + braced + "};";
}

DatabaseTarget MapConnectionString(const std::string& text) {
    if (Trim(text).empty())
        throw EDatabaseError("Cannot open the database: the connection string is empty");
    auto value = [&](const char* key) { return ConnectionStringValue(text, key); };
    const std::string provider = value("Provider");
    const std::string p = LowerCase(provider);
    DatabaseTarget target;
    // Provider names compare lower-cased. The Jet provider maps to an SQLite file named by Data
    // Source.
    if (p == "microsoft.jet.oledb.4.0") {
        target.kind = DatabaseTarget::kSqliteFile;
        target.sqlitePath = value("Data Source");
        if (target.sqlitePath.empty())
            throw EDatabaseError("Cannot open the database: the connection string names no Data Source");
        return target;
    }
    if (p == "sqloledb" || p == "sqloledb.1") {
        // The driver comes from the environment variable when it is set and non-empty, else
        // FreeTDS.
        const char* env = std::getenv("TOLLMERE_ODBC_DRIVER");
        const std::string driver = env && *env ? env : "FreeTDS";
        target.kind = DatabaseTarget::kOdbc;
        // The password is kept apart so that odbcDescription, which error messages use, is built
        // without it.
        target.password = value("Password");
        std::string common = OdbcAttribute("Driver", driver) +
                             OdbcAttribute("Server", value("Data Source")) +
                             OdbcAttribute("Database", value("Initial Catalog")) +
                             OdbcAttribute("UID", value("User ID"));
        // FreeTDS left to find the protocol itself tries one after another,
        // each with its own wait, so a silent server holds the log-in far past
        // its time-out; SQL Server speaks 7.4 and answers older clients' too.
        if (LowerCase(driver).find("tds") != std::string::npos) common += OdbcAttribute("TDS_Version", "7.4");
        // The SQLite driver, SQL Server's stand-in in the tests, would make a
        // missing file where a server refuses a log-in to a missing database.
        if (LowerCase(driver).find("sqlite") != std::string::npos) common += OdbcAttribute("NoCreat", "1");
        target.odbcDescription = common;
        // Only odbcConnect carries PWD; it goes to the driver and never into a message.
        target.odbcConnect = common + OdbcAttribute("PWD", target.password);
        return target;
    }
    // An empty provider and an unknown provider get different messages.
    if (provider.empty())
        throw EDatabaseError("Cannot open the database: the connection string names no Provider");
    throw EDatabaseError("Cannot open the database: provider '" + provider +
                         "' is not supported (use Microsoft.Jet.OLEDB.4.0 or SQLOLEDB)");
}

}  // namespace platform::db
