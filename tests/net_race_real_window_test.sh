#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Races between two real windows over the network (run under xvfb-run),
# each game with its own runtime, config and state folders, on 127.0.0.1
# only. The host (player 1, its own name and character, the short board) is
# started with --host; the guest (player 2) presses N and picks the host from
# the games it heard announced to 127.255.255.255. A person on each side
# presses Return in their own window until both have the result; both keep
# the race, the two files are the same bytes, and the simulator plays them to
# the same outcome. Then, back at the title, the host presses N to host
# again and the guest types the address of a seeded relay that delays and
# jitters the stream; the relay cuts the link for 3 s mid-race, both sides
# wait, the race resumes where it stood, and both keep the same race again.
# Around them: an address with nobody is told once and the guest stays at
# its title; a third race whose link stays cut is ended by Esc on each side
# once the wait is over, and nothing is kept.
#   net_race_real_window_test.sh GAME PACK_TOOL SIM DATA_DIR
set -euo pipefail
game=$1 pack=$2 sim=$3 data=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
# shellcheck source=x11_helpers.sh
. "$here/x11_helpers.sh"
# shellcheck source=net_helpers.sh
. "$here/net_helpers.sh"
host_port=$(free_port)

# Each side's own folders and settings: its player's name, a short drop wait.
make_side host "$host_port" 'dropWaitSeconds=4\n[player1]\nname=Hosuto\n'
make_side guest "$host_port" 'dropWaitSeconds=4\n[player2]\nname=Gesuto\n'
(cd "$work/host" && short_board "$pack")

# The relay: 30 ms each way with up to 20 ms of jitter; it ends by itself.
cut=$work/cut
start_relay --to "$host_port" --delay 30 --jitter 20 --seed 37 --cut "$cut" --lifetime 280

# The windows told apart by when they came: the guest starts once the
# host's window is up.
start_game host --host "$host_port"
host_pid=$pid
host_win=$(wait_window --onlyvisible --name '^Form1$') || fail "no host window"
start_game guest
guest_pid=$pid
other_window() {
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    case " $2 " in *" $w "*) ;; *) echo "$w"; return 0 ;; esac
  done
  return 1
}
guest_win=
for _ in $(seq 200); do
  guest_win=$(other_window '^Form1$' "$host_win") && break
  sleep 0.05
done
[ -n "$guest_win" ] || fail "no guest window"
said() { grep -v 'XDG_RUNTIME_DIR\|XGetInputFocus' "$work/$1/game.err" || true; }
alive() {
  kill -0 "$host_pid" 2>/dev/null || fail "the host ended: $(said host)"
  kill -0 "$guest_pid" 2>/dev/null || fail "the guest ended: $(said guest)"
}
# key WINDOW KEYS...: keys typed into a window of the game.
key() {
  local win=$1
  shift
  xdotool windowfocus --sync "$win" key "$@" 2>/dev/null || true
}

# Whether the host waits on its port.
listening() { ss -Hltn "sport = :$host_port" 2>/dev/null | grep -q .; }

# N on the title opens the network panel; the guest types the address.
net_panel() {
  for _ in $(seq 50); do
    key "$1" n
    sleep 0.2
    # The panel: a window with a caption that is neither game window.
    other_window . "$host_win $guest_win" && return 0
  done
  return 1
}
join_typed() { join_at "127.0.0.1:$relay_port"; }
# The guest presses N and chooses the first game it heard.
join_heard() {
  local panel
  panel=$(net_panel "$guest_win") || fail "N opened no network panel: $(said guest)"
  key "$panel" Tab  # the games heard
  for _ in $(seq 50); do
    key "$panel" Down Return
    sleep 0.2
    xwininfo -id "$panel" 2>/dev/null | grep -q IsViewable || return 0
  done
  fail "no game heard in ten seconds: $(said host) $(said guest)"
}
host_from_panel() {
  local panel
  panel=$(net_panel "$host_win") || fail "N opened no network panel: $(said host)"
  key "$panel" Return  # "部屋を作る" has the focus
}

