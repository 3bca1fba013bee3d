// The Debian package: it builds from the install rules, depends on the
// libraries the programs link, carries the fonts' licences as Debian's own
// packages of the fonts state them, and lintian finds no error in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/install/shell.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using vk_install_test::Ran;
using vk_install_test::sh;

// The paragraph of a copyright file that gives the text of a licence: its
// "License: NAME" line and the indented lines after it.
std::string licence_text(const std::string& copyright, const std::string& name) {
    const std::string head = "License: " + name + "\n ";
    const std::size_t at = copyright.find(head);
    if (at == std::string::npos) return "";
    std::string text = copyright.substr(at, copyright.find("\n\n", at) - at);
    while (text.ends_with('\n')) text.pop_back();  // the file's last paragraph
    return text;
}

TEST(Package, BuildsWithItsLibrariesAndTheFontsLicencesAndLintianFindsNoError) {
    const vk_test::ScratchDir out;
    Ran r = sh("cpack --config '" VK_BUILD_DIR "/CPackConfig.cmake' -G DEB -B .", out.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string deb = "vesk_" VK_VERSION "_amd64.deb";
    ASSERT_TRUE(fs::exists(out.path() / deb)) << r.out;

    r = sh("dpkg-deb -f " + deb + " Depends", out.path());
    for (const char* library : {"libsdl2-2.0-0", "libpng16-16", "libc6"})
        EXPECT_NE(r.out.find(library), std::string::npos) << r.out;

    r = sh("dpkg-deb -c " + deb, out.path());
    for (const char* file : {"./usr/bin/vk_menu", "./usr/libexec/vesk/vkview", "./usr/share/vesk/data/veskchip.c16",
                             "./usr/share/doc/vesk/copyright", "./usr/share/doc/vesk/changelog.gz"})
        EXPECT_NE(r.out.find(std::string(file) + "\n"), std::string::npos) << file;

    r = sh("dpkg-deb --fsys-tarfile " + deb + " | tar -xO ./usr/share/doc/vesk/copyright", out.path());
    const std::string copyright = r.out;
    struct Font {
        const char* package;
        const char* licence;
    } fonts[] = {{"unifont", "GPL-2+"}, {"xfonts-shinonome", "Public-Domain"}};
    for (const Font& f : fonts) {
        const std::string theirs =
            licence_text(vk_test::read_file(std::string("/usr/share/doc/") + f.package + "/copyright"), f.licence);
        ASSERT_NE(theirs, "") << f.package;
        EXPECT_EQ(licence_text(copyright, f.licence), theirs) << f.package;
    }

    r = sh("lintian --no-tag-display-limit " + deb + " 2>&1", out.path());
    EXPECT_EQ(r.out.find("E: "), std::string::npos) << r.out;
}

}  // namespace
