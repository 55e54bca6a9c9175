#!/usr/bin/env bash
# The packages as an operator meets them: makes a fresh Debian 12 root with debootstrap,
# installs both packages there with apt from their files (apt brings their dependencies and
# the recommended ODBC drivers), checks that the drivers came under the names README uses, that
# every program answers --version and that `man converter-cli` shows its page, then removes the
# packages with `apt-get purge` and `apt-get autoremove --purge` and checks that the root holds
# exactly the files it held before the install.
# Needs root and the Debian mirror (debootstrap's own default); takes a few minutes.
#   Usage: package-debian-check.sh [CONVERTER_DEB NORVAK_STORE_DEV_DEB]  (default: build them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ $# -eq 2 ]; then
  packages=("$1" "$2")
else
  mapfile -t packages < <(bash scripts/package.sh)
fi
version=$(dpkg-deb -f "${packages[0]}" Version)

work=$(mktemp -d "${TMPDIR:-/tmp}/converter-debian12.XXXXXX")
target=$work/root
cleanup() {
  local mounted busy=0
  for mounted in "$target/dev/pts" "$target/proc"; do
    if mountpoint -q "$mounted"; then umount "$mounted" || busy=1; fi
  done
  if [ "$busy" -eq 0 ]; then rm -rf --one-file-system "$work"; else echo "left $work: a mount is busy" >&2; fi
}
trap cleanup EXIT

step() { printf '%s %s\n' "$(date +%T)" "$*"; }
inroot() {
  chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
# Every file and folder of the root; left out: apt's and dpkg's own records and caches, logs,
# and /run, the running system's state (a tmpfs on a booted machine).
snapshot() {
  inroot find / -xdev \( -path /proc -o -path /run -o -path /tmp -o -path /var/cache -o -path /var/log \
    -o -path /var/lib/apt -o -path /var/lib/dpkg \) -prune -o -print | sort
}

# The root of a Debian 12 server: the required and important packages (apt, systemd, ...) and
# the manual reader, with what they recommend, as the Debian installer leaves a system. Without
# those recommends apt would keep a package that the install brings and one of them recommends
# (dbus, manpages) when the install is removed.
step "debootstrap bookworm"
debootstrap bookworm "$target" >"$work/debootstrap.log" || { tail -20 "$work/debootstrap.log"; exit 1; }
mount -t proc proc "$target/proc"
mount -t devpts devpts "$target/dev/pts"
inroot apt-get update -qq
inroot apt-get install -y -qq man-db >/dev/null
inroot apt-get install -y -qq --fix-policy >/dev/null
snapshot >"$work/before"

step "apt-get install ${packages[*]##*/}"
cp "${packages[@]}" "$target/tmp/"
names=()
for package in "${packages[@]}"; do names+=("/tmp/${package##*/}"); done
inroot apt-get install -y -qq "${names[@]}" >"$work/install.log" || { tail -30 "$work/install.log"; exit 1; }

failures=0
fail() {
  echo "package-debian-check: $*" >&2
  failures=$((failures + 1))
}
for driver in odbc-mariadb tdsodbc odbc-postgresql libsqliteodbc; do
  inroot dpkg-query -W -f='${Status}\n' "$driver" 2>/dev/null | grep -q 'install ok installed' ||
    fail "apt did not install the recommended $driver"
done
# The driver names README's walk-through puts in odbc.ini, as the drivers register them.
registered=$(inroot odbcinst -q -d)
for driver in 'MariaDB Unicode' FreeTDS; do
  grep -qxF "[$driver]" <<<"$registered" || fail "no ODBC driver named '$driver': $registered"
done
for program in converter converter-cli norvak-host scramble-password; do
  shown=$(inroot env QT_QPA_PLATFORM=offscreen "$program" --version 2>/dev/null | head -1 || true)
  [ "$shown" = "$program $version" ] || fail "$program --version shows '$shown', not '$program $version'"
done
inroot man -P cat converter-cli 2>/dev/null | grep -q -- '--verify' || fail "man converter-cli shows no page"

step "apt-get purge, autoremove"
inroot apt-get purge -y -qq converter norvak-store-dev >/dev/null
inroot apt-get autoremove --purge -y -qq >/dev/null
snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/left" || fail "the removal left the root changed:
$(head -40 "$work/left")"

if [ "$failures" -gt 0 ]; then
  echo "package-debian-check: $failures failure(s)" >&2
  exit 1
fi
step "package-debian-check: installed with every dependency, ran, removed without a trace"
