// Rewrites preprocessed C++ (standard input to standard output) so that
// every non-ASCII character in an ordinary string or character literal
// becomes its CP932 bytes as octal escapes: what -fexec-charset=CP932 does
// for compilers that lack it. Octal escapes are at most three digits, so an
// escape never swallows a digit that follows it. Literals with an encoding
// prefix (u8, u, U, L) keep their text; a raw literal is split around the
// escapes, since a raw literal takes no escapes.
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

std::string to_cp932(std::string_view utf8, long line) {
    static const iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::cerr << "sjis_literals: iconv has no CP932\n";
        std::exit(1);
    }
    char out[16];
    char* ip = const_cast<char*>(utf8.data());
    std::size_t il = utf8.size(), ol = sizeof out;
    char* op = out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1) || il != 0) {
        std::cerr << "sjis_literals: line " << line << " of the preprocessed source: a character with no CP932 form\n";
        std::exit(1);
    }
    std::string escaped;
    for (const char* p = out; p < op; ++p) {
        char e[5];
        std::snprintf(e, sizeof e, "\\%03o", static_cast<unsigned char>(*p));
        escaped += e;
    }
    return escaped;
}

std::size_t utf8_length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

bool word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class Rewriter {
public:
    explicit Rewriter(std::string in) : in_(std::move(in)) {}

    std::string run() {
        if (in_.starts_with('#')) directive();
        while (i_ < in_.size()) {
            const char c = in_[i_];
            if (c == '\n') {
                ++line_;
                word_.clear();
                put(1);
                if (i_ < in_.size() && in_[i_] == '#') directive();
            } else if (word_char(c)) {
                word_ += c;
                put(1);
            } else if (c == '"' || c == '\'') {
                literal(c);
                word_.clear();
            } else {
                word_.clear();
                put(1);
            }
        }
        return out_;
    }

private:
    void put(std::size_t n) {
        out_.append(in_, i_, n);
        i_ += n;
    }

    // Line markers and pragmas pass as they are.
    void directive() {
        while (i_ < in_.size() && in_[i_] != '\n') put(1);
    }

    void literal(char quote) {
        const std::string_view prefix = word_;
        const bool raw = quote == '"' && prefix.ends_with('R');
        const std::string_view encoding = raw ? prefix.substr(0, prefix.size() - 1) : prefix;
        if (encoding != "" && encoding != "u8" && encoding != "u" && encoding != "U" && encoding != "L") {
            put(1);  // a digit separator (1'000), or a quote after a name
            return;
        }
        const bool keep = !encoding.empty();
        if (raw) raw_literal(keep);
        else quoted(quote, keep);
    }

    void quoted(char quote, bool keep) {
        put(1);
        while (i_ < in_.size() && in_[i_] != quote && in_[i_] != '\n') {
            if (in_[i_] == '\\' && i_ + 1 < in_.size()) {
                put(1);
                put(utf8_length(static_cast<unsigned char>(in_[i_])));
            } else {
                character(keep);
            }
        }
        if (i_ < in_.size() && in_[i_] == quote) put(1);
    }

    void raw_literal(bool keep) {
        const std::size_t open = in_.find('(', i_);
        if (open == std::string::npos) {
            put(in_.size() - i_);
            return;
        }
        const std::string delimiter = in_.substr(i_ + 1, open - i_ - 1);
        const std::string close = ")" + delimiter + "\"";
        put(open + 1 - i_);
        while (i_ < in_.size() && in_.compare(i_, close.size(), close) != 0) {
            const unsigned char c = static_cast<unsigned char>(in_[i_]);
            if (c == '\n') ++line_;
            if (c < 0x80 || keep) {
                put(1);
                continue;
            }
            const std::size_t n = utf8_length(c);
            out_ += close + " \"" + to_cp932(std::string_view(in_).substr(i_, n), line_) + "\" R\"" + delimiter + "(";
            i_ += n;
        }
        put(std::min(close.size(), in_.size() - i_));
    }

    void character(bool keep) {
        const unsigned char c = static_cast<unsigned char>(in_[i_]);
        if (c < 0x80 || keep) {
            put(1);
            return;
        }
        const std::size_t n = utf8_length(c);
        out_ += to_cp932(std::string_view(in_).substr(i_, n), line_);
        i_ += n;
    }

    std::string in_, out_, word_;
    std::size_t i_ = 0;
    long line_ = 1;
};

}  // namespace

int main() {
    std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::cout << Rewriter(std::move(in)).run();
    return std::cout.good() ? 0 : 1;
}
