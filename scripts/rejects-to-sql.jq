# Turns reject-file lines into INSERT statements, to load mended rows again:
#   jq -r -f scripts/rejects-to-sql.jq rejects.jsonl > reload.sql
# Texts are quoted by the SQL rules (a quote doubled), numbers written as they are, nulls as
# NULL. A blob line holds only the blob's length and SHA-256: such a row stops the script
# with an error naming it, to be loaded from the source instead.
def literal:
  if . == null then "NULL"
  elif type == "string" then "'" + gsub("'"; "''") + "'"
  elif type == "object" then error("blob of \(.length) bytes (sha256 \(.sha256)): load this row from the source")
  else tostring end;

"INSERT INTO \(.table) (\(.values | keys_unsorted | join(", "))) VALUES (\([.values[] | literal] | join(", ")));"
