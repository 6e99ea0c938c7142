#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12: the missing
# Debian packages (apt-get update first, only when something is missing) and
# the user interface's npm packages from the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  libboost1.81-dev nlohmann-json3-dev libsqlite3-dev libsqlitecpp-dev libserialport-dev
  libcurl4-openssl-dev libsodium-dev libbrotli-dev libwebkit2gtk-4.1-dev libgtk-3-dev
  libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth socat minisign openssl chromium imagemagick fonts-dejavu-core
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm may come from outside Debian (a newer install on the PATH); keep that one.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == nodejs || "$p" == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
fi

if [[ ! -d ui/node_modules ]] || [[ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]]; then
  (cd ui && npm ci --no-audit --no-fund)
fi
