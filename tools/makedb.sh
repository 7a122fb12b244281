#!/bin/sh
# Creates a Vuzur database file from data/schema.sql when it does not exist yet.
# An existing file is never touched.
#   makedb.sh SCHEMA DATABASE [USER [PASSWORD]]
set -eu
schema=$1
database=$2
user=${3:-axlfwbxkzp}
password=${4:-plumtrees}

if [ -e "$database" ]; then
  exit 0
fi
case "$database" in
  /*) ;;
  *) database="$(pwd)/$database" ;;
esac
mkdir -p "$(dirname "$database")"
isql=$(command -v isql-fb || command -v isql || true)
if [ -z "$isql" ]; then
  echo "makedb.sh: isql-fb not found (package firebird3.0-utils)" >&2
  exit 1
fi
tmp="$database.tmp.$$"
script=$(mktemp)
trap 'rm -f "$script" "$tmp"' EXIT
# Each goes into a quoted SQL literal (quotes doubled) through a sed replacement
# (its special characters escaped), so a path like /home/o'neil/a&b stays whole.
literal() {
  printf '%s' "$1" | sed -e "s/'/''/g" -e 's/[\\|&]/\\&/g'
}
sed -e "s|@DATABASE@|$(literal "$tmp")|" -e "s|@USER@|$(literal "$user")|" \
  -e "s|@PASSWORD@|$(literal "$password")|" "$schema" > "$script"
"$isql" -q -b -i "$script"
# Only a complete file takes the real name.
mv "$tmp" "$database"
echo "makedb.sh: created $database"
