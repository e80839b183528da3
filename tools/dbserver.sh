#!/usr/bin/env bash
# Starts, stops and reports a private MariaDB server: its own data folder and
# socket, TCP on 127.0.0.1 only unless asked otherwise, no systemd. The server
# runs with the settings the program's statements need: sql_mode
# NO_ENGINE_SUBSTITUTION (no strict mode) and case-insensitive table names
# (lower_case_table_names=1, fixed when the data folder is created).
#
#   KY_DB_ROOT_PASSWORD=... dbserver.sh start  <datadir> <port> [--lan]
#   dbserver.sh stop   <datadir>
#   KY_DB_ROOT_PASSWORD=... dbserver.sh status <datadir> <port>
#
# The root password comes in the environment (KY_DB_ROOT_PASSWORD), which
# only this user can read, never on a command line, which every user of the
# computer can see (ps); the clients get it the same way (MYSQL_PWD) or on
# their standard input.
#
# --lan: the server also listens on the local network (every address of this
# computer) and root may log in from other computers with the same password.
# It is refused while root still has the password shipped with the program
# (builtin.ini beside it, or KY_SHIPPED_BUILTIN): everyone who has the program
# knows that one. Started without --lan, root may log in from this computer
# only (a root@'%' of an earlier --lan start is removed).
#
# "start" on a server of the same data folder that already runs is a no-op;
# a port held by anyone else is refused.
#
# KY_DB_BUFFER_POOL: the server's data cache (InnoDB buffer pool). Unless set,
# it is a quarter of the computer's memory, at least 256M (a year of scans and
# schedule lines of 1,000 employees, which the attendance engine reads every
# download cycle) and never over 4G (three years of 3,000 employees). The
# tests' throw-away servers set it smaller. The redo log is 128M: the engine's monthly run
# writes back a month of schedule lines in one statement, and a small log
# makes the server stop to flush in the middle of it (an existing data
# folder's log is resized at its next start).
set -euo pipefail

lan=0
args=()
for a in "$@"; do
  if [ "$a" = "--lan" ]; then lan=1; else args+=("$a"); fi
