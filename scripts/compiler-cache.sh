# Sourced by build.sh and test.sh: compile through ccache when it is there,
# keyed on paths relative to the clone, so a second clone or work tree of the
# same sources reuses what the first one compiled.
cmake_launcher=()
if command -v ccache >/dev/null 2>&1; then
  cmake_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
fi
