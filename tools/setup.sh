#!/bin/sh
# Sets up Vuzur on Debian 12: installs what is missing, builds, prepares the
# database (the build never overwrites an existing one), then runs Vuzur or
# every test.
#   tools/setup.sh run    build and start Vuzur
#   tools/setup.sh test     build and run every test
#   tools/setup.sh package  build the Debian package (vuzur_<version>_amd64.deb in the build folder)
#   tools/setup.sh deps     only install the packages
#   tools/setup.sh share [BOOKS]
#                           move the embedded books onto this machine's Firebird
#                           server (tools/share.sh; the README's "Sharing the books")
set -eu
mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VUZUR_BUILD_DIR:-$root/build}

packages="g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-ibase
  qt6-translations-l10n qt6-l10n-tools
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev
  libxlsxwriter-dev fonts-arphic-uming fonts-wqy-zenhei
  libzip-dev libfreexl-dev libofx-dev
  python3-openpyxl xvfb xauth poppler-utils
  dpkg-dev lintian appstream desktop-file-utils"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi
[ "$mode" = deps ] && exit 0
if [ "$mode" = share ]; then
  shift
  exec sh "$root/tools/share.sh" "$@"
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

case "$mode" in
  run)
    cd "$build/bin" && exec ./Vuzur
    ;;
  test)
    # Headless: every test runs on Qt's offscreen platform.
    (cd "$build" && ctest --output-on-failure -j "$(nproc)")
    # In CI the tests run once more in an AddressSanitizer/UBSan build.
    if [ "${CI:-}" = true ]; then
      sanitized="$build-sanitize"
      cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUZUR_SANITIZE=ON
      cmake --build "$sanitized"
      cd "$sanitized" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j "$(nproc)"
    fi
    ;;
  package)
    (cd "$build" && cpack -G DEB)
    ;;
  *)
    echo "usage: $0 run|test|package|deps|share" >&2
    exit 2
    ;;
esac
