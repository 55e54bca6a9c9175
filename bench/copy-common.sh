# Sourced by the copy benchmarks (copy-bench.sh, parallel-bench.sh): the tables they copy and
# how they time a copy. Both expect $data (a folder for their files) and $rows.

# The nine Pictera tables; only images holds rows, ten columns with an incompressible 1 KB
# blob. $1: the blob's type.
tables() {
  for t in cameras camgroups contracts invtags licenses rt_lookup shipments signatures; do
    echo "CREATE TABLE $t (capture_seq_nbr BIGINT PRIMARY KEY, note VARCHAR(40));"
  done
  echo "CREATE TABLE images (capture_seq_nbr BIGINT PRIMARY KEY, camera_id INTEGER, captured_at DATETIME,
    width INTEGER, height INTEGER, format VARCHAR(8), file_size INTEGER, checksum CHAR(32),
    exposure_ms DOUBLE, image_data $1);"
}

# The SQLite source: the tables with $rows images. FILE
sqlite_source() {
  { tables BLOB; cat <<SQL
INSERT INTO images WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
  SELECT i, i % 12, datetime('2024-01-01', '+' || i || ' seconds'), 640, 480, 'JPEG', 1024,
  lower(hex(randomblob(16))), 2.5 + i % 40, randomblob(1024) FROM n;
SQL
  } | sqlite3 "$1"
}

# The MariaDB source's images, $rows of them, into a database that has the tables. CLIENT DATABASE
maria_images() {
  "$1" "$2" -e "INSERT INTO images SELECT seq, seq % 12, '2024-01-01' + INTERVAL seq SECOND, 640, 480, 'JPEG', 1024,
    MD5(seq), 2.5 + seq % 40, RANDOM_BYTES(1024) FROM seq_1_to_$rows"
}

# measure LABEL COMMAND...: wall time, rows per second and peak resident memory; the seconds
# are kept in $seconds for the ratios.
measure() {
  local label=$1; shift
  /usr/bin/time -v -o "$data/time.txt" "$@" >"$data/out.txt" 2>&1 || { echo "$label failed:"; tail -5 "$data/out.txt"; }
  local kb
  seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$data/time.txt")
  kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$data/time.txt")
  awk -v l="$label" -v w="$seconds" -v r="$rows" -v k="$kb" 'BEGIN {printf "%-48s %10.2f %12.0f %12.1f\n", l, w, r / w, k / 1024}'
}

# ratio LABEL OURS ANCHOR: how many times the anchor's time ours is (above 1: faster).
ratio() { awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN {printf "  %-46s %.2fx\n", l, b / a}'; }
