#!/usr/bin/env bash
# Copy speed and peak memory of converter-cli against the alternatives a user has, timed in
# the same run: a Pictera source whose images table holds ROWS rows of ten columns with an
# incompressible 1 KB blob, copied SQLite -> SQLite, MariaDB -> SQLite and MariaDB -> MariaDB
# through the native engines and through the ODBC engine (CONVERTER_ENGINE=odbc), next to
# SQLite's in-engine copy (ATTACH + INSERT ... SELECT) and mariadb-dump | mariadb, with the
# ratios of speeds. Then two memory cases: a keyless table of ROWS rows (rt_lookup) read from
# MariaDB, and 1,000 images of 1 KB with one 4 MB image copied into MariaDB. Then MariaDB ->
# PostgreSQL through psqlODBC beside pgloader, and last MariaDB -> SQL Server (the test server of
# ../shared/tds-server, where it is) beside the mariadb client's export loaded by freebcp and
# beside one row a statement, and the rows read back out of SQL Server.
#   copy-bench.sh [ROWS]          (default 1000000)
# Builds a Release converter-cli in build/bench; uses the private MariaDB server (started when
# none runs, and then stopped at the end) and leaves its data in build/bench/data until the next run.
set -euo pipefail
rows=${1:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}
data=$build/data
cli=$build/app/converter-cli
source "$root/bench/private-server.sh"
source "$root/bench/copy-common.sh"
use_private_server
trap stop_private_server EXIT
socket=$("$root/scripts/mariadb-server.sh" socket)
maria() { mariadb --socket="$socket" -uconvtest -pconvtest "$@"; }

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target converter-cli >/dev/null
rm -rf "$data" && mkdir -p "$data"

# The data sources: the build's own ODBC configuration plus one DSN per benchmark database.
cp "$build/odbc/odbc.ini" "$data/odbc.ini"
for db in bench_src bench_dst bench_dst_odbc bench_big bench_big_dst bench_keyless; do
  printf '\n[%s]\nDriver=MariaDB\nSOCKET=%s\nDATABASE=%s\nUSER=convtest\nPASSWORD=convtest\n' "$db" "$socket" "$db" >> "$data/odbc.ini"
done
export ODBCSYSINI=$build/odbc ODBCINI=$data/odbc.ini

echo "Building the sources: $rows rows in images..."
sqlite_source "$data/src.db"
for db in bench_src bench_dst bench_dst_odbc bench_dump bench_big bench_big_dst bench_keyless; do
  maria -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db"
  tables LONGBLOB | maria "$db"
done
maria_images maria bench_src
for dst in dst-native dst-odbc dst-maria-native dst-maria-odbc dst-engine dst-keyless-native dst-keyless-odbc; do
  tables BLOB | sqlite3 "$data/$dst.db"
done

printf '\n%-48s %10s %12s %12s\n' "copy of $rows rows" "seconds" "rows/s" "peak MB"
copy=("$cli" --type pictera --source)
odbc=(env CONVERTER_ENGINE=odbc "$cli" --type pictera --source)

measure "sqlite3 ATTACH + INSERT ... SELECT" sqlite3 "$data/dst-engine.db" \
  "ATTACH '$data/src.db' AS s; INSERT INTO images SELECT * FROM s.images;"
sqlite_anchor=$seconds
measure "converter-cli SQLite -> SQLite, native" "${copy[@]}" "$data/src.db" --dest "$data/dst-native.db"
sqlite_native=$seconds
measure "converter-cli SQLite -> SQLite, ODBC" "${odbc[@]}" "$data/src.db" --dest "$data/dst-odbc.db"
sqlite_odbc=$seconds
measure "converter-cli MariaDB -> SQLite, native" "${copy[@]}" bench_src --dest "$data/dst-maria-native.db"
measure "converter-cli MariaDB -> SQLite, ODBC" "${odbc[@]}" bench_src --dest "$data/dst-maria-odbc.db"
measure "mariadb-dump | mariadb" bash -c "mariadb-dump --socket='$socket' -uconvtest -pconvtest bench_src images \
  | mariadb --socket='$socket' -uconvtest -pconvtest bench_dump"
maria_anchor=$seconds
measure "converter-cli MariaDB -> MariaDB, native" "${copy[@]}" bench_src --dest bench_dst
maria_native=$seconds
measure "converter-cli MariaDB -> MariaDB, ODBC" "${odbc[@]}" bench_src --dest bench_dst_odbc
maria_odbc=$seconds

echo
echo "speed against the anchor (same run):"
ratio "SQLite -> SQLite native / sqlite3" "$sqlite_native" "$sqlite_anchor"
ratio "SQLite -> SQLite ODBC / sqlite3" "$sqlite_odbc" "$sqlite_anchor"
ratio "MariaDB -> MariaDB native / mariadb-dump" "$maria_native" "$maria_anchor"
ratio "MariaDB -> MariaDB ODBC / mariadb-dump" "$maria_odbc" "$maria_anchor"

