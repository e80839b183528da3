#!/usr/bin/env bash
# Installs what is missing, builds (Debug), starts a private database server on a
# free port with a temporary data folder, runs every test, stops the server and
# removes its folder. The exit status is ctest's.
set -uo pipefail
cd "$(dirname "$0")"
top=$(pwd)

tools/install-deps.sh || exit 1

build="$top/build/debug"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null || exit 1
cmake --build "$build" -j "${KY_BUILD_JOBS:-$(nproc)}" || exit 1

# A short folder keeps the server's socket path well under its limit.
dbdir=$(mktemp -d /tmp/kydb.XXXXXX)
port=""
for _ in $(seq 1 50); do
  p=$(( 20000 + RANDOM % 20000 ))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
done
[ -n "$port" ] || { echo "test.sh: no free port found" >&2; exit 1; }
password="t$(date +%s%N | sha256sum | head -c 16)"

cleanup() {
  tools/dbserver.sh stop "$dbdir" >/dev/null 2>&1 || true
  rm -rf "$dbdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Small caches: the tests' data is small, and several test servers may run
# (this one and those some tests start).
export KY_DB_BUFFER_POOL=64M
KY_DB_ROOT_PASSWORD="$password" tools/dbserver.sh start "$dbdir" "$port" || exit 1

export KY_TEST_DB_HOST=127.0.0.1
export KY_TEST_DB_PORT=$port
export KY_TEST_DB_USER=root
export KY_TEST_DB_PASSWORD=$password
export KY_TEST_DB_DATADIR=$dbdir
export QT_QPA_PLATFORM=offscreen
export LC_ALL=C.UTF-8

ctest --test-dir "$build" --output-on-failure -j 2 "$@"
