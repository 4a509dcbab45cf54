#!/usr/bin/env bash
# Builds the browser version of the game into build/web/:
#   index.html, racer.js, racer.wasm, racer.data (the assets), manifest and service worker.
#
#   bash tools/web/build.sh            libraries (once), then the game
#   bash tools/web/build.sh --deps     only the libraries
#
# The libraries (SDL2, Bullet, Dear ImGui, SQLite) are compiled to WebAssembly from Debian's
# source packages, at the versions of the -dev packages the desktop build uses. Sources and
# built libraries live in a cache outside the clone, reused while the versions, the emscripten
# version and tools/web/deps/ stay the same:
#   $RACER_WEB_CACHE, else $XDG_CACHE_HOME/racer-web, else ~/.cache/racer-web
# Source packages are fetched with a private apt configuration inside the cache; the system's
# apt sources are not touched. Needs Debian's emscripten, nodejs, tcl and dpkg-dev
# (tools/install-deps.sh --web installs them).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

say() { echo "web build: $*"; }
die() { echo "web build: $*" >&2; exit 1; }

only_deps=0
for arg in "$@"; do
  case "$arg" in
    --deps) only_deps=1 ;;
    *) die "unknown argument '$arg' (expected --deps)" ;;
  esac
done

for tool in emcc emcmake node tclsh dpkg-source ninja cmake; do
  command -v "$tool" >/dev/null || die "'$tool' is missing: run 'bash tools/install-deps.sh --web'"
done
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8
# Debian's emscripten finds its JavaScript optimiser's parser (acorn) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

cache=${RACER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/racer-web}
case "$cache" in "$root"|"$root"/*) die "the cache ($cache) must be outside the clone" ;; esac
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix

# ---- Which sources: the same versions as the desktop build's -dev packages ------------------
declare -A source_of=([libsdl2-dev]=libsdl2 [libbullet-dev]=bullet [libimgui-dev]=imgui
                      [libsqlite3-dev]=sqlite3)
header_packages=(libstb-dev nlohmann-json3-dev libcli11-dev)
version_of() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null ||
    die "package $1 is not installed: run 'bash tools/install-deps.sh'"
}
key="emscripten $(version_of emscripten)"$'\n'
for bin in "${!source_of[@]}" "${header_packages[@]}"; do key+="$bin $(version_of "$bin")"$'\n'; done
# How they are built: the library project (its source lists and flags) and its configuration.
deps_flags=(-G Ninja -DCMAKE_BUILD_TYPE=Release)
key+="deps $(cat tools/web/deps/CMakeLists.txt | sha256sum | cut -c1-16) ${deps_flags[*]}"$'\n'
key=$(sort <<<"$key")

if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$key" ]; then
  say "libraries up to date in $prefix"
else
  say "building the libraries into $cache (once per version)"
  start=$SECONDS
  rm -rf "$prefix" "$cache/deps-build" "$cache/sqlite"  # (sqlite/: older layouts)

  # Source packages through a private apt configuration: a deb-src list for the archive the
  # system installs from, with its own lists and download cache.
  apt_dir=$cache/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$cache/src"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  {
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main"
    echo "deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main"
  } >"$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=-
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o APT::Get::List-Cleanup=0 -q)
  # apt drops to its own user for downloads; the cache may be a folder only we can write.
  [ "$(id -u)" -eq 0 ] && apt_opts+=(-o APT::Sandbox::User=root)
  wanted=()
  for bin in "${!source_of[@]}"; do
    src=${source_of[$bin]}
    ver=$(version_of "$bin")
    upstream=${ver#*:}; upstream=${upstream%-*}
    [ -d "$cache/src/$src-$upstream" ] || wanted+=("$src=$ver")
  done
  if [ ${#wanted[@]} -gt 0 ]; then
    say "fetching source packages: ${wanted[*]}"
    apt-get "${apt_opts[@]}" update >"$cache/apt-update.log" 2>&1 ||
      die "cannot read the source package lists (see $cache/apt-update.log)"
    (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only "${wanted[@]}") \
      >"$cache/apt-source.log" 2>&1 ||
      die "cannot fetch ${wanted[*]} (see $cache/apt-source.log)"
    for spec in "${wanted[@]}"; do
      src=${spec%%=*}; ver=${spec#*=}; ver=${ver#*:}
      (cd "$cache/src" && dpkg-source --no-check -x "${src}_${ver}.dsc" >/dev/null) ||
        die "cannot unpack ${src}_${ver}.dsc"
    done
  fi
  dir_of() {
    local ver; ver=$(version_of "$1"); ver=${ver#*:}; ver=${ver%-*}
    echo "$cache/src/${source_of[$1]}-$ver"
  }

  # Header-only libraries straight from the installed -dev packages.
  mkdir -p "$prefix/include"
  cp -r /usr/include/stb /usr/include/nlohmann /usr/include/CLI "$prefix/include/"

  say "compiling the libraries with emscripten ($jobs jobs)"
  emcmake cmake -S tools/web/deps -B "$cache/deps-build" "${deps_flags[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL2_SOURCE="$(dir_of libsdl2-dev)" -DBULLET_SOURCE="$(dir_of libbullet-dev)" \
    -DIMGUI_SOURCE="$(dir_of libimgui-dev)" -DSQLITE_SOURCE="$(dir_of libsqlite3-dev)" \
    -DSTB_INCLUDE="$prefix/include/stb" >"$cache/deps-configure.log" 2>&1 ||
    die "cannot configure the libraries (see $cache/deps-configure.log)"
  cmake --build "$cache/deps-build" -j "$jobs" >"$cache/deps-build.log" 2>&1 ||
    die "cannot compile the libraries (see $cache/deps-build.log)"
  cmake --install "$cache/deps-build" >/dev/null
  echo "$key" >"$prefix/.built"
  say "libraries built in $((SECONDS - start)) s"
fi
[ "$only_deps" -eq 1 ] && exit 0

# ---- The game ----------------------------------------------------------------------------------
say "compiling the game"
cmake --preset web -DRACER_WEB_DEPS="$prefix" >"$cache/game-configure.log" 2>&1 ||
  { cat "$cache/game-configure.log" >&2; die "cannot configure the game"; }
cmake --build --preset web -j "$jobs" || die "cannot compile the game"

out=build/web
rm -rf "$out"
mkdir -p "$out"
cp build/wasm/src/app/racer.js build/wasm/src/app/racer.wasm build/wasm/src/app/racer.data "$out/"
page=src/platform/web/page
cp "$page/index.html" "$page/manifest.webmanifest" "$page"/icon-*.png "$out/"
# The offline copy is replaced whenever any file of the build changes.
build_id=$(cat "$out"/* | sha256sum | cut -c1-16)
sed "s/@BUILD@/$build_id/" "$page/service-worker.js" >"$out/service-worker.js"

say "wrote $out (build $build_id):"
for f in "$out"/*; do
  printf '  %-22s %9d bytes, %9d gzip\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
printf '  %-22s %9d bytes, %9d gzip\n' total "$(cat "$out"/* | wc -c)" \
  "$(for f in "$out"/*; do gzip -9c "$f"; done | wc -c)"
