#!/usr/bin/env bash
# The bash completion of converter-cli, norvak-host and converter: options from each program's
# --help, the --type values, data source names from the ODBC configuration in force (a system
# and a user odbc.ini of the test's own, named by ODBCSYSINI and ODBCINI), files for SQLite paths.
#   Usage: completion_test.sh COMPLETION_SCRIPT PROGRAM_FOLDER...
set -uo pipefail
completion=$1
shift
for folder; do PATH=$folder:$PATH; done
# shellcheck disable=SC1091  # bash-completion's own functions: _init_completion, _filedir, _parse_help
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

work=$(mktemp -d "${TMPDIR:-/tmp}/completion-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/odbc" "$work/files"
: >"$work/odbc/odbcinst.ini"
printf '[sys_dsn]\nDriver=SQLite3\n' >"$work/odbc/odbc.ini"
printf '[shop_mysql]\nDriver=MariaDB\n\n[shop_mssql]\nDriver=FreeTDS\n' >"$work/odbc/user.ini"
export ODBCSYSINI=$work/odbc ODBCINI=$work/odbc/user.ini
touch "$work/files/shop.db"
cd "$work" || exit 1

# The completions offered for the command line typed so far (the cursor at its end), sorted,
# on one line.
Completions() {
  local line=$1 function
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

# typed line | completions offered
cases=(
  'converter-cli --ty|--type'
  'converter-cli --ver|--verbose --verify --version'
  'converter-cli --type |norvak pictera'
  'converter-cli --type=p|pictera'
  'converter-cli --source |files odbc shop_mssql shop_mysql sys_dsn'
  'converter-cli --source shop_m|shop_mssql shop_mysql'
  'converter-cli --dest=shop_ms|shop_mssql'
  'converter-cli --dest files/|files/shop.db'
  'converter-cli --timeout |'
  'converter-cli --jo|--jobs'
  'converter-cli --jobs |'
  'converter-cli --state files/|files/shop.db'
  'norvak-host --check|--check-tables'
  'norvak-host --del|--delete-test'
  'norvak-host s|shop_mssql shop_mysql sys_dsn'
  'norvak-host --device |'
  'norvak-host --trace |files odbc'
  'converter --so|--source'
  'converter --dest sys|sys_dsn'
)
passed=0
failed=0
for case in "${cases[@]}"; do
  typed=${case%%|*}
  expected=${case#*|}
  offered=$(Completions "$typed")
  if [ "$offered" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAILED: "%s<TAB>" offers "%s", not "%s"\n' "$typed" "$offered" "$expected"
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
