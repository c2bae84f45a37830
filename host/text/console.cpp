#include "host/text/console.h"

#include <cerrno>

namespace host {

ConsoleConverter::ConsoleConverter(bool raw) : raw_(raw), cd_(iconv_t(-1)) {
    if (!raw_) cd_ = iconv_open("UTF-8", "CP932");
}

ConsoleConverter::~ConsoleConverter() {
    if (cd_ != iconv_t(-1)) iconv_close(cd_);
}

std::string ConsoleConverter::feed(std::string_view bytes) {
    if (raw_) return std::string(bytes);
    pending_.append(bytes);
    return convert(false);
}

std::string ConsoleConverter::flush() {
    if (raw_) return {};
    std::string out = convert(true);
    pending_.clear();
    return out;
}

std::string ConsoleConverter::convert(bool final) {
    // Line ends first: CR LF -> LF; a CR at the very end waits for what follows.
    std::string text;
    text.reserve(pending_.size());
    size_t keep = pending_.size();
    for (size_t i = 0; i < pending_.size(); ++i) {
        char c = pending_[i];
        if (c == '\r') {
            if (i + 1 < pending_.size()) {
                if (pending_[i + 1] == '\n') continue;
            } else if (!final) {
                keep = i;
                break;
            }
        }
        text.push_back(c);
    }
    std::string held = pending_.substr(keep);

    std::string out;
    if (cd_ == iconv_t(-1)) {  // no converter on this host: show the bytes
        pending_ = held;
        return text;
    }
    char* in = text.data();
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* o = buffer;
        size_t outLeft = sizeof buffer;
        size_t rc = iconv(cd_, &in, &inLeft, &o, &outLeft);
        out.append(buffer, size_t(o - buffer));
        if (rc != size_t(-1)) continue;
        if (errno == E2BIG) continue;
        if (errno == EINVAL && !final) break;  // an unfinished double-byte character
        out.append("\xEF\xBF\xBD");            // EILSEQ, or a lone lead byte at the end
        ++in;
        --inLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    pending_ = std::string(in, inLeft) + held;
    return out;
}

std::string Cp932ToUtf8(std::string_view bytes) {
    ConsoleConverter c;
    std::string out = c.feed(bytes);
    return out + c.flush();
}

}  // namespace host
