#!/usr/bin/env bash
# The bundled server and the local network:
# - --lan is refused while root would have the password shipped with the
#   program, and the refusal says how to change it; nothing listens then;
# - started with --lan (another password), it accepts a root login on this
#   computer's network address, and the password is on no process's command
#   line while it starts; on a fresh data folder, root never logs in over TCP
#   without the password meanwhile;
# - started again without --lan, that address is refused and no root account
#   for other computers is left.
# Skipped (exit 77) where the computer has no address but loopback.
#
#   lan_dbserver.sh <source-dir>
set -euo pipefail
top=$1
PATH="$PATH:/usr/sbin:/sbin"
fail() { echo "lan_dbserver: $*" >&2; exit 1; }

addr=$(ip -4 -o addr show scope global 2>/dev/null | awk '{print $4}' | cut -d/ -f1 | head -n 1 || true)
[ -n "$addr" ] || addr=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -E '^[0-9.]+$' | grep -v '^127\.' | head -n 1 || true)
[ -n "$addr" ] || { echo "lan_dbserver: no network address on this computer: skipped"; exit 77; }

dir=$(mktemp -d /tmp/kylan.XXXXXX)
cleanup() { "$top/tools/dbserver.sh" stop "$dir/data" >/dev/null 2>&1 || true; rm -rf "$dir"; }
trap cleanup EXIT
port=""
for _ in $(seq 1 50); do
  p=$(( 20000 + RANDOM % 20000 ))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || fail "no free port"
shipped="kapal$(date +%s%N | sha256sum | head -c 10)"
printf '[database]\nport=%s\npassword=%s\n' "$port" "$shipped" >"$dir/builtin.ini"
export KY_SHIPPED_BUILTIN="$dir/builtin.ini"

# The shipped password: refused, with the way to change it.
if KY_DB_ROOT_PASSWORD="$shipped" "$top/tools/dbserver.sh" start "$dir/data" "$port" --lan 2>"$dir/err"; then
  fail "--lan started with the shipped password"
fi
grep -q "Ganti Password" "$dir/err" || fail "the refusal does not say how to change the password: $(cat "$dir/err")"
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then fail "something listens after the refusal"; fi
# The password on a command line is refused too.
if "$top/tools/dbserver.sh" start "$dir/data" "$port" "$shipped" 2>/dev/null; then
  fail "a password on the command line was taken"
fi

# A data folder whose root still has the shipped password (never changed):
# --lan with another password cannot log in and is refused as well.
KY_DB_ROOT_PASSWORD="$shipped" "$top/tools/dbserver.sh" start "$dir/data" "$port" >/dev/null
"$top/tools/dbserver.sh" stop "$dir/data" >/dev/null
password="lan$(date +%s%N | sha256sum | head -c 12)"
if KY_DB_ROOT_PASSWORD="$password" "$top/tools/dbserver.sh" start "$dir/data" "$port" --lan >/dev/null 2>&1; then
  fail "--lan started on a server whose root has the shipped password"
fi
if MYSQL_PWD="$shipped" mariadb --no-defaults --protocol=TCP -h "$addr" -P "$port" -u root \
  --connect-timeout=3 -N -B -e 'select 1' >/dev/null 2>&1; then
  fail "root logs in from the network with the shipped password"
fi
"$top/tools/dbserver.sh" stop "$dir/data" >/dev/null 2>&1 || true
rm -rf "$dir/data"

# A changed password: --lan starts; no command line shows the password meanwhile.
KY_DB_ROOT_PASSWORD="$password" "$top/tools/dbserver.sh" start "$dir/data" "$port" --lan >/dev/null 2>&1 &
starter=$!
# The data folder is fresh: nothing on the network takes root without the
# password at any moment of the start.
seen=0
empty=0
while kill -0 "$starter" 2>/dev/null; do
  if ps -eo args= | grep -F -- "$password" | grep -qv grep; then seen=1; fi
  if MYSQL_PWD="" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root --connect-timeout=1 \
    -N -B -e 'select 1' >/dev/null 2>&1; then empty=1; fi
  sleep 0.02
done
wait "$starter" || fail "--lan with a changed password did not start"
[ $seen = 0 ] || fail "the password was on a command line while the server started"
[ $empty = 0 ] || fail "root logged in over TCP without a password while a fresh --lan server started"
got=$(MYSQL_PWD="$password" mariadb --no-defaults --protocol=TCP -h "$addr" -P "$port" -u root \
  --connect-timeout=5 -N -B -e 'select 1') || fail "no root login on $addr:$port with --lan"
[ "$got" = 1 ] || fail "unexpected answer on $addr:$port: $got"

"$top/tools/dbserver.sh" stop "$dir/data" >/dev/null
KY_DB_ROOT_PASSWORD="$password" "$top/tools/dbserver.sh" start "$dir/data" "$port" >/dev/null
if (exec 3<>"/dev/tcp/$addr/$port") 2>/dev/null; then fail "without --lan the server answers on $addr:$port"; fi
left=$(MYSQL_PWD="$password" mariadb --no-defaults --protocol=TCP -h 127.0.0.1 -P "$port" -u root -N -B \
  -e "select count(*) from mysql.user where User = 'root' and Host = '%'")
[ "$left" = 0 ] || fail "root may still log in from other computers after a start without --lan"
echo "lan_dbserver: --lan refused with the shipped password, answers on $addr:$port with another, the default only on 127.0.0.1"