echo
echo "Memory: a keyless table of $rows rows (rt_lookup), and one 4 MB image among 1,000"
maria bench_keyless -e "DROP TABLE rt_lookup; CREATE TABLE rt_lookup (code BIGINT, note VARCHAR(40), data BLOB);
  INSERT INTO rt_lookup SELECT seq, MD5(seq), RANDOM_BYTES(200) FROM seq_1_to_$rows"
for dst in dst-keyless-native dst-keyless-odbc; do
  sqlite3 "$data/$dst.db" "DROP TABLE rt_lookup; CREATE TABLE rt_lookup (code BIGINT, note VARCHAR(40), data BLOB);"
done
measure "keyless MariaDB table -> SQLite, native" "${copy[@]}" bench_keyless --dest "$data/dst-keyless-native.db"
measure "keyless MariaDB table -> SQLite, ODBC" "${odbc[@]}" bench_keyless --dest "$data/dst-keyless-odbc.db"
maria bench_big -e "INSERT INTO images SELECT seq, 1, '2024-01-01', 640, 480, 'JPEG', 1024, MD5(seq), 2.5,
  RANDOM_BYTES(1024) FROM seq_1_to_1000;
  SET SESSION group_concat_max_len = 8388608;
  UPDATE images SET image_data = (SELECT GROUP_CONCAT(RANDOM_BYTES(1024) SEPARATOR '') FROM seq_1_to_4096)
  WHERE capture_seq_nbr = 500"
measure "1,000 images, one of 4 MB: MariaDB -> MariaDB" "${copy[@]}" bench_big --dest bench_big_dst

echo
for check in dst-native dst-odbc dst-maria-native dst-maria-odbc; do
  echo "$check: $(sqlite3 "$data/$check.db" 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images') (rows, blob bytes)"
done
for check in bench_dst bench_dst_odbc; do
  echo "$check: $(maria -N $check -e 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images')"
done
echo "keyless: $(sqlite3 "$data/dst-keyless-native.db" 'SELECT COUNT(*) FROM rt_lookup'), $(sqlite3 "$data/dst-keyless-odbc.db" 'SELECT COUNT(*) FROM rt_lookup') rows"
echo "bench_big_dst: $(maria -N bench_big_dst -e 'SELECT COUNT(*), MAX(LENGTH(image_data)) FROM images') (rows, largest image)"

# --- MariaDB -> PostgreSQL: converter-cli through psqlODBC beside pgloader, each into a
# database of its own on the private PostgreSQL server (started when none runs, then stopped).
# The tables are the MariaDB ones in PostgreSQL's types; pgloader creates its own and gets
# heap enough for the table (its default runs out).
use_private_server postgresql
pg_socket=$("$root/scripts/postgresql-server.sh" socket)
pg() { PGOPTIONS=--client-min-messages=warning psql -h "$pg_socket" -U convtest -v ON_ERROR_STOP=1 -qAt "$@"; }
for db in bench_pg bench_pgloader; do
  pg -d convtest -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" -c "CREATE DATABASE $db"
done
tables BYTEA | sed 's/ DATETIME,/ TIMESTAMP,/; s/ DOUBLE,/ DOUBLE PRECISION,/' | pg -d bench_pg
printf '\n[bench_pg]\nDriver=PostgreSQL\nServername=%s\nDatabase=bench_pg\nUsername=convtest\nPassword=convtest\n' \
  "$pg_socket" >> "$data/odbc.ini"
echo
measure "converter-cli MariaDB -> PostgreSQL" "${copy[@]}" bench_src --dest bench_pg
pg_ours=$seconds
measure "pgloader MariaDB -> PostgreSQL" pgloader --dynamic-space-size 4096 --root-dir "$data/pgloader" \
  "mysql://convtest:convtest@unix:$socket:3306/bench_src" "postgresql://convtest@unix:$pg_socket:5432/bench_pgloader"
pg_anchor=$seconds
ratio "MariaDB -> PostgreSQL / pgloader" "$pg_ours" "$pg_anchor"
echo "bench_pg: $(pg -d bench_pg -c 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images' | tr '|' ' ') (rows, blob bytes)"
echo "bench_pgloader: $(pg -d bench_pgloader -c 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM bench_src.images' | tr '|' ' ') (rows, blob bytes)"

