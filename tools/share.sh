#!/bin/sh
# Shares Vuzur's books on the Firebird server of this machine. The books belong to an
# owner login whose password is printed once, for the administrator only; every seat
# (or every Vuzur user) gets a database login of its own in the role VUZUR_SEAT (or
# VUZUR_ADMIN for the administrators' seats), which cannot change the books' structure,
# the change log or the settings row. Run it as root on the server.
#   share.sh [move] [BOOKS]   move embedded books (default build/bin/Data/VEDOD.FDB) onto
#                             the server; the embedded file is left as it was. Close Vuzur.
#   share.sh seat NAME [--admin] [--ini FILE] [--books NAME.FDB]
#                             a login NAME for one seat; its [Database] lines are written
#                             into FILE (made readable by its owner alone) or printed
#   share.sh convert [NAME.FDB]
#                             books shared with one login for every seat: a backup first,
#                             then the owner login, the old login dropped
#   share.sh upgrade [NAME.FDB]
#                             bring the books up to the program's version as their owner
#                             (asks for the owner's password; VUZUR_SHARE_OWNER_PASSWORD)
# The server is the system's, laid out as Debian's package does: the port of
# /etc/firebird/3.0/firebird.conf (3050), data folder /var/lib/firebird/3.0/data,
# SYSDBA password from /etc/firebird/3.0/SYSDBA.password. VUZUR_SHARE_ROOT finds that
# layout under another folder; VUZUR_SHARE_PORT, VUZUR_SHARE_DATA,
# VUZUR_SHARE_SYSDBA_PASSWORD, VUZUR_SHARE_SEAT_HOST (the address the seats use;
# default this machine's first address) and VUZUR_SHARE_OWNER (the owner login;
# default VUZUR_OWNER) name others.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
layout=${VUZUR_SHARE_ROOT:-}
conf=$layout/etc/firebird/3.0/firebird.conf
configured_port=$(sed -n 's/^[[:space:]]*RemoteServicePort[[:space:]]*=[[:space:]]*\([0-9][0-9]*\)[[:space:]]*$/\1/p' \
  "$conf" 2>/dev/null | tail -n 1)
port=${VUZUR_SHARE_PORT:-${configured_port:-3050}}
data=${VUZUR_SHARE_DATA:-$layout/var/lib/firebird/3.0/data}
owner=$(printf '%s' "${VUZUR_SHARE_OWNER:-VUZUR_OWNER}" | tr 'a-z' 'A-Z')
server="127.0.0.1/$port"

fail() {
  echo "share.sh: $*" >&2
  exit 1
}

