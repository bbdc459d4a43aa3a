#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  liblua5.1-0-dev lua5.1
  libzstd-dev zstd libmimalloc-dev
  nlohmann-json3-dev libcli11-dev
  libspdlog-dev libfmt-dev
  libtbb-dev libre2-dev
  libexpat1-dev libxml2-dev
  libcurl4-openssl-dev ca-certificates zlib1g-dev libssl-dev openssl
  libboost-context-dev libdtl-dev
  libicu-dev icu-devtools
  nodejs git
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# npm ships inside nodesource's nodejs; Debian's npm package is only needed when it does not.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
fi

echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
