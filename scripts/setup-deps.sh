#!/usr/bin/env bash
# Installs what building and testing Vantrel+ needs on Debian 12, then
# cross-builds the Windows dependencies into $VL_DEPS_PREFIX (outside the
# source tree). Every step is skipped when its result is already there, so a
# second run takes a moment and touches neither the network nor apt.
set -Eeuo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
. "$repo/scripts/deps-env.sh"

# Bump when the recipe below changes, so cached prefixes are rebuilt.
recipe=1

packages=(
  cmake ninja-build g++ g++-mingw-w64-x86-64-posix
  wine wine64 xvfb xdotool imagemagick
  libxml2-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libdeflate-dev libspng-dev libcairo2-dev pkg-config dpkg-dev clang libclang-rt-14-dev
  gputils gpsim python3
  python3-fonttools fonts-texgyre fonts-dejavu-extra
)

say() { printf 'setup-deps: %s\n' "$*"; }
trap 'say "failed (line $LINENO: $BASH_COMMAND)" >&2' ERR

as_root() {
  if [ "$(id -u)" = 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    say "need root for: $*" >&2
    return 1
  fi
}

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -q -o DPkg::Lock::Timeout=600 "$@"
}

updated=0
apt_update() {
  if [ "$updated" = 0 ]; then
    say "apt-get update"
    # An unreachable extra source should not stop the Debian archive's update.
    apt_get update || say "apt-get update reported errors; going on with what it fetched" >&2
    updated=1
  fi
}

install_missing_packages() {
  local installed missing=() p
  # dpkg-query fails when it knows a package not at all, as on a fresh machine.
  installed=$( { dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true; } \
              | awk '$2 == "ii" { print $1 }')
  for p in "${packages[@]}"; do
    grep -qx -- "$p" <<<"$installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return
  fi
  say "installing ${missing[*]}"
  apt_update
  apt_get install -y "${missing[@]}"
}

# apt-get source needs a deb-src entry for the Debian archive. Add one beside
# every enabled deb entry of the Debian archive that lacks it.
ensure_deb_src() {
  # (grep reads everything: with -q, apt-cache would die of SIGPIPE under pipefail)
  if apt-cache showsrc libxml2 2>/dev/null | grep '^Package: libxml2$' >/dev/null; then
    return
  fi
  local lists=/etc/apt/sources.list.d
  if ! grep -Rqs -E '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' /etc/apt/sources.list "$lists"; then
    say "adding deb-src entries in $lists/vantrel-deb-src.*"
    local f
    for f in "$lists"/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           {
             n = split($0, line, "\n"); types = 0; debian = 0; off = 0; out = ""
             for (i = 1; i <= n; i++) {
               if (line[i] ~ /^#/) continue
               if (line[i] ~ /^Types:/) { types = (line[i] ~ /[[:space:]]deb([[:space:]]|$)/); line[i] = "Types: deb-src" }
               if (line[i] ~ /^URIs:.*debian/) debian = 1
               if (line[i] ~ /^Enabled:[[:space:]]*no/) off = 1
               out = out line[i] "\n"
             }
             if (types && debian && !off) printf "%s\n", out
           }' "$f"
    done | as_root tee "$lists/vantrel-deb-src.sources" >/dev/null
    { cat /etc/apt/sources.list "$lists"/*.list 2>/dev/null || true; } \
      | awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' \
      | as_root tee "$lists/vantrel-deb-src.list" >/dev/null
    [ -s "$lists/vantrel-deb-src.list" ] || as_root rm -f "$lists/vantrel-deb-src.list"
    [ -s "$lists/vantrel-deb-src.sources" ] || as_root rm -f "$lists/vantrel-deb-src.sources"
  fi
  updated=0
  apt_update
}

# libxml2 as a static library for win64, from Debian's source of the version
# installed natively, and the stb headers in a folder of their own so that the
# cross build never sees /usr/include.
build_win64_prefix() {
  local xml_version stb_version key stamp
  xml_version=$(dpkg-query -W -f='${Version}' libxml2-dev)
  stb_version=$(dpkg-query -W -f='${Version}' libstb-dev)
  key="recipe=$recipe libxml2=$xml_version stb=$stb_version"
  stamp=$VL_DEPS_PREFIX/.vantrel-deps-stamp
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    return
  fi
  mkdir -p "$VL_DEPS_CACHE"
  exec 8>"$VL_DEPS_CACHE/.lock"
  flock 8
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
    flock -u 8
    return
  fi
  say "building libxml2 $xml_version for win64 into $VL_DEPS_PREFIX"
  ensure_deb_src
  local work stage src
  rm -rf "$VL_DEPS_CACHE"/work.*
  work=$(mktemp -d "$VL_DEPS_CACHE/work.XXXXXX")
  stage=$work/prefix
  (cd "$work" && { apt-get source -q --only-source "libxml2=$xml_version" \
                   || apt-get source -q --only-source libxml2; }) >"$work/source.log" 2>&1 \
    || { cat "$work/source.log" >&2; say "apt-get source libxml2 failed" >&2; return 1; }
  src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libxml2-*' | head -n 1)
  [ -n "$src" ] && [ -f "$src/CMakeLists.txt" ] || { say "no libxml2 source tree with CMakeLists.txt in $work" >&2; return 1; }
  cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
    -DBUILD_SHARED_LIBS=OFF -DLIBXML2_WITH_PYTHON=OFF -DLIBXML2_WITH_LZMA=OFF \
    -DLIBXML2_WITH_ZLIB=OFF -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_TESTS=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; return 1; }
  cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; return 1; }
  cmake --install "$work/build" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; return 1; }
  mkdir -p "$stage/include/stb-headers"
  cp -r /usr/include/stb "$stage/include/stb-headers/stb"
  printf '%s\n' "$key" >"$stage/.vantrel-deps-stamp"
  rm -rf "$VL_DEPS_PREFIX"
  mkdir -p "$(dirname "$VL_DEPS_PREFIX")"
  mv "$stage" "$VL_DEPS_PREFIX"
  rm -rf "$work"
  flock -u 8
  say "win64 prefix ready"
}

install_missing_packages
build_win64_prefix
