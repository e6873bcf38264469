/*
 * Rewrites control bytes as visible escapes in a single pass, leaving other bytes as they are.
 */
#include "engine/platform/Status.h"

#include <cstdio>

namespace vx {

std::string PrintableLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the c < 0x20 test
        // and be escaped.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\x%02x", c);
                    out += code;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

}  // namespace vx
