#!/bin/sh
# Drives a full-screen program through a real terminal: a detached tmux
# session on a private socket, keys sent by name, the screen captured once it
# has settled. Every wait is bounded.
#
#   tmux_screen.sh SOCKET start [-x COLUMNS] [-y ROWS] [-t TERM] COMMAND...
#       starts COMMAND (run by /bin/sh) in a session of 80 x 25 (or as given)
#       with TERM=screen (or as given) inside; the pane stays after it ends
#   tmux_screen.sh SOCKET keys KEY...      tmux key names: Up F1 BSpace C-c a
#   tmux_screen.sh SOCKET text TEXT        TEXT typed as it is (UTF-8)
#   tmux_screen.sh SOCKET resize COLUMNS ROWS   the terminal changes its size
#   tmux_screen.sh SOCKET wait TEXT [SECONDS]
#       waits (10 s at most by default) until the pane (with the lines that
#       scrolled off it) shows TEXT and holds still; on a timeout prints the
#       pane on standard error and fails
#   tmux_screen.sh SOCKET capture [OPTION...]
#       the pane's text; options go to tmux capture-pane (-e with colours,
#       -S - with the lines that scrolled off, -J wrapped lines joined)
#   tmux_screen.sh SOCKET cursor           "column,row,visible" of the cursor
#   tmux_screen.sh SOCKET bell             1 when the bell has rung, else 0
#   tmux_screen.sh SOCKET status           "running", "exited N" or "killed SIGNAL"
#       (tmux may learn N some time after the pane has closed: where the
#       exit status matters, have the command print it, as "cmd; echo rc=$?")
#   tmux_screen.sh SOCKET waitexit [SECONDS]  waits until the command has ended
#   tmux_screen.sh SOCKET stop             ends the session and its server
#
# SOCKET names the tmux server (tmux -L): give each test its own, so that
# parallel runs never meet. Works without TERM and without standard input.
set -eu

[ $# -ge 2 ] || { sed -n '2,30p' "$0" >&2; exit 2; }
socket=$1
action=$2
shift 2

unset TMUX
# tmux keeps the pane's characters as UTF-8 only under a UTF-8 locale.
LC_ALL=C.UTF-8
export LC_ALL
session=zel

t() { tmux -u -L "$socket" "$@"; }

capture() { t capture-pane -p -t "$session" "$@"; }

case $action in
start)
  columns=80 rows=25 term=screen
  while [ $# -gt 0 ]; do
    case $1 in
    -x) columns=$2; shift 2 ;;
    -y) rows=$2; shift 2 ;;
    -t) term=$2; shift 2 ;;
    *) break ;;
    esac
  done
  config=$(mktemp)
  cat >"$config" <<EOF
set -g default-terminal "$term"
set -g remain-on-exit on
set -g status off
set -g history-limit 1000
set -g default-size ${columns}x${rows}
EOF
  # The program runs with the caller's environment, without our locale.
  t -f "$config" new-session -d -s "$session" -x "$columns" -y "$rows" \
    env -u LC_ALL /bin/sh -c "$*"
  rm -f "$config"
  ;;
keys)
  t send-keys -t "$session" "$@"
  ;;
text)
  t send-keys -t "$session" -l "$1"
  ;;
resize)
  t resize-window -t "$session" -x "$1" -y "$2"
  ;;
wait)
  text=$1
  seconds=${2:-10}
  tries=$((seconds * 20))
  previous=""
  while [ "$tries" -gt 0 ]; do
    now=$(capture -e -S - 2>/dev/null || true)
    case $now in
    *"$text"*)
      [ "$now" = "$previous" ] && exit 0
      ;;
    esac
    previous=$now
    tries=$((tries - 1))
    sleep 0.05
  done
  echo "tmux_screen: \"$text\" not shown in ${seconds}s; the pane:" >&2
  capture >&2 || true
  exit 1
  ;;
capture)
  capture "$@"
  ;;
cursor)
  t display-message -p -t "$session" '#{cursor_x},#{cursor_y},#{cursor_flag}'
  ;;
bell)
  t display-message -p -t "$session" '#{window_bell_flag}'
  ;;
status)
  t display-message -p -t "$session" \
    '#{?pane_dead,#{?pane_dead_signal,killed #{pane_dead_signal},exited #{pane_dead_status}},running}'
  ;;
waitexit)
  seconds=${1:-10}
  tries=$((seconds * 20))
  while [ "$tries" -gt 0 ]; do
    case $(t display-message -p -t "$session" '#{pane_dead}') in
    1) exit 0 ;;
    esac
    tries=$((tries - 1))
    sleep 0.05
  done
  echo "tmux_screen: the command did not end in ${seconds}s; the pane:" >&2
  capture >&2 || true
  exit 1
  ;;
stop)
  path=$(t display-message -p '#{socket_path}' 2>/dev/null || true)
  t kill-server 2>/dev/null || true
  if [ -n "$path" ]; then rm -f "$path"; fi
  ;;
*)
  echo "tmux_screen: unknown action $action" >&2
  exit 2
  ;;
esac
