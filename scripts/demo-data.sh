#!/usr/bin/env bash
# Creates the demo data sources as SQLite database files (their paths serve as data source
# names):
#   pictera.db       a Pictera source: all nine tables; the five batch tables keyed by
#                    capture_seq_nbr with a few thousand rows, images with real image blobs
#   pictera-dest.db  an empty Pictera destination with the nine tables
#   norvak.db        a Norvak source: the Norvak schema with demo rows
#   norvak-dest.db   an empty Norvak destination (the run's schema step creates its tables)
# Usage: demo-data.sh BUILD_DIR [OUT_DIR]   (BUILD_DIR holds app/converter-cli and odbc/)
set -euo pipefail
build=$(cd "${1:?usage: demo-data.sh BUILD_DIR [OUT_DIR]}" && pwd)
out=${2:-$build/demo}
mkdir -p "$out"
rm -f "$out"/pictera.db "$out"/pictera-dest.db "$out"/norvak.db "$out"/norvak-dest.db

pictera_tables() {
  cat <<'SQL'
CREATE TABLE camgroups (group_id INTEGER PRIMARY KEY, group_name VARCHAR(40) NOT NULL, description VARCHAR(200));
CREATE TABLE cameras (camera_id INTEGER PRIMARY KEY, camera_name VARCHAR(40) NOT NULL, group_id INTEGER,
  location VARCHAR(60), ip_address VARCHAR(45), installed DATETIME, active SMALLINT);
CREATE TABLE contracts (contract_id INTEGER PRIMARY KEY, customer VARCHAR(80) NOT NULL, start_date DATE,
  end_date DATE, monthly_fee DECIMAL(12,2), notes TEXT);
CREATE TABLE rt_lookup (code VARCHAR(10) PRIMARY KEY, description VARCHAR(80), sort_order INTEGER);
CREATE TABLE invtags (capture_seq_nbr INTEGER PRIMARY KEY, camera_id INTEGER, tag_code VARCHAR(20),
  item_count INTEGER, tagged_at DATETIME);
CREATE TABLE licenses (capture_seq_nbr INTEGER PRIMARY KEY, camera_id INTEGER, plate VARCHAR(12),
  region CHAR(2), confidence DOUBLE, read_at DATETIME);
CREATE TABLE shipments (capture_seq_nbr INTEGER PRIMARY KEY, camera_id INTEGER, tracking_nbr VARCHAR(30),
  carrier VARCHAR(20), weight_kg DECIMAL(10,3), shipped_at DATETIME);
CREATE TABLE signatures (capture_seq_nbr INTEGER PRIMARY KEY, camera_id INTEGER, signer VARCHAR(60),
  signed_at DATETIME, sig_data BLOB);
CREATE TABLE images (capture_seq_nbr INTEGER PRIMARY KEY, camera_id INTEGER, captured_at DATETIME,
  width INTEGER, height INTEGER, format VARCHAR(8), file_size INTEGER, checksum CHAR(32),
  exposure_ms DOUBLE, image_data BLOB);
SQL
}

# A batch table's keys: $1 rows from 1000 up, with a gap of 2000 keys after the first third.
keys() {
  echo "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < $1 - 1),
        k(i, key) AS (SELECT i, 1000 + i + CASE WHEN i >= $1 / 3 THEN 2000 ELSE 0 END FROM n)"
}

{
  pictera_tables
  cat <<SQL
BEGIN;
INSERT INTO camgroups VALUES (1, 'Gate', 'Vehicle gates'), (2, 'Dock', 'Loading docks'), (3, 'Office', 'Front office');
INSERT INTO cameras $(keys 12) SELECT i + 1, 'CAM-' || (i + 1), i % 3 + 1, 'Post ' || (i + 1),
  '10.0.0.' || (20 + i), datetime('2021-01-01', '+' || (i * 17) || ' days'), i % 5 <> 4 FROM k;
INSERT INTO contracts $(keys 25) SELECT i + 1, 'Customer ' || char(65 + i), date('2022-01-01', '+' || i || ' months'),
  date('2025-01-01', '+' || i || ' months'), 150 + i * 12.5, 'Contract notes for customer ' || char(65 + i) FROM k;
INSERT INTO rt_lookup VALUES ('RT', 'Real time', 1), ('BT', 'Batch', 2), ('MN', 'Manual', 3), ('AR', 'Archive', 4);
INSERT INTO invtags $(keys 2400) SELECT key, i % 12 + 1, 'TAG-' || printf('%06d', i), abs(random()) % 50,
  datetime('2024-01-01', '+' || (i * 37) || ' seconds') FROM k;
INSERT INTO licenses $(keys 3000) SELECT key, i % 12 + 1,
  char(65 + i % 26, 65 + i / 26 % 26) || printf('%04d', i), 'N' || char(65 + i % 8), (abs(random()) % 1000) / 1000.0,
  datetime('2024-01-01', '+' || (i * 29) || ' seconds') FROM k;
INSERT INTO shipments $(keys 1800) SELECT key, i % 12 + 1, '1Z' || printf('%010d', i * 7919), 'Carrier ' || (i % 4 + 1),
  (abs(random()) % 100000) / 1000.0, datetime('2024-01-01', '+' || (i * 53) || ' seconds') FROM k;
INSERT INTO signatures $(keys 1500) SELECT key, i % 12 + 1, 'Signer ' || i,
  datetime('2024-01-01', '+' || (i * 61) || ' seconds'), randomblob(200 + i % 300) FROM k;
-- Each image is a real 32 x 32 greyscale picture (binary PGM): a header and its pixels.
INSERT INTO images $(keys 4000) SELECT key, i % 12 + 1, datetime('2024-01-01', '+' || (i * 13) || ' seconds'),
  32, 32, 'PGM', 1037, lower(hex(randomblob(16))), 2.5 + i % 40,
  CAST(CAST('P5' || char(10) || '32 32' || char(10) || '255' || char(10) AS BLOB) || randomblob(1024) AS BLOB) FROM k;
COMMIT;
SQL
} | sqlite3 "$out/pictera.db"
# The destination's images keep their pictures in a LONGBLOB, as a MariaDB database would: tables
# declared apart are copied row by row, not in one statement inside SQLite, and the window shows
# the rows as they go.
pictera_tables | sed 's/image_data BLOB/image_data LONGBLOB/' | sqlite3 "$out/pictera-dest.db"

