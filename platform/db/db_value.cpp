/*
 * Converts column values between the DbValue variant and the types that fields read, and between
 * date-times and the text form 'YYYY-MM-DD HH:MM:SS.SSS'. Each DbTo conversion dispatches on the
 * held alternative through Overload. A null yields zero or empty, and text is parsed strictly: it
 * throws EDatabaseError unless the whole text parses. DbToBoolean and DbToDateTime handle text
 * themselves and send every other alternative through DbToFloat, so a date-time's day count
 * reaches them as a number.
 */
#include "db_value.h"

#include "ascii_case.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace platform::datetime;
using namespace platform::sysutils;

namespace platform::db {

namespace {

// Merges several lambdas into one visitor for std::visit; each lambda takes one alternative.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

// from_chars must consume the whole string, so ' 5', '+5' and '5x' all fail, and a value beyond
// int64_t's range fails with a non-zero errc.
bool ParseInteger(const std::string& s, int64_t& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

// The same whole-string rule applies. from_chars ignores the locale, so '1.5' always parses and
// '1,5' never does.
bool ParseFloat(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && !s.empty();
}

// Reads exactly `count` digits at text[pos].
bool Digits(const std::string& text, size_t pos, size_t count, int& out) {
    // Fails instead of reading past the end when fewer than count characters remain.
    if (pos + count > text.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

}  // namespace

bool DbIsNull(const DbValue& v) { return std::holds_alternative<std::monostate>(v); }

// A double rounds to the nearest integer, halves away from zero (2.5 gives 3). A date-time
// truncates its day count toward zero, dropping the time of day.
int64_t DbToInteger(const DbValue& v) {
    return std::visit(
        Overload{[](std::monostate) -> int64_t { return 0; },
                 [](int64_t i) { return i; },
                 [](double d) -> int64_t { return std::llround(d); },
                 [](const DbDateTime& d) -> int64_t { return static_cast<int64_t>(d.days); },
                 [](const std::string& s) -> int64_t {
                     int64_t i = 0;
                     if (!ParseInteger(s, i))
                         throw EDatabaseError("'" + s + "' is not a valid integer value");
                     return i;
                 }},
        v);
}

bool DbToBoolean(const DbValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        // Text accepts true and false in any letter case, and 1 and 0. Empty text reads as false,
        // like a null; '2' or 'yes' throws.
        if (SameText(*s, "true") || *s == "1") return true;
        if (SameText(*s, "false") || *s == "0" || s->empty()) return false;
        throw EDatabaseError("'" + *s + "' is not a valid boolean value");
    }
    // Every other value is true when it is non-zero as a double, so 0.4 is true.
    return DbToFloat(v) != 0;
}

double DbToFloat(const DbValue& v) {
    return std::visit(
        Overload{[](std::monostate) { return 0.0; },
                 [](int64_t i) { return static_cast<double>(i); },
                 [](double d) { return d; },
                 [](const DbDateTime& d) { return d.days; },
                 [](const std::string& s) {
                     double d = 0;
                     if (!ParseFloat(s, d))
                         throw EDatabaseError("'" + s + "' is not a valid floating point value");
                     return d;
                 }},
        v);
}

std::string DbToString(const DbValue& v) {
    return std::visit(
        Overload{[](std::monostate) { return std::string(); },
                 [](int64_t i) { return std::to_string(i); },
                 [](double d) {
                     char buf[64];
                     // to_chars without a precision writes the shortest text that reads back to
                     // the same double, so 0.1 gives 0.1.
                     auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
                     return std::string(buf, p);
                 },
                 [](const DbDateTime& d) { return DateTimeToDbText(d.days); },
                 [](const std::string& s) { return s; }},
        v);
}

TDateTime DbToDateTime(const DbValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) {
        TDateTime out = 0;
        // Empty text reads as day 0, the same as a null.
        if (s->empty()) return 0;
        if (!DbTextToDateTime(*s, out))
            throw EDatabaseError("'" + *s + "' is not a valid date and time");
        return out;
    }
    // Numbers count as days; integers convert through double.
    return DbToFloat(v);
}

std::string DateTimeToDbText(TDateTime value) {
    DateTimeFields f = DecodeDateTime(value);
    char buf[40];
    // Every field is zero-padded, with three millisecond digits, which is the form
    // DbTextToDateTime reads back.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", f.year, f.month, f.day,
                  f.hour, f.minute, f.second, f.millisecond);
    return buf;
}

bool DbTextToDateTime(const std::string& text, TDateTime& out) {
    DateTimeFields f;
    // The date must be four digits, '-', two digits, '-', two digits. Digits checks its own
    // bounds, and the size test runs before text[4] and text[7] are read.
    if (!Digits(text, 0, 4, f.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !Digits(text, 5, 2, f.month) || !Digits(text, 8, 2, f.day))
        return false;
    size_t pos = 10;
    if (pos < text.size()) {
        // A time, when present, needs hours and minutes after a space or 'T'. Short-circuit order
        // keeps each index in range: the size test runs before text[pos+3] is read.
        if ((text[pos] != ' ' && text[pos] != 'T') || !Digits(text, pos + 1, 2, f.hour) ||
            text.size() < pos + 6 || text[pos + 3] != ':' || !Digits(text, pos + 4, 2, f.minute))
            return false;
        pos += 6;
        if (pos < text.size()) {
            // Seconds are optional; without them the second stays at its default.
            if (text[pos] != ':' || !Digits(text, pos + 1, 2, f.second)) return false;
            pos += 3;
        }
        if (pos < text.size()) {
            if (text[pos] != '.') return false;
            // Any number of fraction digits; rounded to the millisecond.
            double frac = 0, scale = 0.1;
            size_t i = pos + 1;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
                frac += (text[i] - '0') * scale;
            // At least one digit must follow the '.', and nothing may follow the digits.
            if (i == pos + 1 || i != text.size()) return false;
            // .1234 gives 123 ms. .9996 rounds to 1000, which is clamped to 999 so that the second
            // does not roll over.
            f.millisecond = static_cast<int>(std::lround(frac * 1000));
            if (f.millisecond == 1000) f.millisecond = 999;
        }
    }
    // A std::invalid_argument from EncodeDateTime, such as for month 13, becomes a false answer
    // instead of an exception.
    try {
        out = EncodeDateTime(f);
    } catch (const std::invalid_argument&) {
        return false;
    }
    return true;
}

// DbValue has no boolean alternative, so booleans become the integers 0 and 1.
DbValue Variant::ToDbValue() const {
    return std::visit(Overload{[](std::monostate) { return DbValue{}; },
                               [](int64_t i) { return DbValue{i}; },
                               [](bool b) { return DbValue{int64_t{b ? 1 : 0}}; },
                               [](double d) { return DbValue{d}; },
                               [](const std::string& s) { return DbValue{s}; }},
                      value_);
}

}  // namespace platform::db
