#!/usr/bin/env bash
# Makes the Debian package from the build and checks it as a user would meet it: its AppStream
# metainfo (appstreamcli) and the package itself (lintian, no error); then installs it on this
# machine with apt-get, runs the installed programs from /usr/bin, checks that every shared
# library they load comes from a package it depends on (so that a machine without the build's
# packages can run them), and removes it again, leaving none of its files. Needs root (or sudo);
# refuses to run where talvero is installed already, since it removes the package at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${TALVERO_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
if dpkg-query -W -f='${Status}' talvero 2>/dev/null | grep -q 'install ok installed'; then
    echo "talvero is installed on this machine; this check installs and removes it: remove it first" >&2
    exit 1
fi

appstreamcli validate --no-net "$top/resources/com.ostrevan.Talvero.metainfo.xml"
rm -f "$build_dir"/talvero_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
package=$(ls "$build_dir"/talvero_*.deb)
echo "lintian $(basename "$package")"
lintian --fail-on error "$package"

removed=false
remove() {
    if [ "$removed" = false ]; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq talvero >/dev/null
    fi
}
trap remove EXIT
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >/dev/null
files=$(dpkg-query -L talvero)

for program in talvero talvero-cli talvero-camera talvero-site; do
    "$top/scripts/in-private-network.sh" "/usr/bin/$program" --help >/dev/null
    man --where "$program" >/dev/null
done
appstreamcli validate --no-net /usr/share/metainfo/com.ostrevan.Talvero.metainfo.xml >/dev/null

# The package a file comes from; dpkg may know a library by its /lib or its /usr/lib path.
owner_of() {
    local path real found
    real=$(readlink -f "$1")
    for path in "$1" "$real" "${real#/usr}" "/usr${1#/usr}"; do
        if found=$(dpkg-query -S "$path" 2>/dev/null); then
            echo "${found%%:*}"
            return
        fi
    done
}

# Every library the programs load, found by the installed package's dependencies: what the
# command-line programs link, and what the running keypad has mapped once its gamepads have
# started (Qt's plugins, and SDL, which it loads itself).
depends=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances talvero | sed -n 's/^\([^ <][^:]*\).*/\1/p' | sort -u)
settings=$(mktemp -d)
"$top/scripts/loopback-settings.sh" "$settings"
keypad_maps=$("$top/scripts/in-private-network.sh" xvfb-run -a sh -c '
    XDG_CONFIG_HOME=$1 /usr/bin/talvero >/dev/null 2>&1 &
    keypad=$!
    for wait in $(seq 100); do
        grep -q libSDL2 /proc/$keypad/maps 2>/dev/null && break
        sleep 0.1
    done
    cat /proc/$keypad/maps
    kill $keypad' sh "$settings")
rm -rf "$settings"
keypad_libraries=$(awk '$6 ~ /\.so/ {print $6}' <<<"$keypad_maps" | sort -u)
if ! grep -q libSDL2 <<<"$keypad_libraries"; then
    echo "the installed keypad did not load SDL for its gamepads" >&2
    exit 1
fi
missing=()
for program in talvero-cli talvero-camera talvero-site; do
    for library in $(ldd "/usr/bin/$program" | awk '/=> \// {print $3}'); do
        owner=$(owner_of "$library")
        if [ -z "$owner" ] || ! grep -qx "$owner" <<<"$depends"; then
            missing+=("$program: $library (${owner:-no package})")
        fi
    done
done
for library in $keypad_libraries; do
    owner=$(owner_of "$library")
    if [ -z "$owner" ] || ! grep -qx "$owner" <<<"$depends"; then
        missing+=("talvero: $library (${owner:-no package})")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'loaded but not depended on:\n' >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq talvero >/dev/null
removed=true
left=()
while read -r file; do
    if [ -f "$file" ] || [ -L "$file" ]; then
        left+=("$file")
    fi
done <<<"$files"
if [ ${#left[@]} -gt 0 ] || dpkg-query -W -f='${Status}' talvero 2>/dev/null | grep -q installed; then
    printf 'left after apt-get remove:\n  %s\n' "${left[@]}" >&2
    exit 1
fi
echo "the package installs, runs from /usr/bin and removes cleanly"