usage() {
  sed -n '7,17p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

# A login's name goes into SQL: letters, digits and '_' only.
check_name() {
  printf '%s' "$1" | grep -Eq '^[A-Za-z][A-Za-z0-9_]{0,30}$' ||
    fail "\"$1\" is no login name (letters, digits and _, starting with a letter)"
}

# Vuzur's backups on the server go to the folder Backup beside the books, which the
# server writes: it gets the data folder's owner.
backup_folder() {
  backups="$data/Backup"
  if [ ! -d "$backups" ]; then
    mkdir -m 0770 "$backups" && chown --reference="$data/." "$backups" ||
      fail "cannot make the server's backup folder $backups"
  fi
}

new_password() {
  tr -dc 'A-HJ-NP-Za-km-z2-9' </dev/urandom | head -c 20
}

need_tools() {
  command -v gbak >/dev/null && command -v isql-fb >/dev/null ||
    fail "gbak and isql-fb are missing (Debian package firebird3.0-utils)"
}

# SYSDBA's password, into the tools' environment only (never on a command line).
sysdba() {
  if [ -n "${VUZUR_SHARE_SYSDBA_PASSWORD:-}" ]; then
    sysdba_password=$VUZUR_SHARE_SYSDBA_PASSWORD
  else
    secrets=$layout/etc/firebird/3.0/SYSDBA.password
    [ -r "$secrets" ] || fail "cannot read $secrets: run as root (or give VUZUR_SHARE_SYSDBA_PASSWORD)"
    sysdba_password=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$secrets")
    [ -n "$sysdba_password" ] || fail "no ISC_PASSWORD in $secrets"
  fi
}

need_server() {
  if command -v bash >/dev/null && ! bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null; then
    fail "no Firebird server listens on port $port of this machine. Install firebird3.0-server and start
it: systemctl start firebird3.0 (without systemd: su -s /bin/sh firebird -c /usr/sbin/firebird &)"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lock"

# isql on the server as SYSDBA; the script comes on standard input.
as_sysdba() {
  ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" isql-fb -q -b "$@"
}
# The first word of a one-value query's answer.
value() {
  awk 'NF {print $1; exit}'
}
login_exists() {
  printf "SET HEADING OFF;\nSELECT COUNT(*) FROM SEC\$USERS WHERE SEC\$USER_NAME = '%s';\n" "$1" |
    as_sysdba "$2" | value
}
# Who owns the tables (the user the books were made with): that name keeps every
# right on them, so it must never be a login of a seat.
tables_owner() {
  printf 'SET HEADING OFF;\nSELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = %s;\n' \
    "'资金流水账'" | "$@" | value
}
has_roles() {
  printf "SET HEADING OFF;\nSELECT COUNT(*) FROM RDB\$ROLES WHERE RDB\$ROLE_NAME = 'VUZUR_SEAT';\n" | "$@" | value
}
seat_path() {
  seat_host=${VUZUR_SHARE_SEAT_HOST:-$(hostname -I 2>/dev/null | awk '{print $1}')}
  [ -n "$seat_host" ] || seat_host=$(hostname)
  if [ "$port" = 3050 ]; then
    printf '%s:%s' "$seat_host" "$1"
  else
    printf '%s/%s:%s' "$seat_host" "$port" "$1"
  fi
}
# The file the server serves, and the gbak restore that makes it as the owner: an
# embedded restore names its owner, the server would make SYSDBA the owner.
restore_as_owner() {
  FIREBIRD_LOCK="$work/lock" gbak -c -user "$owner" "$1" "$2" >"$work/restore.log" 2>&1 || {
    cat "$work/restore.log" >&2
    rm -f "$2"
    fail "cannot restore the books as $2"
  }
  chown --reference="$data" "$2" 2>/dev/null || true
  chmod 0660 "$2"
}
print_owner() {
  cat <<EOF

The owner login of the books (for the administrator alone; write it down now, it is
shown only this once and is in no seat's Vuzur.ini):

  User=$owner
  Password=$1

Upgrades need it: sh tools/setup.sh share upgrade. Now make a login for every seat:
  sh tools/setup.sh share seat NAME [--admin] [--ini /path/to/Vuzur.ini]
EOF
}

cmd_move() {
  books=${1:-${VUZUR_BUILD_DIR:-$root/build}/bin/Data/VEDOD.FDB}
  [ -f "$books" ] || fail "no books at $books (give the file: share.sh path/to/VEDOD.FDB)"
  need_tools
  sysdba
  need_server
  target="$data/$(basename "$books")"
  address="$server:$target"
  [ -e "$target" ] && fail "$target exists on the server; an existing file there is never replaced"
  # The backup reads the file embedded, with a lock folder of its own: while Vuzur has
  # the file open it is refused rather than copied half-written.
  if ! FIREBIRD_LOCK="$work/lock" gbak -b -user SYSDBA "$books" "$work/books.fbk" >"$work/backup.log" 2>&1; then
    cat "$work/backup.log" >&2
    fail "cannot back up $books: close Vuzur on this machine and try again"
  fi
  backup_folder
  embedded() { FIREBIRD_LOCK="$work/lock" isql-fb -q -user SYSDBA "$books"; }
  made_by=$(tables_owner embedded)
  [ -n "$made_by" ] || fail "$books holds no cash journal"
  [ "$(has_roles embedded)" = 1 ] ||
    fail "$books are of an older version: start Vuzur once on them (it brings them up to date), then run this again"
  [ "$made_by" != "$owner" ] || fail "the books were made by $owner: name another owner (VUZUR_SHARE_OWNER)"

  # The server answers who its users are once it serves the books; without a login of
  # either name the books stay, else they go again.
  restore_as_owner "$work/books.fbk" "$target"
  for login in "$made_by" "$owner"; do
    if [ "$(login_exists "$login" "$address")" != 0 ]; then
      rm -f "$target"
      fail "the server already has a database user $login (other shared books?); its password stays
unchanged. Convert those books first (share.sh convert), or remove the user, or name another owner
(VUZUR_SHARE_OWNER)."
    fi
  done
  password=$(new_password)
  # A restore first makes a new database on the server: the owner may.
  printf "CREATE USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nGRANT CREATE DATABASE TO USER %s;\nCOMMIT;\n" \
    "$owner" "$password" "$owner" | as_sysdba "$address"
  entries=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM "资金流水账";\n' |
    ISC_USER="$owner" ISC_PASSWORD="$password" isql-fb -q -b "$address" | value)
  echo "The books are on the server now: $target ($entries journal entries)."
  echo "$books is left as it was; Vuzur no longer uses it once Vuzur.ini names the server."
  print_owner "$password"
  if grep -qs '^[[:space:]]*RemoteBindAddress[[:space:]]*=[[:space:]]*\(localhost\|127\.0\.0\.1\)' \
    "$conf" && [ -z "${VUZUR_SHARE_PORT:-}" ]; then
    cat <<EOF

The server answers this machine only (RemoteBindAddress in $conf).
For other seats, empty that line, restart the server and open TCP port $port in the firewall.
EOF
  fi
}

# Replaces the [Database] section of an INI file (made 0600 when new), keeping the rest.
write_ini() {
  ini=$1
  shift
  mkdir -p "$(dirname "$ini")"
  (umask 077 && touch "$ini")
  awk '/^[[:space:]]*\[/ {skip = ($0 ~ /^[[:space:]]*\[Database\][[:space:]]*$/)} !skip' "$ini" >"$work/ini"
  {
    cat "$work/ini"
    printf '%s\n' "$@"
  } >"$ini.new"
  chmod 0600 "$ini.new"
  # The seat's user reads it: it keeps its owner.
  chown --reference="$ini" "$ini.new" 2>/dev/null || true
  mv "$ini.new" "$ini"
}

cmd_seat() {
  [ $# -ge 1 ] || usage
  name=$(printf '%s' "$1" | tr 'a-z' 'A-Z')
  shift
  check_name "$name"
  role=VUZUR_SEAT
  ini=""
  file=VEDOD.FDB
  while [ $# -gt 0 ]; do
    case "$1" in
      --admin) role=VUZUR_ADMIN ;;
      --ini) [ $# -ge 2 ] || usage; ini=$2; shift ;;
      --books) [ $# -ge 2 ] || usage; file=$2; shift ;;
      *) usage ;;
    esac
    shift
  done
  need_tools
  sysdba
  need_server
  target="$data/$(basename "$file")"
  address="$server:$target"
  [ -f "$target" ] || fail "no books at $target on the server (share.sh move first)"
  on_server() { as_sysdba "$address"; }
  [ "$(has_roles on_server)" = 1 ] ||
    fail "the books are of an older version: bring them up to date first (share.sh upgrade)"
  case "$name" in
    SYSDBA | "$owner" | "$(tables_owner on_server)") fail "$name owns or runs the books; a seat needs a login of its own" ;;
  esac
  [ "$(login_exists "$name" "$address")" = 0 ] ||
    fail "the server already has a database user $name; its password stays unchanged (choose another name)"
  password=$(new_password)
  printf "CREATE USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nGRANT %s TO %s;\nCOMMIT;\n" \
    "$name" "$password" "$role" "$name" | as_sysdba "$address"
  path=$(seat_path "$target")
  if [ -n "$ini" ]; then
    write_ini "$ini" "[Database]" "Path=$path" "User=$name" "Password=$password" "Role=$role"
    echo "The seat's login $name ($role) is in $ini (readable by its owner alone)."
  else
    cat <<EOF
The seat's login $name ($role). Put these lines in the [Database] section of that seat's
Vuzur.ini (chmod 600):

[Database]
Path=$path
User=$name
Password=$password
Role=$role
EOF
  fi
}

cmd_convert() {
  file=${1:-VEDOD.FDB}
  need_tools
  sysdba
  need_server
  target="$data/$(basename "$file")"
  address="$server:$target"
  [ -f "$target" ] || fail "no books at $target on the server"
  others=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0;\n' |
    as_sysdba "$address" | value)
  [ "$others" = 0 ] || fail "$others connections use the books: close Vuzur on every seat first"
  on_server() { as_sysdba "$address"; }
  made_by=$(tables_owner on_server)
  [ -n "$made_by" ] || fail "$target holds no cash journal"
  [ "$made_by" != "$owner" ] || fail "the books were made by $owner: name another owner (VUZUR_SHARE_OWNER)"
  [ "$(login_exists "$owner" "$address")" = 0 ] ||
    fail "the server already has a database user $owner: name another owner (VUZUR_SHARE_OWNER)"

  # A backup first, kept in the server's backup folder whatever happens next.
  stamp=$(date +%Y%m%d-%H%M%S)
  stem=$(basename "$target" .FDB)
  backup_folder
  backup="$backups/$stem-转换前-$stamp.fbk"
  (umask 077 && ISC_USER=SYSDBA ISC_PASSWORD="$sysdba_password" gbak -b "$address" "$backup") >"$work/backup.log" 2>&1 || {
    cat "$work/backup.log" >&2
    rm -f "$backup"
    fail "cannot back up $target; nothing was changed"
  }
  restore_as_owner "$backup" "$work/books.fdb"
  # The old file stays beside the backup; the new one takes its name in one rename.
  cp -p "$work/books.fdb" "$target.new"
  mv "$target" "$backups/$stem-转换前-$stamp.FDB"
  mv "$target.new" "$target"
  password=$(new_password)
  # A restore first makes a new database on the server: the owner may.
  printf "CREATE USER %s PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\nGRANT CREATE DATABASE TO USER %s;\nCOMMIT;\n" \
    "$owner" "$password" "$owner" | as_sysdba "$address"
  # The login every seat knew owns the tables by its name: it goes.
  if [ "$(login_exists "$made_by" "$address")" != 0 ] && [ "$made_by" != SYSDBA ]; then
    printf 'DROP USER %s;\nCOMMIT;\n' "$made_by" | as_sysdba "$address"
    echo "The login $made_by, which every seat used, is dropped."
  fi
  echo "The books $target now belong to $owner; the backup from before: $backup"
  owned() { ISC_USER="$owner" ISC_PASSWORD="$password" isql-fb -q "$address"; }
  [ "$(has_roles owned)" = 1 ] ||
    echo "They are of an older version: bring them up to date (share.sh upgrade) before making seats."
  print_owner "$password"
}

