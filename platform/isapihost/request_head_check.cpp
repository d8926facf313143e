#include "request_head_check.h"

#include "ascii_case.h"
#include "blanks.h"

#include <microhttpd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

using namespace platform::sysutils;

namespace platform::isapihost {

namespace {

struct Field {
    std::string_view name, value;
};

// Past the end of the last field come its line end and the blank line (two
// bytes each at most), and one blank line the client may have sent before
// the request line, which the server counts in the head but not from `method`.
constexpr std::ptrdiff_t kMostAfterLastField = 6;

MHD_Result CollectField(void* target, MHD_ValueKind, const char* name, size_t nameSize, const char* value,
                        size_t valueSize) {
    static_cast<std::vector<Field>*>(target)->push_back({{name, nameSize}, {value, value ? valueSize : 0}});
    return MHD_YES;
}

bool Named(const Field& field, const char* name) { return SameText(field.name, name); }

bool Inside(std::string_view text, const char* begin, const char* end) {
    return text.data() >= begin && text.data() + text.size() <= end;
}

// The server cuts a header value at a NUL and drops the rest of its line
// unseen, and it parses the head where it lies: so each field's value must
// end where its line ends, right before the next field's name.
bool ValueCutShort(const std::vector<Field>& fields, const char* head, size_t headSize) {
    const char* end = head + headSize;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field& field = fields[i];
        if (!Inside(field.name, head, end) || !Inside(field.value, head, end)) return true;  // a folded line
        const char* valueEnd = field.value.data() + field.value.size();
        bool last = i + 1 == fields.size();
        std::ptrdiff_t gap = (last ? end : fields[i + 1].name.data()) - valueEnd;
        if (gap < 1 || gap > (last ? kMostAfterLastField : 2)) return true;
        // After the last value come line ends only, which the server zeroed.
        if (last && valueEnd + 1 < end && valueEnd[1] != '\0') return true;
    }
    return false;
}

bool HoldsBareCr(const std::vector<Field>& fields) {
    for (const Field& field : fields)
        if (field.value.find('\r') != std::string_view::npos) return true;
    return false;
}

// The next element of a comma-separated list, without blanks or parameters.
std::string_view NextElement(std::string_view& rest) {
    size_t comma = rest.find(',');
    std::string_view element = rest.substr(0, std::min(comma, rest.find(';')));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    return Trim(element, kLineBlanks);
}

bool NamesUnknownCoding(std::string_view value) {
    while (!value.empty()) {
        std::string_view coding = NextElement(value);
        if (!coding.empty() && !SameText(coding, "chunked")) return true;
    }
    return false;
}

// Only "chunked" is known, and it must come once, last: so exactly once,
// alone. The server reads a body as chunked only when the first
// Transfer-Encoding field says just "chunked", in any letter case (it drops
// the blanks before a value, not those after); any other spelling would have
// it wait for a body whose end it never finds. So the one field must say
// just that: the server then reads exactly what this check lets through.
THeadVerdict CheckTransferCodings(const std::vector<Field>& fields) {
    const Field* codings = nullptr;
    for (const Field& field : fields) {
        if (!Named(field, MHD_HTTP_HEADER_TRANSFER_ENCODING)) continue;
        if (NamesUnknownCoding(field.value)) return {501, "Not Implemented: unknown transfer coding\n"};
        if (codings) return {400, "Bad Request: Transfer-Encoding given more than once\n"};
        codings = &field;
    }
    if (!SameText(codings->value, "chunked"))
        return {400, "Bad Request: Transfer-Encoding must be just \"chunked\"\n"};
    return {};
}

THeadVerdict CheckFraming(const std::vector<Field>& fields) {
    const Field* length = nullptr;
    bool transferEncoding = false;
    for (const Field& field : fields) {
        if (Named(field, MHD_HTTP_HEADER_TRANSFER_ENCODING)) transferEncoding = true;
        if (!Named(field, MHD_HTTP_HEADER_CONTENT_LENGTH)) continue;
        if (length && length->value != field.value)
            return {400, "Bad Request: Content-Length given twice with different values\n"};
        length = &field;
    }
    if (!transferEncoding) return {};
    if (length) return {400, "Bad Request: Content-Length together with Transfer-Encoding\n"};
    return CheckTransferCodings(fields);
}

THeadVerdict CheckHost(const std::vector<Field>& fields, std::string_view version) {
    int hosts = 0;
    for (const Field& field : fields) hosts += Named(field, MHD_HTTP_HEADER_HOST);
    if (hosts > 1) return {400, "Bad Request: more than one Host header\n"};
    if (hosts == 0 && version == MHD_HTTP_VERSION_1_1) return {400, "Bad Request: HTTP/1.1 request without Host\n"};
    return {};
}

}  // namespace

THeadVerdict CheckRequestHead(MHD_Connection* connection, const char* method, const char* version) {
    std::vector<Field> fields;
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &CollectField, &fields);
    if (HoldsBareCr(fields)) return {400, "Bad Request: a header value holds a bare CR\n"};
    const MHD_ConnectionInfo* size = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (method && size && ValueCutShort(fields, method, size->header_size))
        return {400, "Bad Request: a header value holds a NUL or runs over several lines\n"};
    if (THeadVerdict verdict = CheckHost(fields, version ? version : ""); verdict.status) return verdict;
    return CheckFraming(fields);
}

}  // namespace platform::isapihost
