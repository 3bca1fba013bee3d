/*
 * Finds out why a data file could not be used and lays the explanation out at fixed rows of a
 * cleared text screen. One check of the file serves both outputs: it prints its sentence at the
 * cursor and returns a short reason, which the notice reuses. The notice has to go out before the
 * wait for a key, because control does not come back from there.
 */
#include "cannot_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console.h"
#include "language.h"
#include "notices.h"
#include "screen.h"

namespace vk {
namespace {

// What stands at `file`, said on the screen at the cursor in the screens'
// language; its reason in English for the title.
std::string say_what_is_wrong(const std::string& file) {
    const char* name = file.c_str();
    struct stat st;
    if (stat(name, &st) != 0 && errno == ENOENT) {
        vk::printf(_("%s がありません。"), name);
        return std::strerror(ENOENT);
    }
    if (S_ISDIR(st.st_mode)) {
        vk::printf(_("%s はフォルダです。"), name);
        return "it is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        vk::printf(_("%s はファイルではありません。"), name);
        return "it is not a regular file";
    }
    // Opened only to learn the reason from errno, which is copied before close could change it. If
    // the open succeeds after all, the general wording stands.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    std::string why = fd < 0 ? std::strerror(errno) : "it cannot be read";
    if (fd >= 0) close(fd);
    vk::printf(_("%s を読めません (%s)。"), name, why.c_str());
    return why;
}

}  // namespace

void cannot_start(const std::string& program, const std::string& file, int status) {
    vk::clrscr();
    vk::gotoxy(3, 3);
    const std::string why = say_what_is_wrong(file);
    vk::gotoxy(3, 5);
    vk::printf(_("このファイルがないと %s は始められません。"), program.c_str());
    vk::gotoxy(3, 7);
    vk::printf(_("既定のファイルで始めるには %s --data と打つか、"), program.c_str());
    vk::gotoxy(3, 8);
    vk::printf(_("make play で作られる play フォルダの中で始めてください。"));
    vk::gotoxy(3, 10);
    vk::printf(_("何かキーを押すと終わります。"));
    notice_cannot_read(file, why);
    end_after_key(screen(), status);
}

}  // namespace vk
