# Sourced by the Windows tiers: a throwaway Wine prefix on a private Xvfb
# display, and the loaders of both architectures.
#   wait_until SECONDS COMMAND...  polls the command until it succeeds, within the bound
#   wine_env_xvfb WORKDIR [SCREEN] starts Xvfb on a free display and sets DISPLAY once it serves
#   wine_env_start WORKDIR         sets WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES,
#                                  starts Xvfb, initialises the prefix; sets $wine64
#   wine_env_idle                  waits until every process of the prefix has ended
#   wine_env_stop                  ends the prefix's wineserver and Xvfb (safe to call twice)
# Each fails (non-zero, a line on stderr saying what it saw) when its bound passes.
wine_env_xvfb_pid=
wine64=$(dpkg -L wine64 2>/dev/null | grep '/wine64$' | head -n1)
wine64=${wine64:-/usr/lib/wine/wine64}

# What takes well under a second on an idle machine can take many on two loaded
# cores: a wait polls for the state it needs, and only the bound ends it.
wait_until() {
  local bound=$1; shift
  local deadline=$((SECONDS + bound))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && { "$@"; return; }
    sleep 0.1
  done
}

wine_env_xvfb() {
  local work=$1 screen=${2:-1024x768x24}
  # -displayfd writes the display's number once the server accepts clients. A
  # file left by an earlier Xvfb of the same folder would name its display,
  # which may be another one, or none any more.
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  wine_env_xvfb_pid=$!
  if ! wait_until 30 test -s "$work/display"; then
    echo "wine-env: Xvfb gave no display in 30 s ($(kill -0 "$wine_env_xvfb_pid" 2>/dev/null && echo running || echo ended)): $(tail -n 2 "$work/xvfb.log" | tr '\n' ' ')" >&2
    return 1
  fi
  export DISPLAY=:$(cat "$work/display")
}

wine_env_start() {
  local work=$1
  export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
  # No Mono or Gecko installers: nothing here needs them.
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  # The prefix's services keep the display they were started with.
  wine_env_xvfb "$work" || return 1
  wineboot -i >/dev/null 2>&1
  wine_env_idle
}

# wineserver -w returns once the prefix's last process has ended and the server with it.
wine_env_idle() {
  local bound=${1:-120}
  timeout "$bound" wineserver -w && return 0
  echo "wine-env: the prefix's processes still ran after $bound s" >&2
  return 1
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
