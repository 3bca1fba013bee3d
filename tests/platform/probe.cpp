// A small program for the end-to-end tests of the platform: it reads a
// command word at a prompt and answers through the console and graphics
// services, as the suite's programs do.
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/graphics.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "child") == 0) {
        vk::gotoxy(1, 20);
        vk::printf("child was here");
        if (argc > 2) std::raise(SIGKILL);  // a child that dies on the screen
        return 4;
    }
    int driver = vk::DETECT, mode = 0;
    vk::initgraph(&driver, &mode, "");
    vk::clrscr();
    vk::printf("probe ready");
    for (;;) {
        char word[16] = "";
        vk::gotoxy(1, 2);
        vk::printf("> ");
        vk::scanf("%s", word);
        vk::gotoxy(1, 3);
        if (std::strcmp(word, "beep") == 0) vk::printf("\a");
        if (std::strcmp(word, "tone") == 0) {
            vk::sound(2000);
            vk::delay(4);
            vk::sound(1000);
            vk::delay(5);
            vk::nosound();
        }
        if (std::strcmp(word, "draw") == 0) {
            vk::setrgbpalette(1, 15, 0, 7);
            vk::putpixel(3, 2, 1);
            vk::putpixel(639, 399, 14);
        }
        if (std::strcmp(word, "hide") == 0) vk::printf("\x1b[>5h");
        if (std::strcmp(word, "child") == 0 || std::strcmp(word, "killed") == 0) {
            const int status =
                vk::system(word[0] == 'c' ? "platform_probe.exe child" : "platform_probe.exe child killed");
            vk::gotoxy(1, 3);
            vk::printf("child said %d", status);
        }
        if (std::strcmp(word, "missing") == 0) vk::system("nothing_here.exe");
        if (std::strcmp(word, "poll") == 0) {
            // the polling kind of wait: counts empty polls until a key comes
            int polls = 0;
            while (!vk::kbhit()) ++polls;
            vk::printf("polls %d key %c", polls, vk::getch());
        }
        if (std::strcmp(word, "quit") == 0) return 3;
        if (std::strcmp(word, "echo") == 0) {
            vk::printf("                ");
            vk::gotoxy(1, 3);
            int n = 5;
            vk::printf("number? ");
            vk::scanf("%d", &n);
            vk::gotoxy(1, 4);
            vk::printf("n=%d", n);
        }
    }
}
