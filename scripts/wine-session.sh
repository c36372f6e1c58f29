# The Windows programs' session under Wine, written once for scripts/test-windows.sh,
# scripts/test-windows-packages.sh, scripts/screenshots.sh and bench/run-windows.sh: a scratch
# folder, the programs run as an ordinary user when the caller is root, a virtual display (Xvfb),
# a new Wine prefix with one server kept for the whole session, and one clean-up at exit.
#
# Sourced, not run (sourcing only defines what is below):
#   . scripts/wine-session.sh
#   wine_session_begin NAME [BASE]   the scratch folder BASE/NAME.XXXXXX (BASE: /tmp) in
#                                    $wine_scratch, the environment (WINEPREFIX=$wine_scratch/prefix,
#                                    HOME=$wine_scratch, C.UTF-8), the clean-up at exit
#   wine_session_display SIZE DPI    Xvfb with a screen of SIZE (WIDTHxHEIGHT) at DPI dots per inch,
#                                    in $DISPLAY; fails when it does not come up
#   wine_session_prefix              the prefix set up on that display, its server kept running
#   wine_session_restart_server      the server stopped and started again (a changed density of
#                                    the display is taken only then)
#   wine_session_hold_desktop        a window (Wine's notepad) kept open until the session ends, so
#                                    that the desktop lives as it does on Windows (for timings)
#   wine_session_copy FOLDER FILE... the FILEs copied into FOLDER, owned by the programs' user
#   wine_session_chown FILE...       FILEs made by the caller handed to the programs' user
#   wine_session_on_exit FUNCTION    FUNCTION run at exit, before the server, the display and the
#                                    scratch folder go (e.g. a program still open killed)
#   as_user COMMAND...               COMMAND as the programs' user (the caller itself when not root)
#   wine PROGRAM [ARGS...]           PROGRAM under Wine as that user
#   "${wine_run_as[@]}" "$wine_loader" PROGRAM ... &   the same in the background, $! the program
# Failures go through the caller's fail when it has one (its own words before the message), else
# end the script with "SCRIPT-FILE: FAILED: ...".

# shellcheck shell=bash
wine_loader=/usr/lib/wine/wine64
wine_server=/usr/lib/wine/wineserver
# The ordinary user the programs run as when the caller is root.
wine_user=nobody:nogroup
wine_scratch=""
wine_run_as=()
wine_xvfb_pid=""
wine_server_started=""
wine_exit_hooks=()
wine_desktop_holder=""

wine_session_fail() {
  if declare -F fail >/dev/null; then
    fail "$@"
  fi
  echo "$(basename "$0"): FAILED: $*" >&2
  exit 1
}

wine_session_begin() {
  local name=$1 base=${2:-/tmp}
  wine_scratch=$(mktemp -d "$base/$name.XXXXXX") || wine_session_fail "no scratch folder in $base"
  trap wine_session_cleanup EXIT
  # Interrupted (or its output closed), the script still ends through the clean-up.
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 141' PIPE
  trap 'exit 143' TERM
  if [ "$(id -u)" -eq 0 ]; then
    # Wine keeps the read-only attribute in the Unix permission bits, which root passes by:
    # the programs run as an ordinary user, as on Windows, in a scratch folder that user owns.
    chown "$wine_user" "$wine_scratch" || wine_session_fail "chown $wine_user $wine_scratch"
    wine_run_as=(setpriv --reuid="${wine_user%:*}" --regid="${wine_user#*:}" --clear-groups)
  fi
  # Nothing of the caller's desktop: the display is the session's own (wine_session_display).
  unset DISPLAY WAYLAND_DISPLAY
  export WINEPREFIX=$wine_scratch/prefix WINEDEBUG=-all HOME=$wine_scratch
  # No Mono or Gecko to fetch; no Linux menu entries made from the Start menu.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export LANG=C.UTF-8 LC_ALL=C.UTF-8 # Wine's en-US: M/d/yyyy, "." and ","
}

