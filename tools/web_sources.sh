#!/usr/bin/env bash
# The sources of the libraries vkchip needs in the page (zlib, libpng,
# pugixml), as Debian's source packages give them, unpacked into FOLDER:
# the same libraries the desktop's vkchip links, compiled by emscripten.
# apt checks each download against the archive's signed index; the
# machine's own apt settings are left as they are.
#   tools/web_sources.sh FOLDER
set -euo pipefail
folder="${1:?usage: tools/web_sources.sh FOLDER}"
packages=(zlib libpng1.6 pugixml)

mkdir -p "$folder"
cd "$folder"
if [ -f unpacked ] && [ "$(cat unpacked)" = "${packages[*]}" ]; then exit 0; fi

# The machine's own archives, as source archives, in a list of our own.
mkdir -p apt/sources apt/lists/partial apt/cache/archives/partial
sed -e 's/^Types:.*\bdeb\b.*/Types: deb-src/' /etc/apt/sources.list.d/*.sources >apt/sources/web.sources 2>/dev/null || true
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >apt/sources/web.list
fi
apt_in_folder=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$PWD/apt/sources"
               -o "Dir::State::Lists=$PWD/apt/lists" -o "Dir::Cache=$PWD/apt/cache"
               -o "APT::Sandbox::User=$(id -un)" -o Debug::NoLocking=1)
apt-get "${apt_in_folder[@]}" -q update >/dev/null
rm -rf src && mkdir src
(cd src && apt-get "${apt_in_folder[@]}" -q source "${packages[@]}" >/dev/null)
for p in zlib libpng1.6 pugixml; do
    dir=$(find src -mindepth 1 -maxdepth 1 -type d -name "$p-*" | head -n 1)
    [ -n "$dir" ] || { echo "web_sources: the source of $p did not unpack" >&2; exit 1; }
    rm -rf "$p" && mv "$dir" "$p"
done
rm -rf src
echo "${packages[*]}" >unpacked