done
set -- "${args[@]+"${args[@]}"}"
cmd=${1:-}; datadir=${2:-}
port=${3:-}; password=${KY_DB_ROOT_PASSWORD:-}
[ -n "$cmd" ] && [ -n "$datadir" ] || { echo "usage: $0 start|stop|status <datadir> [port] [--lan]" >&2; exit 2; }
if [ $# -gt 3 ]; then
  echo "dbserver: the root password goes in KY_DB_ROOT_PASSWORD, never on the command line" >&2; exit 2
fi

PATH="$PATH:/usr/sbin:/usr/bin"
datadir=$(mkdir -p "$datadir" && cd "$datadir" && pwd)
db="$datadir/db"
sock="$datadir/mysqld.sock"
pidfile="$datadir/mysqld.pid"
log="$datadir/mysqld.log"
tmp="$datadir/tmp"
if [ ${#sock} -ge 107 ]; then
  echo "dbserver: socket path too long (${#sock} characters): $sock" >&2; exit 2
fi

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The data cache in MB: a quarter of the computer's memory, between 256 and
# 4096. The server takes the memory of the cache as the data fills it (an
# empty folder's server holds about 100 MB more at 4096 than at 256), so a
# server that runs for years keeps its months of scans and lines in memory
# while the data grows, without a restart.
buffer_pool() {
  local mem most
  mem=$(awk '/^MemTotal:/ { printf "%d", $2 / 1024 }' /proc/meminfo 2>/dev/null || echo 0)
  most=$(( mem / 4 )); [ "$most" -gt 4096 ] && most=4096
  [ "$most" -lt 256 ] && most=256
  echo "${most}M"
}

our_pid() {
  [ -f "$pidfile" ] || return 1
  local pid; pid=$(cat "$pidfile" 2>/dev/null || true)
  [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && echo "$pid"
}

answers() {
  MYSQL_PWD="$password" mariadb-admin --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" \
    -u root --connect-timeout=2 ping >/dev/null 2>&1
}

# password_root <condition> <client command...>: root gets the password for
# 127.0.0.1, and so does every root account (of those matching the extra SQL
# condition) that the data folder holds, such as this computer's name and ::1,
# so that no root login is left without it.
password_root() {
  local cond=$1; shift
  local q=${password//\\/\\\\}; q=${q//\'/\\\'}
  local hosts h
  hosts=$("$@" -N -B -e "select Host from mysql.user where User = 'root' $cond")
  {
    echo "CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$q';"
    echo "GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;"
    while IFS= read -r h; do
      [ -z "$h" ] || echo "ALTER USER 'root'@'${h//\'/\\\'}' IDENTIFIED BY '$q';"
    done <<<"$hosts"
    echo "FLUSH PRIVILEGES;"
  } | "$@"
}

# The address the running server listens on ("127.0.0.1" unless started with --lan).
bound_address() {
  MYSQL_PWD="$password" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root \
    --connect-timeout=2 -N -B -e 'select @@bind_address' 2>/dev/null
}

# root may log in from any computer, with the same password (--lan only).
allow_network_root() {
  local q=${password//\\/\\\\}; q=${q//\'/\\\'}
  MYSQL_PWD="$password" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root <<SQL
CREATE USER IF NOT EXISTS 'root'@'%' IDENTIFIED BY '$q';
ALTER USER 'root'@'%' IDENTIFIED BY '$q';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'%' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
}

# The root password shipped with the program: the same in every installation.
shipped_password() {
  local ini=${KY_SHIPPED_BUILTIN:-$(dirname "$0")/../frame/builtin.ini}
  [ -f "$ini" ] || return 0
  sed -n 's/^[[:space:]]*password[[:space:]]*=[[:space:]]*//p' "$ini" | head -n 1 | tr -d '\r'
}

refuse_lan() {
  echo "dbserver: --lan refused: root still has the password shipped with the program, which everyone" >&2
  echo "dbserver: who has the program knows. Change it first: start without --lan (./run.sh), open" >&2
  echo "dbserver: Setting Database, tick the built-in server, type a new password in \"Password Baru\" and" >&2
  echo "dbserver: \"Ulangi Password\", click \"Ganti Password\", close the program, then start again with --lan." >&2
  exit 1
}

# Whether root logs in over TCP with the given password (a ping would answer
# even when the login is refused).
logs_in_with() {
  MYSQL_PWD="$1" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" \
    -u root --connect-timeout=2 -N -B -e 'select 1' >/dev/null 2>&1
}

# Only this computer may log in as root.
local_root_only() {
  MYSQL_PWD="$password" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root <<SQL
DROP USER IF EXISTS 'root'@'%';
FLUSH PRIVILEGES;
SQL
}

start() {
  [ -n "$port" ] && [ -n "$password" ] || { echo "dbserver: start needs a port and KY_DB_ROOT_PASSWORD" >&2; exit 2; }
  local shipped; shipped=$(shipped_password)
  if [ $lan = 1 ] && [ -n "$shipped" ] && [ "$password" = "$shipped" ]; then refuse_lan; fi
  local bind=127.0.0.1
  [ $lan = 1 ] && bind=0.0.0.0
  if pid=$(our_pid); then
    if answers; then
      local now; now=$(bound_address || true)
      if [ "$now" != "$bind" ]; then
        echo "dbserver: already running (pid $pid) on $now:$port; stop it first to listen on $bind" >&2
        exit 1
      fi
      echo "dbserver: already running (pid $pid) on $bind:$port"; return 0
    fi
    echo "dbserver: the server of $datadir runs (pid $pid) but does not answer on port $port" >&2
    exit 1
  fi
  if port_in_use "$port"; then
    echo "dbserver: port $port on 127.0.0.1 is held by another program; refusing to start" >&2
    exit 1
  fi

  # A temporary folder of the server's own: a server that starts removes
  # every "#sql" file in its temporary folder, so a shared one (/tmp) would
  # lose the work tables of another server running beside it.
  mkdir -p "$tmp"

  local fresh=0
  if [ ! -d "$db/mysql" ]; then
    fresh=1
    mkdir -p "$db"
    mariadb-install-db --no-defaults --datadir="$db" --user="$(id -un)" --tmpdir="$tmp" \
      --auth-root-authentication-method=normal --skip-test-db \
      --lower-case-table-names=1 >"$datadir/install.log" 2>&1 \
      || { cat "$datadir/install.log" >&2; exit 1; }
  fi

  if [ $fresh = 1 ]; then
    # A fresh data folder's root has no password yet: a first start listens
    # on no network at all (not even 127.0.0.1, where any user of this
    # computer could log in as root meanwhile) while root gets it over the
    # socket; only then does the server start again for the network.
    mariadbd --no-defaults --datadir="$db" --tmpdir="$tmp" --socket="$sock" --pid-file="$pidfile" --skip-networking \
      --log-error="$log" --user="$(id -un)" --lower-case-table-names=1 --skip-log-bin >/dev/null 2>&1 &
    local first=$!
    for _ in $(seq 1 120); do
      mariadb-admin --no-defaults --socket="$sock" -u root ping >/dev/null 2>&1 && break
      if ! kill -0 $first 2>/dev/null; then echo "dbserver: server ended at start-up:" >&2; tail -n 20 "$log" >&2; exit 1; fi
      sleep 0.5
    done
    password_root "" mariadb --no-defaults --socket="$sock" -u root || { kill $first; exit 1; }
    kill $first
    for _ in $(seq 1 120); do kill -0 $first 2>/dev/null || break; sleep 0.5; done
    fresh=0
  fi

  pool="${KY_DB_BUFFER_POOL:-$(buffer_pool)}"
  mariadbd --no-defaults --datadir="$db" --tmpdir="$tmp" --socket="$sock" --pid-file="$pidfile" \
    --port="$port" --bind-address="$bind" --log-error="$log" --user="$(id -un)" \
    --sql-mode=NO_ENGINE_SUBSTITUTION --lower-case-table-names=1 \
    --character-set-server=utf8mb3 --collation-server=utf8mb3_general_ci \
    --innodb-buffer-pool-size="$pool" --innodb-log-file-size=128M \
    --skip-log-bin --max-connections=100 >/dev/null 2>&1 &

  for _ in $(seq 1 120); do
    if answers; then break; fi
    # Root of an older data folder may still have the shipped password.
    if [ $lan = 1 ] && [ -n "$shipped" ] && logs_in_with "$shipped"; then
      stop >/dev/null; refuse_lan
    fi
    if ! kill -0 $! 2>/dev/null; then echo "dbserver: server ended at start-up:" >&2; tail -n 20 "$log" >&2; exit 1; fi
    sleep 0.5
  done
  for _ in $(seq 1 60); do answers && break; sleep 0.5; done
  if ! answers; then echo "dbserver: server does not answer on 127.0.0.1:$port" >&2; tail -n 20 "$log" >&2; exit 1; fi
  # Data folders set up before every root account got the password still
  # hold some without one.
  MYSQL_PWD="$password" password_root "and authentication_string = ''" \
    mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root
  if [ $lan = 1 ]; then
    # Some root account may still take the shipped password (an older data
    # folder): the server goes down again before anyone else can use it.
    if [ -n "$shipped" ] && logs_in_with "$shipped"; then stop >/dev/null; refuse_lan; fi
    allow_network_root
    echo "dbserver: running on port $port of every address of this computer (data in $db)"
    echo "dbserver: other computers on the network can now log in as root: if the built-in password" >&2
    echo "dbserver: was never changed, change it now (Setting Database, \"Password Server Bawaan\")." >&2
  else
    local_root_only
    echo "dbserver: running on 127.0.0.1:$port (data in $db)"
  fi
}

stop() {
  local pid
  if ! pid=$(our_pid); then echo "dbserver: not running"; return 0; fi
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || { echo "dbserver: stopped"; return 0; }; sleep 0.5; done
  kill -9 "$pid" 2>/dev/null || true
  echo "dbserver: killed"
}

status() {
  if pid=$(our_pid); then
    if [ -n "$port" ] && answers; then echo "running (pid $pid) on 127.0.0.1:$port"; else echo "running (pid $pid)"; fi
  else
    echo "stopped"; return 3
  fi
}

case "$cmd" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  *) echo "usage: $0 start|stop|status <datadir> [port] [--lan]" >&2; exit 2 ;;
esac
