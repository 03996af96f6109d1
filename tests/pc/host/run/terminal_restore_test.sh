#!/bin/sh
# Runs screen_demo in a real terminal (a detached tmux session of 80 x 25) and checks
# that every way it ends gives the terminal back exactly as it was: a key (Esc), SIGTERM,
# SIGHUP and a crash (SIGSEGV), Esc in a program that takes the terminal only when it
# first draws (lazy), whose screen text must stay behind, and Esc after a child program
# (child), which must get the terminal as the user has it and give the screen back, and
# after a child that keeps the terminal's foreground and turns automatic margins off
# (foreground), after which the program must go on and the margins be on at its end.
# Then SIGUSR1 and SIGQUIT, which must end it the same orderly way; SIGTSTP, and the
# Ctrl-Z key (ctrlz), which must give the terminal back before the process stops, and
# `fg`, which must take it again and redraw the screen; a terminal that stops reading
# (the tmux server stopped while the program floods it), where SIGTERM must still end
# the program within seconds; and
# TERM=dumb, which must be refused in one line on standard error before the terminal is
# taken. Last, the terminal itself is closed under the program (closed): it must end as
# on SIGHUP, its exit chain run. For each, `stty -a` after the end must equal `stty -a`
# before, and the program's exit line must be on the screen.
#
# usage: terminal_restore_test.sh <path of screen_demo>
set -u
demo=$1
work=$(mktemp -d)
session="dorv_restore_$$"
failures=0
# A tmux server of its own: other tests and the user's sessions come and go beside it.
tmux() { command tmux -L "$session" "$@"; }
trap 'tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT
# A session that stays for the whole run: killing a case's session then never ends the
# server while the next case's session is being made on it.
tmux new-session -d -s "${session}_keep" "sleep 100000"

