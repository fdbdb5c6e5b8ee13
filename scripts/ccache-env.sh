# Sourced by the build scripts. ccache hashes paths relative to the source
# folder, so a fresh clone elsewhere reuses the objects compiled before; the
# cache lives in the home folder unless CCACHE_DIR says otherwise.
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
