// The ten best: shown at the end of every game, a better score enters
// under a typed name, the table is kept in tokuten.dat, and the player is
// asked whether to play again.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/sjis.h"
#include "vesk/vesk.h"

namespace vesk {

namespace {

constexpr char built_in_name[] = "No_Name";

void built_in(int32_t ten[], char name[][name_size]) {
    for (int i = 0; i < 10; ++i) {
        ten[i] = 0;
        std::strcpy(name[i], built_in_name);
    }
}

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A whole number as "%d" reads it, clamped to 32 bits instead of wrapped.
bool read_score(std::string_view& in, int32_t& score) {
    while (!in.empty() && blank(in.front())) in.remove_prefix(1);
    std::size_t i = in.starts_with('-') || in.starts_with('+') ? 1 : 0;
    const bool minus = in.starts_with('-');
    const std::size_t digits = i;
    int64_t v = 0;
    for (; i < in.size() && in[i] >= '0' && in[i] <= '9'; ++i)
        v = std::min<int64_t>(v * 10 + (in[i] - '0'), int64_t{1} << 32);
    if (i == digits) return false;
    in.remove_prefix(i);
    v = minus ? -v : v;
    score = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    return true;
}

// One word as "%s" reads it, however long; its control bytes are dropped
// (a NUL would end it early, an escape would act on the screen) and it is
// cut to the entry on a character boundary. Nothing left: the built-in name.
bool read_name(std::string_view& in, char name[name_size]) {
    while (!in.empty() && blank(in.front())) in.remove_prefix(1);
    std::size_t end = 0;
    while (end < in.size() && !blank(in[end])) ++end;
    if (end == 0) return false;
    std::string word;
    for (const char c : in.substr(0, end))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) word += c;
    in.remove_prefix(end);
    const std::size_t n = vk::sjis::fit(word, name_size - 1);
    if (n == 0) word = built_in_name;
    std::memcpy(name, word.data(), n == 0 ? word.size() : n);
    name[n == 0 ? word.size() : n] = '\0';
    return true;
}

}  // namespace

// Ten pairs of "%d %s"; the entries not read keep what they held.
void tokuten_load(int32_t ten[], char name[][name_size]) {
    std::FILE* f = std::fopen("tokuten.dat", "rb");
    if (f == nullptr) return;
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    std::string_view in = text;
    for (int i = 0; i < 10; ++i) {
        int32_t score;
        char word[name_size];
        if (!read_score(in, score) || !read_name(in, word)) break;
        ten[i] = score;
        std::memcpy(name[i], word, name_size);
    }
}

// "%d %s" and the line end of the old text files, CR LF.
bool tokuten_save(const int32_t ten[], const char name[][name_size]) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::to_string(ten[i]) + " " + name[i] + "\r\n";
    return vk::save_file("tokuten.dat", text);
}

namespace {

void hyouzi(const char* header, const int32_t ten[], const char name[][name_size]) {
    gotoxy(25, 2);
    printf("%s", header);
    for (int i = 0; i < 10; ++i) {
        gotoxy(25, i + 4);
        printf("%2d. %-18s   %d", i + 1, name[i], ten[i]);
    }
}

}  // namespace

void top_ten(int32_t tensuu) {
    int32_t ten[11];
    char name[11][name_size];
    built_in(ten, name);
    std::strcpy(name[10], built_in_name);
    tokuten_load(ten, name);

    cleardevice();
    clrscr();
    hyouzi("      名前                得点", ten, name);

    // Only a score above the tenth enters, so a name is asked only when it will be kept.
    const bool enters = tensuu > ten[9];
    if (enters) {
        gotoxy(25, 22);
        printf("名前入力 =");
        scanf("%s", name[10]);
    }
    {
        // Another game may have ended in this folder while the name was
        // typed: its entry is read again and kept, one game at a time.
        vk::FolderLock lock("tokuten.dat");
        built_in(ten, name);
        tokuten_load(ten, name);
        ten[10] = tensuu;
        if (enters) {
            for (int i = 10; i > 0; --i)
                if (ten[i] > ten[i - 1]) {
                    std::swap(ten[i], ten[i - 1]);
                    std::swap(name[i], name[i - 1]);
                }
            hyouzi("      名前               得点", ten, name);
        }
        if (!tokuten_save(ten, name)) printf("\a");
    }

    gotoxy(25, 22);
    printf("もう一度プレイしますか　ｙ／ｎ");
    int k;
    do k = getch();
    while (k != 'y' && k != 'Y' && k != 'n' && k != 'N');

    if (k == 'n' || k == 'N') {
        owari();
        clrscr();
        std::exit(0);
    }
    clrscr();
    tokuten = 0;
    vesk_haiti(0);
    vesk_put();
}

}  // namespace vesk
