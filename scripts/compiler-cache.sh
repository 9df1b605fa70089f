# Sourced by build.sh and test.sh: compile through ccache when it is there,
# keyed on paths relative to the clone, so a second clone or work tree of the
# same sources reuses what the first one compiled.
cmake_launcher=()
if command -v ccache >/dev/null 2>&1; then
  cmake_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-10G}
  # ccache caches what compiles with a precompiled header only when told
  # that the header's macros and time macros may go unseen (it holds system
  # headers only) and that a header newer than the compile is fine (it is
  # always built just before the objects that use it).
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  # Each object would otherwise hash its precompiled header (up to 200 MB)
  # again.
  export CCACHE_INODECACHE=true
fi