cmd_upgrade() {
  file=${1:-VEDOD.FDB}
  target="$data/$(basename "$file")"
  tool=${VUZUR_UPGRADE_TOOL:-${VUZUR_BUILD_DIR:-$root/build}/tools/vuzur-upgrade}
  [ -x "$tool" ] || tool=/opt/vuzur/vuzur-upgrade
  [ -x "$tool" ] || fail "vuzur-upgrade is missing (build Vuzur first: sh tools/setup.sh run)"
  if [ -z "${VUZUR_SHARE_OWNER_PASSWORD:-}" ]; then
    printf 'Password of %s: ' "$owner" >&2
    stty -echo 2>/dev/null || true
    read -r VUZUR_SHARE_OWNER_PASSWORD
    stty echo 2>/dev/null || true
    echo >&2
  fi
  VUZUR_UPGRADE_DATABASE="$server:$target" VUZUR_UPGRADE_USER="$owner" \
    VUZUR_UPGRADE_PASSWORD="$VUZUR_SHARE_OWNER_PASSWORD" "$tool"
}

case "${1:-move}" in
  move) [ $# -gt 0 ] && shift; cmd_move "$@" ;;
  seat) shift; cmd_seat "$@" ;;
  convert) shift; cmd_convert "$@" ;;
  upgrade) shift; cmd_upgrade "$@" ;;
  -h | --help) usage ;;
  *) cmd_move "$@" ;;
esac
