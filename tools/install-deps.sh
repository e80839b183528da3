#!/usr/bin/env bash
# Installs the Debian packages the program, its build and its tests need.
# Only packages that are missing are installed; a held dpkg lock is waited for.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-mysql libqt6opengl6-dev
  qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
  mariadb-server mariadb-client libmariadb-dev
  zlib1g-dev libfreexl-dev libxlsxwriter-dev
  poppler-utils xvfb xauth fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# apt-get waits for the dpkg lock itself when given a timeout.
APT=(${SUDO} apt-get -o DPkg::Lock::Timeout=600 -y -q)
if ! "${APT[@]}" install --no-install-recommends "${missing[@]}"; then
  "${APT[@]}" update
  "${APT[@]}" install --no-install-recommends "${missing[@]}"
fi