# --- MariaDB -> SQL Server, on the SQL-Server-compatible test server of ../shared/tds-server
# (started in a folder of the run's own, then stopped): converter-cli (bulk loads through
# FreeTDS) beside the mariadb client's export loaded by freebcp (timed together), and beside the
# converter writing one row a statement (RowsPerStatement=1), on 20,000 of the rows.
tds_script=$root/../shared/tds-server/tds-server.sh
if [ ! -f "$tds_script" ]; then
  echo
  echo "no $tds_script beside the repository: MariaDB -> SQL Server is not measured"
  exit 0
fi
tds_dir=$(mktemp -d "${TMPDIR:-/tmp}/converter-bench-sqlserver.XXXXXX")
chmod 755 "$tds_dir"
tds_port=$((20000 + RANDOM % 40000))
stop_tds() { bash "$tds_script" stop "$tds_dir/server" >/dev/null || true; rm -rf "$tds_dir"; }
trap 'stop_private_server; stop_tds' EXIT
bash "$tds_script" start "$tds_dir/server" "$tds_port" >/dev/null
mssql() { isql -b -q mssql_bench_master tds_test Tds-Test-1 >/dev/null; }
# mssql_source NAME DATABASE [SETTING]: a FreeTDS data source of the test server.
mssql_source() {
  printf '\n[%s]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=%s\nDatabase=%s\nTDS_Version=7.4\nClientCharset=UTF-8\n%s\n' \
    "$1" "$tds_port" "$2" "${3:-}" >> "$data/odbc.ini"
}
mssql_source mssql_bench_master master
mssql_source bench_mssql bench_mssql
mssql_source bench_mssql_bcp bench_mssql_bcp
mssql_source bench_mssql_single bench_mssql_single RowsPerStatement=1
for db in bench_mssql bench_mssql_bcp bench_mssql_single; do
  echo "CREATE DATABASE $db" | mssql
  { echo "USE $db"; tables 'VARBINARY(MAX)' | tr -d '\n' | sed 's/;/;\n/g' | sed 's/ DATETIME,/ DATETIME2(0),/; s/ DOUBLE,/ FLOAT,/'; } | mssql
done
maria -e "DROP DATABASE IF EXISTS bench_src_small; CREATE DATABASE bench_src_small"
tables LONGBLOB | maria bench_src_small
maria bench_src_small -e "INSERT INTO images SELECT * FROM bench_src.images WHERE capture_seq_nbr <= 20000"
printf '\n[bench_src_small]\nDriver=MariaDB\nSOCKET=%s\nDATABASE=bench_src_small\nUSER=convtest\nPASSWORD=convtest\n' \
  "$socket" >> "$data/odbc.ini"

echo
export CONVERTER_DEST_PASSWORD=Tds-Test-1 CONVERTER_SOURCE_PASSWORD=Tds-Test-1
measure "converter-cli MariaDB -> SQL Server" "${copy[@]}" bench_src --dest bench_mssql --dest-user tds_test
mssql_ours=$seconds
measure "mariadb export + freebcp MariaDB -> SQL Server" bash -c "
  mariadb --socket='$socket' -uconvtest -pconvtest -B -N bench_src -e \"SELECT capture_seq_nbr, camera_id,
    captured_at, width, height, format, file_size, checksum, exposure_ms, HEX(image_data) FROM images\" \
    > '$data/images.tsv' &&
  freebcp images in '$data/images.tsv' -c -t '\t' -r '\n' -b 50000 -S 127.0.0.1:$tds_port -U tds_test \
    -P Tds-Test-1 -D bench_mssql_bcp >/dev/null"
mssql_anchor=$seconds
# Reads from SQL Server stream: its rows back into SQLite, in flat memory.
tables BLOB | sqlite3 "$data/dst-from-mssql.db"
measure "converter-cli SQL Server -> SQLite" "${copy[@]}" bench_mssql --source-user tds_test \
  --dest "$data/dst-from-mssql.db"
rows_all=$rows
rows=20000
measure "converter-cli one row a statement (20,000 rows)" "${copy[@]}" bench_src_small --dest bench_mssql_single \
  --dest-user tds_test
mssql_single=$seconds
rows=$rows_all
ratio "MariaDB -> SQL Server / export + freebcp" "$mssql_ours" "$mssql_anchor"
awk -v a="$mssql_ours" -v b="$mssql_single" -v n="$rows" \
  'BEGIN {printf "  %-46s %.2fx\n", "rows/s against one row a statement", (n / a) / (20000 / b)}'
count() { echo "USE $1
SELECT COUNT(*), SUM(CAST(DATALENGTH(image_data) AS BIGINT)) FROM images" | isql -b -q -d' ' -c mssql_bench_master \
  tds_test Tds-Test-1 | grep -E '^[0-9]'; }
for db in bench_mssql bench_mssql_bcp bench_mssql_single; do echo "$db: $(count $db) (rows, blob bytes)"; done
echo "dst-from-mssql: $(sqlite3 "$data/dst-from-mssql.db" 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images') (rows, blob bytes)"
