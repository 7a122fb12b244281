#!/bin/sh
# Moves embedded books onto the Firebird server of this machine so that several seats
# can share them: a backup of the file, restored through the server into its data
# folder (the server makes the file, so it belongs to the server's user), a database
# user for Vuzur with a password of its own, and the Vuzur.ini lines every seat needs.
# The embedded file itself is left as it was. Close Vuzur first.
#   share.sh [BOOKS]    default: build/bin/Data/VEDOD.FDB
# The server is the system's, laid out as Debian's package does: the port of
# /etc/firebird/3.0/firebird.conf (3050), data folder /var/lib/firebird/3.0/data,
# SYSDBA password from /etc/firebird/3.0/SYSDBA.password. VUZUR_SHARE_ROOT finds that
# layout under another folder; VUZUR_SHARE_PORT, VUZUR_SHARE_DATA,
# VUZUR_SHARE_SYSDBA_PASSWORD and VUZUR_SHARE_SEAT_HOST (the address the seats use;
# default this machine's first address) name another server.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
books=${1:-${VUZUR_BUILD_DIR:-$root/build}/bin/Data/VEDOD.FDB}
layout=${VUZUR_SHARE_ROOT:-}
conf=$layout/etc/firebird/3.0/firebird.conf
configured_port=$(sed -n 's/^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*\([0-9][0-9]*\)[[:space:]]*$/\1/p' \
  "$conf" 2>/dev/null | tail -n 1)
port=${VUZUR_SHARE_PORT:-${configured_port:-3050}}
data=${VUZUR_SHARE_DATA:-$layout/var/lib/firebird/3.0/data}
seat_host=${VUZUR_SHARE_SEAT_HOST:-$(hostname -I 2>/dev/null | awk '{print $1}')}
[ -n "$seat_host" ] || seat_host=$(hostname)

fail() {
  echo "share.sh: $*" >&2
  exit 1
}

[ -f "$books" ] || fail "no books at $books (give the file: share.sh path/to/VEDOD.FDB)"
command -v gbak >/dev/null && command -v isql-fb >/dev/null ||
  fail "gbak and isql-fb are missing (Debian package firebird3.0-utils)"

if [ -n "${VUZUR_SHARE_SYSDBA_PASSWORD:-}" ]; then
  sysdba_password=$VUZUR_SHARE_SYSDBA_PASSWORD
else
  secrets=$layout/etc/firebird/3.0/SYSDBA.password
  [ -r "$secrets" ] || fail "cannot read $secrets: run as root (or give VUZUR_SHARE_SYSDBA_PASSWORD)"
  sysdba_password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$secrets")
  [ -n "$sysdba_password" ] || fail "no ISC_PASSWORD in $secrets"
fi

server="127.0.0.1/$port"
if command -v bash >/dev/null && ! bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
  fail "no Firebird server listens on port $port of this machine. Install firebird3.0-server and start
it: systemctl start firebird3.0 (without systemd: su -s /bin/sh firebird -c /usr/sbin/firebird &)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lock"
target="$data/$(basename "$books")"
address="$server:$target"

# The backup reads the file embedded, with a lock folder of its own: while Vuzur has
# the file open it is refused rather than copied half-written.
if ! FIREBIRD_LOCK="$work/lock" gbak -b -user SYSDBA "$books" "$work/books.fbk" >"$work/backup.log" 2>&1; then
  cat "$work/backup.log" >&2
  fail "cannot back up $books: close Vuzur on this machine and try again"
fi
# Vuzur's backups on the server go to the folder Backup beside the books, which the
# server writes: it gets the data folder's owner.
backups="$data/Backup"
if [ ! -d "$backups" ]; then
  mkdir -m 0770 "$backups" && chown --reference="$data/." "$backups" ||
    fail "cannot make the server's backup folder $backups"
fi
# The tables belong to the user the books were made with; as that user Vuzur keeps
# every right on them, schema changes included.
owner=$(printf 'SET HEADING OFF;\nSELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = %s;\n' \
  "'资金流水账'" | FIREBIRD_LOCK="$work/lock" isql-fb -q -user SYSDBA "$books" | awk 'NF {print $1; exit}')
[ -n "$owner" ] || fail "$books holds no cash journal"

export ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password"
if ! gbak -c "$work/books.fbk" "$address" >"$work/restore.log" 2>&1; then
  cat "$work/restore.log" >&2
  fail "cannot restore onto the server as $target (an existing file there is never replaced)"
fi

sql() {
  isql-fb -q -b "$@"
}
exists=$(printf "SET HEADING OFF;\nSELECT COUNT(*) FROM SEC\$USERS WHERE SEC\$USER_NAME = '%s';\n" "$owner" |
  sql "$address" | awk 'NF {print $1; exit}')
if [ "$exists" != 0 ]; then
  echo 'DROP DATABASE;' | sql "$address"
  fail "the server already has a database user $owner (other shared books?); its password stays
unchanged. Give these seats the Vuzur.ini lines of those books, or remove the user first."
fi
password=$(tr -dc 'A-HJ-NP-Za-km-z2-9' </dev/urandom | head -c 20)
printf "CREATE USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" "$owner" "$password" | sql "$address"

export ISC_USER="$owner" ISC_PASSWORD="$password"
entries=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM "资金流水账";\n' | sql "$address" | awk 'NF {print $1; exit}')
unset ISC_USER ISC_PASSWORD

if [ "$port" = 3050 ]; then
  path="$seat_host:$target"
else
  path="$seat_host/$port:$target"
fi
user=$(printf '%s' "$owner" | tr 'A-Z' 'a-z')
cat <<EOF
The books are on the server now: $target ($entries journal entries).
$books is left as it was; Vuzur no longer uses it once Vuzur.ini names the server.

Put these lines in the [Database] section of Vuzur.ini on every seat:

[Database]
Path=$path
User=$user
Password=$password
EOF
if grep -qs '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*\(localhost\|127\.0\.0\.1\)' \
  "$conf" && [ -z "${VUZUR_SHARE_PORT:-}" ]; then
  cat <<EOF

The server answers this machine only (RemoteBindAddress in $conf).
For other seats, empty that line, restart the server and open TCP port $port in the firewall.
EOF
fi