# The Norvak source gets its schema (tables and seed rows) from the store's own schema check,
# through norvak-host, whose test rows are deleted again; then a few demo rows.
touch "$out/norvak.db" "$out/norvak-dest.db"
for step in --check-tables --delete-test; do
  ODBCSYSINI=$build/odbc ODBCINI=$build/odbc/odbc.ini \
    "$build/store/host/norvak-host" "$out/norvak.db" "$step" --device 999 --retry-pause 10 >/dev/null
done
sqlite3 "$out/norvak.db" <<SQL
BEGIN;
INSERT INTO devices (dev_id, online, description, dev_type, ip_address, retries, round_to, comm_port, baud_rate)
  $(keys 4) SELECT i + 1, 1, 'Kiosk ' || (i + 1), 'DISPENSER', '10.1.0.' || (10 + i), 3, 1, 1, 9600 FROM k;
INSERT INTO cards (bank_id_nbr, card_nbr, dev_id, card_amt, avail_amt, card_status, issued_date, last_activity_date, receipt_nbr)
  $(keys 500) SELECT 4711, 600000 + i, i % 4 + 1, 100 + i % 50, 50 + i % 40, 'A',
  datetime('2024-01-01', '+' || i || ' hours'), datetime('2024-02-01', '+' || i || ' hours'), printf('R%07d', i) FROM k;
INSERT INTO transactions (date_time, dev_id, tran_status, error_code, tran_code, card_nbr, receipt_nbr, amt_req, amt_auth,
  cassette_1_disp, cassette_2_disp, bank_id_nbr, coin_disp)
  $(keys 2000) SELECT datetime('2024-01-01', '+' || (i * 300) || ' seconds'), i % 4 + 1, 0, 0, 'WDL', 600000 + i % 500,
  printf('R%07d', i), 20 + i % 10 * 10, 20 + i % 10 * 10, i % 3, i % 2, 4711, (i % 100) / 100.0 FROM k;
INSERT INTO bill_counts (host_start_count, host_cycle_count, dev_start_count, dev_cycle_count, dev_divert_count,
  added_count, old_added, dev_id, cassette_nbr, cassette_id, status)
  $(keys 16) SELECT 2000, i * 7, 2000, i * 7, i % 3, 0, 0, i / 4 + 1, i % 4 + 1, 100 + i, 0 FROM k;
INSERT INTO bill_hist (cut_dt, old_start, old_term_cyc, old_host_cyc, added, replaced, new_start, cassette_id, dev_id)
  $(keys 40) SELECT datetime('2023-06-01', '+' || (i * 7) || ' days'), 2000, 1500 - i, 1500 - i, 0, 1, 2000, 100 + i % 16, i % 4 + 1 FROM k;
INSERT INTO denoms (denomination, dev_id, cassette_nbr, cassette_id)
  $(keys 16) SELECT CASE i % 4 WHEN 0 THEN 20 WHEN 1 THEN 10 WHEN 2 THEN 5 ELSE 1 END, i / 4 + 1, i % 4 + 1, 100 + i FROM k;
INSERT INTO dev_statuses (dev_id, date_time, status, raw_status)
  $(keys 300) SELECT i % 4 + 1, datetime('2024-01-01', '+' || (i * 900) || ' seconds'), 'OK', 'status ' || i FROM k;
COMMIT;
SQL

echo "Demo data sources in $out:"
for f in pictera pictera-dest norvak norvak-dest; do echo "  $out/$f.db"; done
