// The ten best: shown at the end of every game, a better score enters
// under a typed name, the table is kept in tokuten.dat, and the player is
// asked whether to play again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/sjis.h"
#include "vesk/vesk.h"

namespace vesk {

namespace {

constexpr int name_size = 20;  // 19 bytes of Shift-JIS and the NUL

// Ten pairs of "%d %s"; the entries not read keep what they held.
void tokuten_load(int32_t ten[], char name[][name_size]) {
    std::FILE* f = std::fopen("tokuten.dat", "r");
    if (f == nullptr) return;
    for (int i = 0; i < 10; ++i) {
        int score;
        char word[1024];
        if (std::fscanf(f, "%d %1023s", &score, word) != 2) break;
        ten[i] = score;
        const std::size_t n = vk::sjis::fit(word, name_size - 1);
        std::memcpy(name[i], word, n);
        name[i][n] = '\0';
    }
    std::fclose(f);
}

// "%d %s" and the line end of the old text files, CR LF.
bool tokuten_save(const int32_t ten[], const char name[][name_size]) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += std::to_string(ten[i]) + " " + name[i] + "\r\n";
    return vk::replace_file("tokuten.dat", text);
}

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
    for (int i = 0; i < 11; ++i) {
        ten[i] = 0;
        std::strcpy(name[i], "No_Name");
    }
    tokuten_load(ten, name);

    cleardevice();
    clrscr();
    hyouzi("      名前                得点", ten, name);

    ten[10] = tensuu;
    // Only a score above the tenth enters, so a name is asked only when it will be kept.
    if (tensuu > ten[9]) {
        gotoxy(25, 22);
        printf("名前入力 =");
        scanf("%s", name[10]);
        for (int i = 10; i > 0; --i)
            if (ten[i] > ten[i - 1]) {
                std::swap(ten[i], ten[i - 1]);
                std::swap(name[i], name[i - 1]);
            }
        hyouzi("      名前               得点", ten, name);
    }

    if (!tokuten_save(ten, name)) printf("\a");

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
