#!/usr/bin/env bash
# Installs every missing Debian package the build, the programs and the tests need, then
# configures and builds (Release) into ./build. Shared by run.sh and test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev libqt6opengl6-dev qt6-l10n-tools qt6-tools-dev
    libsqlite3-dev libcurl4-openssl-dev libgumbo-dev libcpp-httplib-dev libssl-dev libminizip-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-noto-cjk clang-format python3 epubcheck desktop-file-utils dbus-daemon
    dpkg-dev lintian appstream
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --check-format checks the format first, so a badly formatted tree fails at once.
# --sanitize thread|address builds build-tsan / build-asan with that sanitizer instead.
check_format=0
tree=build
sanitize=()
while [ $# -gt 0 ]; do
    case "$1" in
    --check-format) check_format=1 ;;
    --sanitize)
        shift
        case "${1:-}" in
        thread) tree=build-tsan ;;
        address) tree=build-asan ;;
        *) echo "setup.sh: --sanitize thread|address" >&2; exit 2 ;;
        esac
        sanitize=(-DQUILLMERE_SANITIZE="$1")
        ;;
    *) echo "setup.sh: unknown argument $1" >&2; exit 2 ;;
    esac
    shift
done
[ "$check_format" -eq 0 ] || tools/check-format.sh

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${sanitize[@]}" >/dev/null
cmake --build "$tree" -j"$(nproc)"
