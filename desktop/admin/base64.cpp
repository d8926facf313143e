/*
 * Encodes bytes as standard Base64. Each three input bytes form a 24-bit value split into four
 * 6-bit alphabet indexes. A trailing one or two bytes still yield four characters, padded with
 * '='.
 */
#include "base64.h"

std::string Base64Encode(std::string_view bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 |
                     (unsigned char)bytes[i + 2];
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    unsigned v = (unsigned char)bytes[i] << 16;
    if (rest == 2) v |= (unsigned char)bytes[i + 1] << 8;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    // For one leftover byte 'M' (0x4D): 0x4D0000 gives indexes 19 and 16, so the output is "TQ==".
    out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
    return out;
}
