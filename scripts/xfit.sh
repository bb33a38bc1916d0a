#!/usr/bin/env bash
# Runs a test program on a real X server of the given size with a window manager, so that
# windows get the frames, placement and focus rules a desktop gives them:
#   scripts/xfit.sh 1024x768 build/bin/window_test --gtest_filter=...
#   scripts/xfit.sh --needs xdotool 1024x768 build/bin/pointer_test
#   scripts/xfit.sh --wm xfwm4 800x600 build/bin/workarea_test
# The window manager is openbox unless --wm (or BRTV_WM) names another: openbox, xfwm4,
# metacity or kwin. All but openbox run inside their own D-Bus session.
# The X server picks a free display number itself (-displayfd), so any number of these can
# run side by side, beside other X servers, without colliding.
# Exits with 77 (skipped) when Xvfb, the window manager or a tool named by --needs is not
# installed (scripts/deps.sh installs openbox and xfwm4).
set -euo pipefail
needs=""
wm=${BRTV_WM:-openbox}
while [ $# -gt 0 ]; do
  case "$1" in
    --needs) needs=$2; shift 2 ;;
    --wm) wm=$2; shift 2 ;;
    *) break ;;
  esac
done
size=$1
shift
case "$wm" in
  openbox) wm_cmd=(openbox --sm-disable) ;;
  xfwm4) wm_cmd=(xfwm4 --compositor=off --sm-client-disable) ;;
  metacity) wm_cmd=(metacity --sm-disable --no-composite) ;;
  kwin) wm_cmd=(kwin_x11)
        export QT_XCB_GL_INTEGRATION=none LIBGL_ALWAYS_SOFTWARE=1 KWIN_COMPOSE=N ;;
  *) echo "xfit: unknown window manager $wm" >&2; exit 2 ;;
esac
session=()
if [ "$wm" != openbox ]; then
  session=(dbus-run-session --)
  needs="$needs dbus-run-session"
fi
for tool in Xvfb xprop "${wm_cmd[0]}" $needs; do
  command -v "$tool" >/dev/null 2>&1 || { echo "xfit: $tool not installed, skipped"; exit 77; }
done

tmp=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The server writes its display number to the descriptor once it accepts connections.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1200); do
  [ -n "$(head -1 "$tmp/display" 2>/dev/null)" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
number=$(head -1 "$tmp/display" 2>/dev/null || true)
if [ -z "$number" ]; then
  echo "xfit: the X server did not start" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"

set +e
"${session[@]}" bash -c '
  wm_name=$1; shift
  wm_log=$1; shift
  n=$1; shift
  wm_cmd=("${@:1:$n}"); shift "$n"
  # The window manager is up once it has named itself on the root window; on a loaded
  # machine that can take many seconds (up to a minute is allowed). Without it every
  # window would lack its frame. One that quits while starting (xfwm4 now and then, on a
  # busy machine) is started again.
  up=""
  for _ in 1 2 3; do
    "${wm_cmd[@]}" >"$wm_log" 2>&1 &
    wm=$!
    for _ in $(seq 1200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { up=1; break; }
      kill -0 $wm 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$up" ] && break
    kill $wm 2>/dev/null
    wait $wm 2>/dev/null
  done
  if [ -z "$up" ]; then
    echo "xfit: the window manager $wm_name did not start on $DISPLAY" >&2
    tail -5 "$wm_log" >&2
    exit 1
  fi
  BRTV_WM=$wm_name QT_QPA_PLATFORM=xcb "$@"
  rc=$?
  kill $wm 2>/dev/null || true
  wait $wm 2>/dev/null || true
  exit $rc' xfit "$wm" "$tmp/wm.log" "${#wm_cmd[@]}" "${wm_cmd[@]}" "$@"
exit $?