wine_session_display() {
  local size=$1 dpi=$2
  local named=$wine_scratch/display log=$wine_scratch/xvfb.log
  # Xvfb picks a free display itself and names it on descriptor 3.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -dpi "$dpi" -nolisten tcp 3>"$named" 2>"$log" &
  wine_xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    [ -s "$named" ] && break
    kill -0 "$wine_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$named" ]; then
    local said
    said=$(tail -n 3 "$log" 2>/dev/null | tr '\n' ' ' | sed 's/ *$//')
    if kill -0 "$wine_xvfb_pid" 2>/dev/null; then
      said="it named no display within 10 s${said:+; it said: $said}"
    else
      said="it ended${said:+: $said}"
    fi
    wine_session_fail "Xvfb did not start (screen ${size}x24, $dpi dpi): $said"
  fi
  local number
  number=$(cat "$named")
  export DISPLAY=":$number"
}

wine_session_prefix() {
  # The display comes first: Wine's desktop takes its graphics driver when the prefix is set up,
  # and a prefix set up without a display leaves every later window without one.
  [ -n "${DISPLAY:-}" ] || wine_session_fail "no display for the Wine prefix (wine_session_display comes first)"
  as_user mkdir "$WINEPREFIX" || wine_session_fail "could not make $WINEPREFIX"
  # One server for every program of the session, rather than one started and stopped per program.
  wine_server_started=1
  as_user "$wine_server" --persistent || wine_session_fail "the Wine server did not start"
  wine wineboot --init >/dev/null 2>&1 || wine_session_fail "Wine could not set up the prefix $WINEPREFIX"
}

wine_session_restart_server() {
  as_user "$wine_server" -k >/dev/null 2>&1 || true
  # The old server gone (its registry written back) before the new one reads it.
  as_user "$wine_server" -w >/dev/null 2>&1 || true
  as_user "$wine_server" --persistent || wine_session_fail "the Wine server did not restart"
}

# Wine makes the desktop (explorer.exe) for the first window program and ends it after the last
# one has gone; a window program that starts while it is ending waits about 10 s for a new one
# (measured under Wine 8.0, before the program's main). On Windows the desktop is always there,
# so a timing holds it with a window of its own. Not for the tests: that window could take the
# activation that a tested window expects when another one closes.
wine_session_hold_desktop() {
  command -v xdotool >/dev/null || wine_session_fail "xdotool is missing: the desktop cannot be held"
  "${wine_run_as[@]}" "$wine_loader" notepad >/dev/null 2>&1 &
  wine_desktop_holder=$!
  wine_session_on_exit wine_session_release_desktop
  local _
  for _ in $(seq 300); do
    xdotool search --name 'Notepad' >/dev/null 2>&1 && return 0
    kill -0 "$wine_desktop_holder" 2>/dev/null || break
    sleep 0.1
  done
  wine_session_fail "Wine's notepad, which holds the desktop, did not open a window within 30 s"
}

wine_session_release_desktop() {
  kill "$wine_desktop_holder" 2>/dev/null || true
  wait "$wine_desktop_holder" 2>/dev/null || true
}

wine_session_chown() {
  [ ${#wine_run_as[@]} -eq 0 ] || chown "$wine_user" "$@" || wine_session_fail "chown $wine_user $*"
}

# Copied by the caller, so the programs' user needs no access to the tree the files come from.
wine_session_copy() {
  local folder=$1 file
  shift
  cp -- "$@" "$folder/" || wine_session_fail "could not copy $* into $folder"
  for file; do
    wine_session_chown "$folder/${file##*/}"
  done
}

wine_session_on_exit() {
  wine_exit_hooks+=("$1")
}

as_user() { "${wine_run_as[@]}" "$@"; }
wine() { as_user "$wine_loader" "$@"; }

wine_session_cleanup() {
  local hook
  # Once begun, the clean-up runs to its end, even with its output gone or a second interrupt.
  trap '' HUP INT PIPE TERM
  for hook in "${wine_exit_hooks[@]}"; do
    "$hook" || true
  done
  if [ -n "$wine_server_started" ]; then
    as_user "$wine_server" -k >/dev/null 2>&1 || true
    as_user "$wine_server" -w >/dev/null 2>&1 || true
  fi
  if [ -n "$wine_xvfb_pid" ]; then
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wait "$wine_xvfb_pid" 2>/dev/null || true
  fi
  [ -z "$wine_scratch" ] || rm -rf "$wine_scratch"
}
