# Sourced by the Windows tiers: a throwaway Wine prefix on a private Xvfb
# display, and the loaders of both architectures.
#   wine_env_start WORKDIR   sets WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES,
#                            starts Xvfb, initialises the prefix; sets $wine64
#   wine_env_stop            ends the prefix's wineserver and Xvfb (safe to call twice)
wine_env_xvfb_pid=
wine64=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
wine64=${wine64:-/usr/lib/wine/wine64}

wine_env_start() {
  local work=$1
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko installers: nothing here needs them.
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  # -displayfd picks a free display; the prefix's services keep the display they were started with.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  wine_env_xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(cat "$work/display")
  wineboot -i >/dev/null 2>&1
  wineserver -w
}

wine_env_stop() {
  [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ] && wineserver -k >/dev/null 2>&1
  if [ -n "$wine_env_xvfb_pid" ]; then
    kill "$wine_env_xvfb_pid" 2>/dev/null
    wait "$wine_env_xvfb_pid" 2>/dev/null
    wine_env_xvfb_pid=
  fi
  return 0
}
