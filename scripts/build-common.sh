# Shared by scripts/run, scripts/test and scripts/bench: where builds go and how they are cached.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# CI builds a fresh clone in another folder: make cached objects independent of where the
# tree lies, so a clone reuses what an earlier one compiled.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
jobs=$(nproc 2>/dev/null || echo 2)

# The one configuration of build/ that scripts/run, scripts/test and scripts/bench share, so
# none of them reconfigures (and rebuilds) what another built. Unity batches: a cold build
# parses the Qt headers once per batch, not once per file, and a newcomer's first
# scripts/run pays the cold build too. That every source also compiles on its own, as a
# plain configure builds it, scripts/check-sources makes sure of.
configure_main_build() {
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON \
    -DCORVANE_UNITY_BUILD=ON >/dev/null
}
