#!/usr/bin/env bash
# Installs the build tools TAV needs when they are missing (Debian packages).
set -euo pipefail
need=()
for p in cmake g++ make flex bison libgtest-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
    echo "setup: missing packages: ${need[*]}; run as root or install them with apt-get" >&2
    exit 1
  fi
else SUDO=; fi
echo "setup: installing ${need[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
