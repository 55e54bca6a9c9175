#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Used by the README's commands and by CI; safe to run again.
set -euo pipefail

packages=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config git time
  # the house style, checked by the test script
  clang-format
  # user interface (app/ only) and its fonts / headless display
  qt6-base-dev fonts-liberation xvfb xauth x11-apps
  # ODBC and the drivers it talks to
  unixodbc unixodbc-dev libsqliteodbc sqlite3 odbc-mariadb tdsodbc odbc-postgresql
  # FreeTDS's tools (tsql, freebcp) and headers (odbcss.h: bulk copy through its ODBC driver)
  freetds-bin freetds-dev
  # the native engines' client libraries
  libmariadb-dev libsqlite3-dev
  # the servers used by tests and benchmarks: MySQL-family and PostgreSQL
  mariadb-server mariadb-client postgresql postgresql-client
  # the benchmarks' yardsticks: MariaDB -> PostgreSQL, and parallel dump and load of MariaDB
  pgloader mydumper
  # tests: GoogleTest, and OpenSSL as the independent Blowfish for cross-checks
  googletest libgtest-dev libgmock-dev libssl-dev
  # the copy run: formatting, JSON lines, SHA-256 (libssl-dev above); jq for the reject file's
  # reload script
  libfmt-dev nlohmann-json3-dev jq
  # command-line parsing of converter-cli and norvak-host
  libcli11-dev
  # the Debian packages: manual pages from each program's --help, the package tools and their
  # checker, the completion's functions (and its test), a fresh Debian root for the install check
  help2man dpkg-dev lintian bash-completion debootstrap
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
