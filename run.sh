#!/usr/bin/env bash
# Installs what is missing, builds (Release), starts the bundled database server
# on 127.0.0.1:9393 when nothing answers there, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

tools/install-deps.sh

build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
bin="$build/bin"

# The bundled server: its data stays under the user's data folder between runs;
# its root password is the one the program ships in builtin.ini.
port=9393
datahome=${XDG_DATA_HOME:-$HOME/.local/share}/kypresensi/mariadb
password=$(sed -n 's/^[[:space:]]*password[[:space:]]*=[[:space:]]*//p' "$bin/builtin.ini" | head -n 1 | tr -d '\r')
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "run.sh: a database server already answers on 127.0.0.1:$port; using it"
else
  tools/dbserver.sh start "$datahome" "$port" "$password"
fi

exec "$bin/kypresensi" "$@"
