#include "language.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "process.h"

namespace vk {
namespace {

enum class Says { english, japanese, other };

// "en", "en_GB", "en_US.UTF-8", "en@shaw": English; "ja..." Japanese.
Says says(std::string_view name) {
    auto is = [&](std::string_view code) {
        return name.starts_with(code) && (name.size() == 2 || std::strchr("_.@", name[2]) != nullptr);
    };
    if (is("en")) return Says::english;
    if (is("ja")) return Says::japanese;
    return Says::other;
}

bool set(const char* v) { return v != nullptr && *v != '\0'; }

}  // namespace

bool names_english(const char* language, const char* lc_all, const char* lc_messages, const char* lang) {
    if (set(language)) {
        std::string_view list = language;
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const Says s = says(list.substr(0, colon));
            if (s != Says::other) return s == Says::english;
            list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        }
    }
    for (const char* v : {lc_all, lc_messages, lang})
        if (set(v)) return says(v) == Says::english;
    return false;
}

// The layout of a .mo file: a magic number that also tells the byte order,
// the revision, the count, then the offsets of two tables of (length,
// offset) pairs, the ids sorted by their bytes and their translations.
bool Catalogue::open(const std::string& path) {
    bytes_.clear();
    count_ = 0;
    // Read through the C library, not iostreams, which would weigh on the
    // browser's module by a third.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::string all;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) all.append(buf, n);
    const bool read = !std::ferror(in);
    std::fclose(in);
    if (!read) return false;
    auto word = [&](std::size_t at, bool swap) -> std::uint32_t {
        std::uint32_t w;
        std::memcpy(&w, all.data() + at, 4);
        return swap ? __builtin_bswap32(w) : w;
    };
    if (all.size() < 20) return false;
    const std::uint32_t magic = word(0, false);
    const bool swap = magic == 0xde120495u;
    if (magic != 0x950412deu && !swap) return false;
    const std::size_t n = word(8, swap), ids = word(12, swap), texts = word(16, swap);
    if (n > all.size() / 16 || ids > all.size() - n * 8 || texts > all.size() - n * 8) return false;
    // Every string must lie inside the file and end in its NUL, so that a
    // damaged catalogue cannot make a lookup read past it.
    for (const std::size_t table : {ids, texts})
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t len = word(table + i * 8, swap), at = word(table + i * 8 + 4, swap);
            if (at >= all.size() || len >= all.size() - at || all[at + len] != '\0') return false;
        }
    if (swap)  // kept in this machine's order from here on
        for (const std::size_t table : {ids, texts})
            for (std::size_t i = 0; i < n * 2; ++i) {
                const std::uint32_t w = word(table + i * 4, true);
                std::memcpy(all.data() + table + i * 4, &w, 4);
            }
    bytes_ = std::move(all);
    count_ = n, ids_ = ids, texts_ = texts;
    return true;
}

const char* Catalogue::string_at(std::size_t table, std::size_t n) const {
    std::uint32_t at;
    std::memcpy(&at, bytes_.data() + table + n * 8 + 4, 4);
    return bytes_.data() + at;
}

const char* Catalogue::id(std::size_t n) const { return string_at(ids_, n); }
const char* Catalogue::text(std::size_t n) const { return string_at(texts_, n); }

const char* Catalogue::find(const char* key) const {
    std::size_t lo = 0, hi = count_;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int c = std::strcmp(id(mid), key);
        if (c == 0) return *text(mid) != '\0' ? text(mid) : nullptr;
        if (c < 0) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

std::string catalogue_path(const std::string& lang) {
    return program_dir() + "/../share/locale/" + lang + "/LC_MESSAGES/vesk.mo";
}

bool english() {
    static const bool is =
        names_english(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    return is;
}

const char* tr(const char* original) {
    if (!english()) return original;
    static const Catalogue english_texts = [] {
        Catalogue c;
        if (const std::string path = catalogue_path("en"); !c.open(path))
            std::fprintf(stderr, "%s: cannot read the English texts %s: the screens stay in Japanese\n",
                         program_name().c_str(), path.c_str());
        return c;
    }();
    const char* t = english_texts.find(original);
    return t ? t : original;
}

}  // namespace vk
