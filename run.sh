#!/usr/bin/env bash
# Installs what is missing, builds the program (Release; no tests or
# benchmarks), starts the bundled database server on port 9393 when nothing
# answers there, and starts the program.
#
#   ./run.sh [--lan] [program arguments...]
#
# --lan: the bundled server also accepts connections from other computers on
# the local network (see README, "A second computer"). It is refused until the
# built-in password was changed in the program ("Ganti Password").
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

lan=()
if [ "${1:-}" = "--lan" ]; then lan=(--lan); shift; fi

tools/install-deps.sh

build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKY_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "${KY_BUILD_JOBS:-$(nproc)}" --target kypresensi fingerdevice_sim
bin="$build/bin"

# The bundled server: its data stays under the user's data folder between runs.
# Its root password is the built-in one: the user's own builtin.ini once the
# password was changed in the program, else the one shipped beside it.
port=9393
datahome=${XDG_DATA_HOME:-$HOME/.local/share}/kypresensi/mariadb
builtin=${XDG_CONFIG_HOME:-$HOME/.config}/kypresensi/builtin.ini
[ -f "$builtin" ] || builtin="$bin/builtin.ini"
password=$(sed -n 's/^[[:space:]]*password[[:space:]]*=[[:space:]]*//p' "$builtin" | head -n 1 | tr -d '\r')
if [ ${#lan[@]} = 0 ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "run.sh: a database server already answers on 127.0.0.1:$port; using it"
else
  # The password goes in the environment: a command line is visible to everyone (ps).
  KY_DB_ROOT_PASSWORD="$password" KY_SHIPPED_BUILTIN="$bin/builtin.ini" \
    tools/dbserver.sh start "$datahome" "$port" "${lan[@]+"${lan[@]}"}"
fi

exec "$bin/kypresensi" "$@"
