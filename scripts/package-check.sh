#!/usr/bin/env bash
# Builds the Debian packages (scripts/package.sh) and checks them without installing them on
# this machine: the files each holds (dpkg-deb --contents) and its fields, lintian (no errors;
# its warnings are printed), and the installed files at work, unpacked into a throwaway root:
# every program's --version, the manual pages found by name, the completion loaded, and a kiosk
# program built against norvak-store-dev through its pkg-config file.
# scripts/package-debian-check.sh installs them with apt into a fresh Debian 12 root instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mapfile -t packages < <(bash scripts/package.sh)
converter=$(printf '%s\n' "${packages[@]}" | grep '/converter_')
dev=$(printf '%s\n' "${packages[@]}" | grep '/norvak-store-dev_')
version=$(dpkg-deb -f "$converter" Version)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
programs=(converter converter-cli norvak-host scramble-password)

failures=0
fail() {
  echo "package-check: $*" >&2
  failures=$((failures + 1))
}

# The files each package must hold, and those it must not.
expect_contents() {
  local package=$1 listing
  shift
  listing=$(dpkg-deb --contents "$package" | awk '{print $6}' | sed 's|^\./||')
  for path in "$@"; do
    case $path in
      !*) if grep -qx "${path#!}" <<<"$listing"; then fail "$(basename "$package") holds ${path#!}"; fi ;;
      *) grep -qx "$path" <<<"$listing" || fail "$(basename "$package") lacks $path" ;;
    esac
  done
}
converter_files=(usr/share/applications/converter.desktop usr/share/icons/hicolor/scalable/apps/converter.svg
  usr/share/bash-completion/completions/converter-cli usr/share/bash-completion/completions/norvak-host
  usr/share/doc/converter/copyright usr/share/doc/converter/changelog.gz)
for program in "${programs[@]}"; do
  converter_files+=("usr/bin/$program" "usr/share/man/man1/$program.1.gz")
done
expect_contents "$converter" "${converter_files[@]}"
expect_contents "$dev" "usr/lib/$multiarch/norvak/libnorvak_store.a" "usr/lib/$multiarch/norvak/libdbaccess.a" \
  "usr/lib/$multiarch/pkgconfig/norvak-store.pc" usr/include/norvak/store/NorvakDB.h \
  usr/share/doc/norvak-store-dev/copyright '!usr/include/norvak/support/PasswordTable.h'

# Depends from the programs' shared libraries; the ODBC drivers recommended.
depends=$(dpkg-deb -f "$converter" Depends)
recommends=$(dpkg-deb -f "$converter" Recommends)
for library in libodbc2 libmariadb3 libsqlite3-0 libqt6widgets6 qt6-qpa-plugins; do
  grep -qw "$library" <<<"$depends" || fail "converter does not depend on $library: $depends"
done
for driver in odbc-mariadb tdsodbc odbc-postgresql libsqliteodbc; do
  grep -qw "$driver" <<<"$recommends" || fail "converter does not recommend $driver: $recommends"
done

echo "lintian:"
lintian --fail-on error "$converter" "$dev" || fail "lintian reports errors"

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/converter-package.XXXXXX")
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$converter" "$unpacked"
dpkg-deb -x "$dev" "$unpacked"
for program in "${programs[@]}"; do
  shown=$(QT_QPA_PLATFORM=offscreen "$unpacked/usr/bin/$program" --version | head -1)
  [ "$shown" = "$program $version" ] || fail "$program --version shows '$shown', not '$program $version'"
  MANPATH=$unpacked/usr/share/man man -P cat "$program" 2>/dev/null | grep -q "$program $version" ||
    fail "man $program does not show the page of $program $version"
done
bash -c 'source /usr/share/bash-completion/bash_completion
         source "$1/usr/share/bash-completion/completions/norvak-host"
         complete -p converter-cli norvak-host converter' _ "$unpacked" >/dev/null ||
  fail "the completion script does not load"

# A kiosk program from the development package alone, as its README entry shows.
cat >"$unpacked/kiosk.cpp" <<'CPP'
#include "store/NorvakDB.h"
#include "support/Version.h"
#include <iostream>
int main() {
    TNorvakDB store;
    std::cout << support::Version() << "\n";
}
CPP
export PKG_CONFIG_PATH=$unpacked/usr/lib/$multiarch/pkgconfig
# shellcheck disable=SC2046  # pkg-config's flags are words
if g++ -std=c++20 "$unpacked/kiosk.cpp" -o "$unpacked/kiosk" $(pkg-config --cflags --libs norvak-store); then
  [ "$("$unpacked/kiosk")" = "$version" ] || fail "the kiosk program built on norvak-store-dev does not run"
else
  fail "a kiosk program does not build against norvak-store-dev"
fi

if [ "$failures" -gt 0 ]; then
  echo "package-check: $failures failure(s)" >&2
  exit 1
fi
echo "package-check: $(basename "$converter") and $(basename "$dev") pass"