kept() { find "$work/$1/state/marupeko/replays" -name '*.mprp' 2>/dev/null | sort; }
kept_count() { kept "$1" | wc -l; }
# race_to_result N: both persons press Return in their own windows until
# each side has kept N races (at most three minutes); with a cut file
# armed, the link is cut once the race is well under way.
race_to_result() {
  local want=$1 cut_after=${2:-0} started=$SECONDS presses=0
  until [ "$(kept_count host)" -ge "$want" ] && [ "$(kept_count guest)" -ge "$want" ]; do
    if [ $((SECONDS - started)) -ge ${RACE_WAIT:-180} ]; then
      [ -z "${MARUPEKO_SHOTS:-}" ] || import -window root "$MARUPEKO_SHOTS/net-stuck.png"
      fail "no result after three minutes: host: $(said host) guest: $(said guest) relay: $(cat "$work/relay.out")"
    fi
    alive
    key "$host_win" Return
    key "$guest_win" Return
    presses=$((presses + 1))
    if [ "$cut_after" -gt 0 ] && [ "$presses" = "$cut_after" ]; then echo 3 >"$cut"; fi
    sleep 0.15
  done
}
same_race() {
  local a b
  a=$(kept host | tail -1) b=$(kept guest | tail -1)
  cmp -s "$a" "$b" || fail "the two sides kept different races: $a $b"
  "$sim" --replay "$a" >"$work/sim.out" 2>&1 || fail "the simulator: $(cat "$work/sim.out")"
  grep -q '^replay: matches' "$work/sim.out" || fail "the simulator: $(cat "$work/sim.out")"
}

# Nobody at an address: one message, and the guest is back at its title.
join_at() {
  local panel
  panel=$(net_panel "$guest_win") || fail "N opened no network panel: $(said guest)"
  key "$panel" Tab Tab ctrl+a  # past the games heard to the address box
  xdotool windowfocus --sync "$panel" type "$1"
  key "$panel" Return
}
join_at "127.0.0.1:$(free_port)"
box=$(wait_window --onlyvisible --name '^marupeko$') || fail "no message for an address with nobody"
grep -q '誰もいません' "$work/guest/game.err" || fail "the guest did not say nobody was there: $(said guest)"
key "$box" Return
poll 10 eval '! xwininfo -id "$box" 2>/dev/null | grep -q IsViewable' || fail "the message stayed up"
echo "nobody at an address: told once, back to the title"

# The first race: hosted from the command line, joined from the games heard
# (the host announces itself to 127.255.255.255), straight to the host.
poll 30 listening || fail "the host does not wait on port $host_port: $(said host)"
join_heard
race_to_result 1
same_race
echo "from the games heard: both sides kept the same race ($(stat -c %s "$(kept host | tail -1)") bytes)"

# Back to the title on both sides, then a race through the relay, joined by
# a typed address, with its link cut.
back_to_titles() {
  for win in "$host_win" "$guest_win"; do
    key "$win" F10
    poll 10 menu_open || fail "F10 opened no menu"
    key "$win" Up Return  # "タイトルへ戻る"
    poll 10 menu_closed || fail "the menu stayed open"
  done
}
back_to_titles
poll 10 eval '! listening' || fail "the host still waits on its port"
host_from_panel
poll 10 listening || fail "the host does not wait on port $host_port again: $(said host)"
join_typed
race_to_result 2 40
grep -q 'the link dropped' "$work/host/game.err" || fail "the host never saw the link drop"
grep -q 'the link is back' "$work/host/game.err" || fail "the host never saw the link come back"
grep -q 'cut for' "$work/relay.out" || fail "the relay never cut the link"
same_race
echo "a cut of 3 s mid-race: the race resumed; both sides kept the same race"
# A third race whose link stays cut: once the wait (4 s here) is over, Esc
# ends it on each side, nobody wins and nothing is kept.
back_to_titles
poll 10 eval '! listening' || fail "the host still waits on its port"
host_from_panel
poll 10 listening || fail "the host does not wait on port $host_port again: $(said host)"
join_typed
for _ in $(seq 30); do
  alive
  key "$host_win" Return
  key "$guest_win" Return
  sleep 0.15
done
echo 60 >"$cut"
ended() { grep -q 'ended before its result' "$work/$1/game.err"; }
for side in host guest; do
  win=$host_win
  [ "$side" = host ] || win=$guest_win
  for _ in $(seq 100); do
    ended "$side" && break
    key "$win" Escape
    sleep 0.2
  done
  ended "$side" || fail "Esc did not end the race on the $side: $(said "$side")"
done
[ "$(kept_count host)" = 2 ] && [ "$(kept_count guest)" = 2 ] || fail "a race ended without a result was kept"
echo "a link down past the wait: Esc ended the race on both sides, nothing kept"

for side in host guest; do
  if said "$side" | grep -v 'the link\|the race over the network'; then fail "the $side said the above"; fi
done