wait_for() {  # file, pattern: waits up to 10 s for the pattern in the file
  i=0
  while [ $i -lt 100 ]; do
    if grep -q "$2" "$1" 2>/dev/null; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# A fresh pane with a shell, once its prompt shows: keys sent before the shell has set
# up its terminal may be lost.
new_shell() {
  tmux kill-session -t "=$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 80 -y 25 "sh"
  i=0
  while [ $i -lt 100 ]; do
    if tmux capture-pane -p -t "=$session:" | grep -q '[$#] *$'; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

screen_has() {  # pattern: waits up to 10 s for the pattern on the tmux screen
  i=0
  while [ $i -lt 100 ]; do
    if tmux capture-pane -p -t "=$session:" | grep -q "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

# One case: how to end the program (key, TERM, HUP, crash), the exit code expected.
run_case() {
  how=$1 expected=$2
  failures_before=$failures
  rm -f "$work"/*
  new_shell
  printf 'stty -a > %s/child\nexit 3\n' "$work" > "$work/child.sh"
  term=""
  if [ "$how" = foreground ]; then
    # A description with smam, which the end must write.
    term="TERM=xterm-256color"
    # A child that makes itself the terminal's foreground and leaves it so (as a shell
    # with job control killed by SIGKILL does), with automatic margins turned off.
    printf '%s\n' "printf '\\033[?7l'" \
      "python3 -c 'import os, signal; signal.signal(signal.SIGTTOU, signal.SIG_IGN); os.setpgid(0, 0); os.tcsetpgrp(0, os.getpgrp())'" \
      'exit 3' > "$work/child.sh"
  fi
  tmux send-keys -t "=$session:" "stty -a > $work/before; echo ready" Enter
  wait_for "$work/before" "speed" || { echo "FAIL $how: no shell"; failures=$((failures + 1)); return; }
  args=""
  [ "$how" = crash ] && args=crash
  [ "$how" = lazy ] && args=lazy
  [ "$how" = stalled ] && args=flood
  # The program runs in the foreground, as a user runs it; the inner shell gives its pid.
  tmux send-keys -t "=$session:" "$term COMSPEC=/bin/sh SCREEN_DEMO_CHILD=$work/child.sh sh -c 'echo \$\$ > $work/pid; exec $demo $args'; echo \"status \$?\" > $work/status; stty -a > $work/after" Enter
  wait_for "$work/pid" "[0-9]" || { echo "FAIL $how: not started"; failures=$((failures + 1)); return; }
  if [ "$how" != crash ]; then
    screen_has "screen demo" || { echo "FAIL $how: screen not drawn"; failures=$((failures + 1)); }
  fi
  pid=$(cat "$work/pid")
  case $how in
    key|lazy) tmux send-keys -t "=$session:" Escape ;;
    foreground)
      tmux send-keys -t "=$session:" s
      screen_has "child 3" || { echo "FAIL $how: screen not back after the child"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" x
      screen_has "key 120" || { echo "FAIL $how: keys not read after the child"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" Escape ;;
    child)
      tmux send-keys -t "=$session:" s
      if ! wait_for "$work/child" "speed" || ! cmp -s "$work/before" "$work/child"; then
        echo "FAIL $how: the child did not get the terminal's own settings"
        failures=$((failures + 1))
      fi
      screen_has "child 3" || { echo "FAIL $how: screen not back after the child"; failures=$((failures + 1)); }
      screen_has "screen demo" || { echo "FAIL $how: screen not redrawn"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" Escape ;;
    TERM) kill -TERM "$pid" ;;
    HUP) kill -HUP "$pid" ;;
    USR1) kill -USR1 "$pid" ;;
    QUIT) kill -QUIT "$pid" ;;
    stop|ctrlz)
      # Stopped: the terminal is the user's again, the screen left; fg takes it back.
      # By SIGTSTP from elsewhere, or by the terminal's suspend key typed on the screen.
      if [ "$how" = ctrlz ]; then tmux send-keys -t "=$session:" C-z; else kill -TSTP "$pid"; fi
      i=0
      while [ $i -lt 100 ] && ! grep -q '^[0-9]* ([^)]*) T' "/proc/$pid/stat"; do
        sleep 0.1; i=$((i + 1))
      done
      grep -q '^[0-9]* ([^)]*) T' "/proc/$pid/stat" || { echo "FAIL $how: did not stop"; failures=$((failures + 1)); }
      stty -a < "$(tmux display -p -t "=$session:" '#{pane_tty}')" > "$work/stopped"
      if ! cmp -s "$work/before" "$work/stopped"; then
        echo "FAIL $how: terminal settings not given back while stopped"
        diff "$work/before" "$work/stopped"
        failures=$((failures + 1))
      fi
      [ "$(tmux display -p -t "=$session:" '#{alternate_on}')" = 0 ] || { echo "FAIL $how: screen not left while stopped"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" "clear; fg" Enter
      screen_has "screen demo" || { echo "FAIL $how: screen not redrawn after fg"; failures=$((failures + 1)); }
      [ "$(tmux display -p -t "=$session:" '#{alternate_on}')" = 1 ] || { echo "FAIL $how: screen not taken again"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" x
      screen_has "key 120" || { echo "FAIL $how: keys not read after fg"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" Escape
      screen_has "screen_demo: ended with code 0" || { echo "FAIL $how: no end after fg"; failures=$((failures + 1)); }
      tmux send-keys -t "=$session:" "stty -a > $work/after_fg" Enter
      if ! wait_for "$work/after_fg" "speed" || ! cmp -s "$work/before" "$work/after_fg"; then
        echo "FAIL $how: terminal settings differ after the end that followed fg"
        failures=$((failures + 1))
      fi
      ;;
    stalled)
      # The terminal stops reading while the program floods it; SIGTERM must still end it.
      server=$(tmux display -p '#{pid}')
      sleep 0.5
      kill -STOP "$server"
      sleep 2
      kill -TERM "$pid"
      i=0
      while [ $i -lt 100 ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
      if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL $how: still running 10 s after SIGTERM with the terminal stalled"
        failures=$((failures + 1))
      fi
      kill -CONT "$server" ;;
  esac
  if ! wait_for "$work/after" "speed"; then
    echo "FAIL $how: program did not end"
    kill -KILL "$pid" 2>/dev/null
    failures=$((failures + 1))
    return
  fi
  if ! cmp -s "$work/before" "$work/after"; then
    echo "FAIL $how: terminal settings differ after the end"
    diff "$work/before" "$work/after"
    failures=$((failures + 1))
  fi
  if ! grep -q "status $expected" "$work/status"; then
    echo "FAIL $how: $(cat "$work/status"), expected status $expected"
    failures=$((failures + 1))
  fi
  expected_line="ended with code $expected"
  # A terminal that stopped reading may never show the exit line: what it did not take
  # in time is dropped.
  [ "$how" = stalled ] && expected_line=""
  case $how in stop|ctrlz) expected_line="ended with code 0" ;; esac
  if [ -n "$expected_line" ] && ! screen_has "screen_demo: $expected_line"; then
    echo "FAIL $how: no exit line"
    tmux capture-pane -p -t "=$session:"
    failures=$((failures + 1))
  fi
  if [ "$how" = foreground ] && [ "$(tmux display -p -t "=$session:" '#{wrap_flag}')" != 1 ]; then
    echo "FAIL $how: automatic margins left off"
    failures=$((failures + 1))
  fi
  if [ "$how" = lazy ] && ! screen_has "screen demo: press keys"; then
    echo "FAIL $how: the screen's text did not stay behind"
    failures=$((failures + 1))
  fi
  [ $failures -eq "$failures_before" ] && echo "ok $how"
}

run_case key 0
run_case TERM 143
run_case HUP 129
run_case USR1 138
run_case QUIT 131
run_case crash 139
run_case lazy 0
run_case child 0
run_case foreground 0
# A stopped job counts as ended for the shell (status 128 + SIGSTOP); the program's own
# end comes after fg.
run_case stop 147
run_case ctrlz 147

run_case stalled 143

# A terminal that cannot place the cursor: one line on standard error, a non-zero end,
# the terminal untouched.
rm -f "$work"/*
new_shell
tmux send-keys -t "=$session:" "stty -a > $work/before; TERM=dumb $demo 2> $work/err; echo \"status \$?\" > $work/status; stty -a > $work/after" Enter
if wait_for "$work/after" "speed"; then
  if grep -q "status 1" "$work/status" && grep -q "cannot place the cursor" "$work/err" &&
     [ "$(wc -l < "$work/err")" -eq 1 ] && cmp -s "$work/before" "$work/after"; then
    echo "ok dumb"
  else
    echo "FAIL dumb: $(cat "$work/status") / $(cat "$work/err")"
    failures=$((failures + 1))
  fi
else
  echo "FAIL dumb: the program did not end on a terminal it cannot draw on"
  pkill_pid=$(pgrep -f "$demo" | head -1)
  [ -n "$pkill_pid" ] && kill -KILL "$pkill_pid"
  failures=$((failures + 1))
fi

# The terminal closed under the program.
rm -f "$work"/*
tmux kill-session -t "=$session" 2>/dev/null
tmux new-session -d -s "$session" -x 80 -y 25 \
  "SCREEN_DEMO_EXIT_FILE=$work/exit sh -c 'echo \$\$ > $work/pid; exec $demo'"
if wait_for "$work/pid" "[0-9]" && screen_has "screen demo"; then
  pid=$(cat "$work/pid")
  tmux kill-session -t "=$session"
  if wait_for "$work/exit" "ended with code 129"; then
    echo "ok closed"
  else
    echo "FAIL closed: no exit line with code 129: $(cat "$work/exit" 2>/dev/null)"
    kill -KILL "$pid" 2>/dev/null
    failures=$((failures + 1))
  fi
else
  echo "FAIL closed: not started"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all cases passed"
