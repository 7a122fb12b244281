#!/bin/sh
# Sets up Vuzur on Debian 12: installs what is missing, builds, prepares the
# database (the build never overwrites an existing one), then runs Vuzur or
# every test.
#   tools/setup.sh run    build and start Vuzur
#   tools/setup.sh test     build and run every test
#   tools/setup.sh lint     check the formatting (.clang-format) and run clang-tidy
#                           (.clang-tidy) on the product's sources
#   tools/setup.sh package  build only what the package ships, then the Debian package
#                           (vuzur_<version>_amd64.deb in the build folder)
#   tools/setup.sh deps     only install the packages
#   tools/setup.sh share [BOOKS]
#                           move the embedded books onto this machine's Firebird
#                           server, owned by a login no seat uses (tools/share.sh; the
#                           README's "Sharing the books")
#   tools/setup.sh share seat NAME [--admin] [--ini FILE]
#   tools/setup.sh share convert | upgrade
#                           a seat's own login; books shared with one login; an upgrade
#                           as the owner
set -eu
mode=${1:-run}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VUZUR_BUILD_DIR:-$root/build}

packages="g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libqt6sql6-ibase
  qt6-translations-l10n qt6-l10n-tools
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev
  libxlsxwriter-dev libqpdf-dev libicu-dev fonts-arphic-uming fonts-wqy-zenhei fonts-noto-color-emoji fonts-symbola
  libzip-dev libfreexl-dev libofx-dev
  python3-openpyxl xvfb xauth poppler-utils
  dpkg-dev lintian appstream desktop-file-utils clang-format clang-tidy"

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

# Warnings stop the build in CI (or with VUZUR_WERROR=ON) only. The package needs neither
# tests nor benchmarks; every other mode builds them.
werror=${VUZUR_WERROR:-OFF}
[ "${CI:-}" = true ] && werror=ON
extras=ON
[ "$mode" = package ] && extras=OFF
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZUR_WERROR=$werror \
  -DVUZUR_TESTS=$extras -DVUZUR_BENCH=$extras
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
      cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVUZUR_SANITIZE=ON -DVUZUR_WERROR=ON
      cmake --build "$sanitized"
      cd "$sanitized" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --output-on-failure -j "$(nproc)"
    fi
    ;;
  lint)
    # The product's folders; tests and benchmarks are formatted but not linted.
    product="vesk data ui accounts import reconcile journal partners employees users analysis export audit app freshen"
    cd "$root"
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
    run-clang-tidy -p "$build" -j "$(nproc)" -quiet \
      "^$root/($(echo $product | tr ' ' '|'))/[^/]*\.cpp\$"
    ;;
  package)
    (cd "$build" && cpack -G DEB)
    ;;
  *)
    echo "usage: $0 run|test|lint|package|deps|share" >&2
    exit 2
    ;;
esac
