// The language of the screens. The old programs' Japanese texts are the
// message ids; when the language variables name English, a text is looked
// up in the English catalogue (po/en.po, compiled with its ids in
// Shift-JIS, as the programs' literals are) and shown in English. Any other
// language, or none, shows the Japanese exactly as it always was.
#pragma once

#include <string>

namespace vk {

// Whether the variables, read as gettext reads them, name English:
// LANGUAGE's list first (its first entry that is English or Japanese),
// then the first of LC_ALL, LC_MESSAGES and LANG that is set. A null or
// empty value counts as unset; C, C.UTF-8 and POSIX are Japanese.
bool names_english(const char* language, const char* lc_all, const char* lc_messages, const char* lang);

// A compiled GNU message catalogue (.mo) read whole into memory.
class Catalogue {
public:
    // Reads `path`; false, and an empty catalogue, when it cannot be read
    // or is not a catalogue.
    bool open(const std::string& path);
    // The translation of `id`, or null when the catalogue has none.
    const char* find(const char* id) const;
    // Its entries by number, in the order of their ids (the header, whose
    // id is "", is entry 0).
    std::size_t size() const { return count_; }
    const char* id(std::size_t n) const;
    const char* text(std::size_t n) const;

private:
    const char* string_at(std::size_t table, std::size_t n) const;
    std::string bytes_;
    std::size_t count_ = 0, ids_ = 0, texts_ = 0;
};

// The catalogue's place for a language beside this program:
// <prefix>/share/locale/LANG/LC_MESSAGES/vesk.mo (build/share/... in the
// build tree).
std::string catalogue_path(const std::string& lang);

// Whether this process shows English: the environment's variables, read at
// the first call.
bool english();

// The text to show for a Japanese original: its English when the language
// is English and the catalogue has it, else the original itself. Without a
// readable catalogue the screens stay Japanese, and standard error says so
// once. Its English keeps the original's conversions, so a compiler checks
// a printf of it against the original, as with gettext.
__attribute__((format_arg(1))) const char* tr(const char* original);

}  // namespace vk

// The gettext spellings, which xgettext finds in the sources: _() looks a
// text up where it is shown, N_() marks one kept in a table and looked up
// later with _().
#define _(text) ::vk::tr(text)  // NOLINT(bugprone-reserved-identifier): the gettext spelling
#define N_(text) text
