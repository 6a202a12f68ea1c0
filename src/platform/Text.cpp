#include "platform/Text.h"

namespace cb {

std::string withPlainLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out += text[i];
            continue;
        }
        out += '\n';
        // Steps over the LF of a pair: "a\r\nb" gives one break, while "\r\r" gives two.
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

}  // namespace cb
