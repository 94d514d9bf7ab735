# Sourced by the build scripts: where the cross-built dependencies live.
# VL_DEPS_CACHE (default /var/cache/vantrel-deps, or ~/.cache/vantrel-deps for
# a user who cannot write there) holds one prefix per target; the win64 preset
# reads VL_DEPS_PREFIX.
if [ -z "${VL_DEPS_CACHE:-}" ]; then
  if [ "$(id -u)" = 0 ] || [ -w /var/cache/vantrel-deps ]; then
    VL_DEPS_CACHE=/var/cache/vantrel-deps
  else
    VL_DEPS_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/vantrel-deps
  fi
fi
VL_DEPS_PREFIX=${VL_DEPS_PREFIX:-$VL_DEPS_CACHE/win64}
export VL_DEPS_CACHE VL_DEPS_PREFIX
