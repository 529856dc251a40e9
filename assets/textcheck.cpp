// Build-time check of the game's strings: every character of every string literal in the given
// sources must be one the glyph table holds, or the build stops naming the file and line.
//
// Usage: tavra_assetgen --check-text <stamp> <drawn.txt> <source>...
// with drawn.txt the list of characters the table holds in every face (tavra_assetgen --glyphs);
// writes the stamp file when all is well. Line breaks pass: the text wraps at them.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "character_set.h"
#include "textcheck.h"

namespace assets {
namespace {

// One character of a literal from `at` (after the escape's backslash when there is one).
// Raw bytes are decoded as UTF-8, the source's encoding.
char32_t Next(const std::string& s, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char c = byte(at++);
    if (c == '\\' && at < s.size()) {
        const char e = s[at++];
        const auto digits = [&](int base, std::size_t most) {
            unsigned value = 0;
            for (std::size_t n = 0; n < most && at < s.size(); ++n) {
                const int d = std::isxdigit(byte(at)) == 0  ? -1
                              : std::isdigit(byte(at)) != 0 ? s[at] - '0'
                                                            : (std::tolower(s[at]) - 'a' + 10);
                if (d < 0 || d >= base) break;
                value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
                ++at;
            }
            return static_cast<char32_t>(value);
        };
        switch (e) {
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            case 'x': return digits(16, 8);
            case 'u': return digits(16, 4);
            case 'U': return digits(16, 8);
            default:
                if (e >= '0' && e <= '7') {
                    --at;
                    return digits(8, 3);
                }
                return static_cast<unsigned char>(e);  // \\ \" \' \? and the like
        }
    }
    const int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t code = more == 0 ? c : (c & (0x3F >> more));
    for (int i = 0; i < more && at < s.size(); ++i) code = (code << 6) | (byte(at++) & 0x3F);
    return code;
}

struct Fault {
    int line;
    char32_t code;
};

// The characters of the file's string literals that `has` refuses; comments and character
// literals are skipped.
template <class Has>
std::vector<Fault> Check(const std::string& s, Has&& has) {
    std::vector<Fault> faults;
    int line = 1;
    std::size_t at = 0;
    const auto report = [&](char32_t code) {
        if (code != '\r' && code != '\n' && !has(code)) faults.push_back({line, code});
    };
    while (at < s.size()) {
        const char c = s[at];
        if (c == '\n') {
            ++line, ++at;
        } else if (s.compare(at, 2, "//") == 0) {
            at = s.find('\n', at);
            if (at == std::string::npos) break;
        } else if (s.compare(at, 2, "/*") == 0) {
            const std::size_t end = std::min(s.find("*/", at + 2), s.size());
            line +=
                static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(at),
                                            s.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            at = end + 2;
        } else if (c == 'R' && s.compare(at + 1, 1, "\"") == 0) {
            const std::size_t open = s.find('(', at);
            const std::string close = ")" + s.substr(at + 2, open - at - 2) + "\"";
            const std::size_t end = std::min(s.find(close, open), s.size());
            for (at = open + 1; at < end;) {
                const char32_t code = Next(s, at);  // no escapes in a raw string
                if (code == '\n') ++line;
                report(code);
            }
            at = end + close.size();
        } else if (c == '"' || c == '\'') {
            const bool text = c == '"';
            for (++at; at < s.size() && s[at] != c && s[at] != '\n';) {
                const char32_t code = Next(s, at);
                if (text) report(code);
            }
            ++at;
        } else {
            ++at;
        }
    }
    return faults;
}

}  // namespace

int CheckText(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: tavra_assetgen --check-text <stamp> <drawn.txt> <source>...\n");
        return 2;
    }
    std::ifstream drawn(argv[2]);
    std::string list;
    std::getline(drawn, list);
    const auto codes = ParseCharacterSet(list);
    if (!codes) {
        std::fprintf(stderr, "tavra_assetgen: no characters in %s\n", argv[2]);
        return 2;
    }
    const auto has = [&](char32_t code) {
        return std::binary_search(codes->begin(), codes->end(), code);
    };
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "tavra_assetgen: cannot read %s\n", argv[i]);
            ok = false;
            continue;
        }
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        for (const Fault& f : Check(text, has)) {
            std::fprintf(stderr,
                         "%s:%d: error: U+%04X is not among the characters the game's "
                         "fonts are drawn in\n",
                         argv[i], f.line, static_cast<unsigned>(f.code));
            ok = false;
        }
    }
    if (!ok) return 1;
    std::ofstream stamp(argv[1], std::ios::trunc);
    stamp << "checked\n";
    return stamp ? 0 : 1;
}

}  // namespace assets
