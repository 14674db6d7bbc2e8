#!/usr/bin/env bash
# Plays scenario scripts in the window under Xvfb with Mesa's software renderer and checks each
# picture for the signs of a blank or broken frame (tests/window/picture_check.cpp): enough
# colours, enough of the picture with detail, the colours its panels and shapes must show.
# Skips (exit 0) when SDL2 or Xvfb is missing. Builds the release preset unless VYK is given.
#
#   tests/window/run.sh            # build/release/vyk
#   VYK=path/to/vyk tests/window/run.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
here=tests/window

skip() {
  echo "tests/window: skipped: $1 (scripts/setup.sh window installs what it needs)"
  exit 0
}
pkg-config --exists sdl2 2>/dev/null || [[ -f /usr/include/SDL2/SDL.h ]] || skip "SDL2 is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xvfb-run >/dev/null || skip "xvfb-run is not installed"

if [[ -z "${VYK:-}" ]]; then
  cmake --preset release >/dev/null || exit 1
  cmake --build --preset release -j "$(nproc)" --target vyk vyk_picture_check >/dev/null || exit 1
  VYK=build/release/vyk
fi
check="$(dirname "$VYK")/vyk_picture_check"
[[ -x "$check" ]] || { echo "tests/window: $check is missing (the build has no window)"; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
# A sanitizer build of vyk: the system's D-Bus and GL driver libraries keep allocations to the
# end (the driver is unloaded before the leak check), which are not this program's leaks.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
passed=0 failed=0
# xvfb-run with an authority file of ours in $out: left to make and remove a folder of its own,
# xvfb-run now and then fails its clean-up under load (exit 5), after the game ended well.
xvfb() {
  local auth
  auth=$(mktemp "$out/xauth.XXXXXX")
  xvfb-run -f "$auth" "$@"
}

# run_one NAME EXPECTED_EXIT DISPLAY -- VYK_PLAY_ARGS... -- PICTURE_CHECKS...
# Prints one "ok" or "FAIL" line (and the log of a failure).
run_one() {
  local name=$1 want=$2 display=$3
  shift 4
  local args=() checks=()
  while (($#)) && [[ $1 != -- ]]; do args+=("$1"); shift; done
  (($#)) && shift
  checks=("$@")
  local log="$out/$name.log"
  xvfb -a -n "$display" -s "-screen 0 ${SCREEN:-1280x720}x24" "$VYK" play "${args[@]}" \
    --screenshot "$out/$name.png" >"$log" 2>&1
  local code=$?
  if [[ $code -ne $want ]]; then
    echo "FAIL $name: vyk play exited $code, expected $want"
    sed 's/^/    /' "$log"
    return
  fi
  if ! "$check" "$out/$name.png" "${checks[@]}" >"$out/$name.check" 2>&1; then
    echo "FAIL $name: the picture does not hold"
    sed 's/^/    /' "$out/$name.check"
    [[ -n "${VYK_KEEP_PICTURES:-}" ]] && cp "$out/$name.png" "$VYK_KEEP_PICTURES/"
    return
  fi
  echo "ok   $name: $(cat "$out/$name.check")"
  [[ -n "${VYK_KEEP_PICTURES:-}" ]] && cp "$out/$name.png" "$VYK_KEEP_PICTURES/"
}

# run NAME EXPECTED_EXIT -- VYK_PLAY_ARGS... -- PICTURE_CHECKS...
# The pictures are taken side by side, a job per core (VYK_WINDOW_JOBS), each on a display of its
# own; flush_runs waits for them and prints their results in the order they were asked for.
window_jobs=${VYK_WINDOW_JOBS:-$(nproc)}
queued=()
run() {
  while (($(jobs -rp | wc -l) >= window_jobs)); do wait -n; done
  local name=$1 want=$2
  shift 2
  # SCREEN=WxH before `run`: the virtual display's size, for a window larger than 1280x720.
  SCREEN=${SCREEN:-1280x720} run_one "$name" "$want" $((300 + ${#queued[@]} * 4)) "$@" \
    >"$out/$name.result" 2>&1 &
  queued+=("$name")
}
flush_runs() {
  wait
  local name
  for name in "${queued[@]}"; do
    cat "$out/$name.result"
    if [[ $(head -c 5 "$out/$name.result") == "ok   " ]]; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
  done
  queued=()
}

# The test scene: a panel with buttons, a slider, wrapped text, a loading bar at 40 %, a faded
# group and shapes under a camera and a light, and a jet of violet particles whose light adds to
# the ground's green (fab4ff: no shape or panel has that colour), and the minimap in the bottom left
# corner with the player's cyan arrow and the crate's blue icon, the walker's soft shadow on the
# ground (a darker green), and no trace of the pick-up zone's green trigger box.
run scene-ui-and-shapes 0 -- --script "$here/basic.vyk" --scenes scenes -- \
  --size 1280x720 --colours 300 --detail 0.3 \
  --has 1f3a68/30/0.1 --has ff00cc/12/0.005 --has 202020/6/0.005 --has 4f9a3c/70/0.1 \
  --has ffffff/40/0.002 --has ffd966/40/0.001 --has fab4ff/30/0.003 \
  --has 00ffea/24/0.0001 --has 2050ff/24/0.0001 --has 44863a/14/0.0002 --lacks 00ff40/30/0.0005

# The same at a phone-like size: everything follows the window.
run scene-small-window 0 -- --script "$here/basic.vyk" --scenes scenes --size 854x480 -- \
  --size 854x480 --colours 200 --detail 0.3 --has 1f3a68/30/0.1 --has ff00cc/12/0.005

# The game's own scenes: a returning player's main menu, then the loading screen of the
# gangster hunt, its title and bar in amber, under the large banner the loading screen shows.
run game-menu-to-loading 0 -- --script "$here/menu-loading.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.05 --has f2b01e/40/0.004 --has f5e599/8/0.1

# The start screen before the menu: the amber title, the white spinner and "LOADING", not a blank.
run start-loading 0 -- --script "$here/start-loading.vyk" -- --size 1280x720 --colours 20 \
  --has f2b01e/30/0.003 --has ffffff/30/0.0006

# Held at the frame rate a script is heard: through SDL's silent driver, and with no sound
# device at all the game plays on in silence.
SDL_AUDIODRIVER=dummy run sound-dummy-driver 0 -- --script "$here/basic.vyk" --scenes scenes \
  --watch -- --colours 300 --has 1f3a68/30/0.1
SDL_AUDIODRIVER=no-such-driver run sound-no-device 0 -- --script "$here/basic.vyk" \
  --scenes scenes --watch -- --colours 300 --has 1f3a68/30/0.1

# Free roam heard: the script plays at the frame rate into SDL's disk audio driver, and the game's
# trace of the sounds it started is checked against the output (tests/window/sound_check.py): the
# city's music, the footsteps, the pistol's shot and its hit, the car's engine each started and
# heard in the mix, the music and the shot standing out of the output where they start.
# sound_play NAME SCRIPT [--peak-below P]
sound_play() {
  local name=$1 script=$2 raw="$out/$1.raw" trace="$out/$1.trace"
  shift 2
  if ! SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" VYK_SOUND_TRACE="$trace" \
    xvfb -a -s "-screen 0 1280x720x24" "$VYK" play --watch --script "$here/$script" \
    >"$out/$name.log" 2>&1; then
    echo "FAIL $name: vyk play failed"
    sed 's/^/    /' "$out/$name.log"
    failed=$((failed + 1))
    return
  fi
  if ! python3 "$here/sound_check.py" "$@" "$raw" "$trace" clip:city_theme/3 play:pistol/1.5 \
    play:impact play:step play:car-engine >"$out/$name.check" 2>&1; then
    echo "FAIL $name: the sound does not hold"
    sed 's/^/    /' "$out/$name.check"
    failed=$((failed + 1))
    return
  fi
  echo "ok   $name: $(cat "$out/$name.check")"
  passed=$((passed + 1))
}

# A failing expectation still leaves a picture and the script's exit code.
run failing-script 1 -- --script "$here/fails.vyk" --scenes scenes -- --colours 100

# Free roam's car showroom open: the shop's amber title and buttons over the shop camera's view
# of the glass hall, the red roadster (its lit top and its shaded side) on its display.
run city-showroom 0 -- --script "$here/showroom.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.05 --has f2b01e/40/0.03 --has 5e84a1/30/0.1 \
  --has 7e271f/30/0.002 --has f94e3d/30/0.001

# A power attack in the city: Vega's red ray hits the building ahead in red sparks and a flash
# (f53535 and the glow's f06a6a: nothing else in the street has them), her five power buttons
# down the left edge (blue, green, pink; 64 units high since they share the edge with the
# minimap, and in this view the pink one lies over the bright pavement).
run power-attack-city 0 -- --script "$here/power-attack.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.2 --has f53535/16/0.00012 --has f06a6a/20/0.00002 \
  --has 3372e1/12/0.0015 --has 40c15a/12/0.0015 --has df51b2/12/0.0015

# The tank mission of story level 3: the mission's fire button, red, big in the lower right.
run story-tank-mission 0 -- --script "$here/tank-mission.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.05 --has d8342c/30/0.02

# Each seat in the city, played through the menus by the bot and the seat buttons. Every seat's
# controls have an accent colour no other seat shows (on foot the orange fire pad, in the car the
# green pedal, the tank's violet gun pad, the helicopter's magenta climb and descent pads), so a
# frame of the wrong seat, or of no HUD, fails; the cash's green shows in every seat.
seats=(ff5a1f 14c850 a040ff c81e96)
lacks_but() { for c in "${seats[@]}"; do [[ $c == "$1" ]] || printf -- '--lacks %s/14/0.0005 ' "$c"; done; }
# shellcheck disable=SC2046
# On foot the health bar is full (its ef3f5a) and no pay has risen yet (no popup gold).
run city-on-foot 0 -- --script "$here/city-foot.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has ff5a1f/14/0.008 --has f2b01e/14/0.01 --has 3dd66b/14/0.0005 \
  --has ffffff/14/0.005 --has ef3f5a/10/0.003 --lacks ffdb45/16/0.0003 --has 8fb8de/24/0.01 \
  $(lacks_but ff5a1f)
# The status after shots, a hit and a pay: "+200" in gold over the crosshair, and the health bar
# flashing pale with the hit (none of its resting ef3f5a).
run city-hud-status 0 -- --script "$here/city-hud.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has ffdb45/16/0.0004 --lacks ef3f5a/10/0.002 --has ff5a1f/14/0.008
# The fights' feedback, each picture checked where it shows (the rectangles in window pixels):
# a pistol shot's muzzle flash glowing round the raised gun hand; a thug hit (story level 1) drawn
# pale red for a moment; the tank's cannon (story level 3) with its flash and the shell's tracer
# running from the barrel, the reticle on the guard and the kill's gold "+200"; the fighter
# crouched (its head low, none where a standing head is) and dead on its back (the shirt along
# the ground, no head up); a story objective off the map (level 2's safehouse) as a gold arrow on
# the minimap's edge (its gold, ffd633, is the objective's alone).
run fight-shot 0 -- --script "$here/fight-shot.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has 888888/8/0.008@580,320,80,60 --has ff5a1f/14/0.008
run fight-hit 0 -- --script "$here/fight-hit.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has 401818/8/0.3@600,320,70,120
run tank-fire 0 -- --script "$here/tank-fire.vyk" -- --size 1280x720 --colours 200 \
  --detail 0.3 --has f8f8d0/10/0.002@630,250,80,130 --has f8d860/10/0.01@630,250,80,130 \
  --has ffd633/16/0.00005 --has ffdb45/16/0.0004
run fight-crouch 0 -- --script "$here/fight-crouch.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has 504038/14/0.1@530,365,60,55 --lacks 504038/12/0.02@515,290,70,60
run fight-death 0 -- --script "$here/fight-death.vyk" -- --size 1280x720 --colours 200 \
  --detail 0.3 --has f85040/16/0.1@380,540,340,80 --lacks 504038/12/0.02@515,290,70,60
run story-objective 0 -- --script "$here/story-objective.vyk" -- --size 1280x720 --colours 200 \
  --detail 0.3 --has ffd633/16/0.00005

# Driving with the arrows, and with the wheel (its amber rim turned in place of the arrows).
# shellcheck disable=SC2046
run city-driving 0 -- --script "$here/city-drive.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has 14c850/14/0.008 --has b8262a/14/0.005 --has 2ec4f2/14/0.003 \
  --has 3dd66b/14/0.0005 --lacks ffd24a/10/0.0005 $(lacks_but 14c850)
# shellcheck disable=SC2046
run city-driving-wheel 0 -- --script "$here/city-wheel.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.3 --has 14c850/14/0.008 --has ffd24a/10/0.002 $(lacks_but 14c850)
# The tank's gold reticle where its barrel points, down the street ahead.
# shellcheck disable=SC2046
run city-tank 0 -- --script "$here/city-tank.vyk" -- --size 1280x720 --colours 300 \
  --detail 0.4 --has a040ff/14/0.003 --has d8342c/14/0.01 --has 3dd66b/14/0.0005 \
  --has f8d860/10/0.01@600,210,80,90 $(lacks_but a040ff)
# shellcheck disable=SC2046
run city-helicopter-in-the-air 0 -- --script "$here/city-heli.vyk" -- --size 1280x720 \
  --colours 300 --detail 0.4 --has c81e96/14/0.006 --has 3dd66b/14/0.0005 $(lacks_but c81e96)
# Level complete: the end panel's amber buttons and white title over the city; no seat's
# controls and no cash (the HUD is hidden).
# shellcheck disable=SC2046
run level-complete 0 -- --script "$here/level-complete.vyk" -- --size 1280x720 --colours 200 \
  --detail 0.3 --has f2b01e/14/0.02 --has ffffff/14/0.003 --lacks 3dd66b/14/0.0002 \
  $(lacks_but none)

# Night in the city: a night-blue sky (none of the day's 8fb8de) over dim streets, the lamps lit.
run city-night 0 -- --script "$here/city-night.vyk" -- --size 1280x720 --colours 200 \
  --detail 0.3 --has 0b1330/20/0.02 --lacks 8fb8de/24/0.001 --has ff5a1f/14/0.008

# Free roam's gun shop open on the shotgun with 2000 cash: the shop's camera fills the screen (none
# of the city's sky), the rack's board with the dark guns on it, the gold title, arrows and marker,
# the buy button dull red (the shotgun costs 3000), none of its green.
run gun-shop-open 0 -- --script "$here/gun-shop.vyk" -- \
  --size 1280x720 --colours 100 --detail 0.3 --has 9e4d42/16/0.01 --lacks 3d8a3a/16/0.002 \
  --has f2b01e/24/0.02 --has 524c40/24/0.15 --has 1b1c1e/16/0.003 --lacks 8fb8de/24/0.01

# The main menu's volume dragged to 40 %: the slider's blue fill beside the switches.
run menu-volume 0 -- --script "$here/menu-volume.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.05 --has 4ca8ff/16/0.0005 --has f2b01e/24/0.02

# The character shop on Vega with no cash: her health and speed as blue bars, the buy button dull
# red.
run character-shop 0 -- --script "$here/character-shop.vyk" -- \
  --size 1280x720 --colours 40 --detail 0.05 --has 4ca8ff/16/0.004 --has 9e4d42/16/0.004

# A car for sale walked up to with 1000 cash: its yellow sign with the price in dark figures over
# the car, and the offer's buy button with the price, dull red (the car costs 1500).
run street-car-sale 0 -- --script "$here/street-car.vyk" -- \
  --size 1280x720 --colours 200 --detail 0.3 --has 9e4d42/16/0.004 --has 3dd66b/14/0.0005

# The layout rule at the phone screens (each script also checks it headless with `expect layout`
# at 16:9, 19.5:9, 4:3 and 1280x720): the on foot HUD on a 4:3 and a 19.5:9 phone, the briefing
# on its dark card (232c3f) with its amber OK, pause's CONTROLS drawn alone, the revive offer with
# its grey NO THANKS, and the tutorial's tenth step with the controls learnt lit green.
SCREEN=2400x1200 run layout-foot-4-3 0 -- --script "$here/city-foot.vyk" --size 1440x1080 -- \
  --size 1440x1080 --colours 300 --detail 0.4 --has ff5a1f/14/0.008 --has 3dd66b/14/0.0005
SCREEN=2400x1200 run layout-foot-19-5-9 0 -- --script "$here/city-foot.vyk" --size 2340x1080 -- \
  --size 2340x1080 --colours 300 --detail 0.4 --has ff5a1f/14/0.005 --has 3dd66b/14/0.0003
SCREEN=2400x1200 run layout-briefing-4-3 0 -- --script "$here/briefing.vyk" --size 1440x1080 -- \
  --size 1440x1080 --colours 20 --has 232c3f/10/0.3 --has f2b01e/30/0.01 --lacks ff5a1f/14/0.0005
SCREEN=2400x1200 run layout-pause-controls 0 -- --script "$here/pause-controls.vyk" \
  --size 2340x1080 -- --size 2340x1080 --colours 20 --has f2b01e/30/0.03 --lacks ff5a1f/14/0.0005
run layout-revive 0 -- --script "$here/revive.vyk" -- --size 1280x720 --colours 20 \
  --has 8d99a6/20/0.01 --has f2b01e/30/0.01 --lacks ff5a1f/14/0.0005
SCREEN=2400x1200 run layout-tutorial-4-3 0 -- --script "$here/tutorial.vyk" --size 1440x1080 -- \
  --size 1440x1080 --colours 20 --has 2e9a58/20/0.02 --has 232c3f/10/0.03

# A session recorded in the window (tests/recordings/) replayed in the window up to the tester's
# mark: the car's seat, its green pedal and the cash, as the tester saw them there.
run recording-to-mark 0 -- --script tests/recordings/free-roam-drive.vyk --until-mark 1 -- \
  --size 1280x720 --colours 200 --detail 0.3 --has 14c850/14/0.008 --has 3dd66b/14/0.0005

flush_runs
# Heard in real time and played by xdotool with pauses: each alone, after the pictures.
sound_play sound-in-play sound-play.vyk
# The same with the player's volume stored at a quarter: every sound is still started and in the
# mix, and the whole output (music and effects) stays under a third of full scale, where at full
# volume it peaks near 0.9.
sound_play sound-at-quarter-volume sound-volume.vyk --peak-below 0.33

# A session recorded while it is played (keys and a click sent by xdotool when it is there, no
# input otherwise) replays headless to the state the window wrote at its end.
xvfb -a -s "-screen 0 1280x720x24" bash -c '
  "$0" play --prefs "$1/rec.db" --frames 400 --record "$1/rec.vyk" & pid=$!
  if command -v xdotool >/dev/null; then
    sleep 2
    xdotool keydown w; sleep 0.5; xdotool keyup w
    xdotool mousemove 640 360 mousedown 1; sleep 0.2; xdotool mousemove 700 380; sleep 0.2
    xdotool mouseup 1; xdotool key space
  fi
  wait $pid' "$VYK" "$out" >"$out/record.log" 2>&1
code=$?
if [[ $code -ne 0 ]] || ! grep -q "^expect scene " "$out/rec.vyk" 2>/dev/null; then
  echo "FAIL record: vyk play --record exited $code, or wrote no expectations"
  sed 's/^/    /' "$out/record.log" | cut -c1-300
  failed=$((failed + 1))
elif ! "$VYK" run --script "$out/rec.vyk" >"$out/replay.log" 2>&1; then
  echo "FAIL record: the recording does not replay"
  sed 's/^/    /' "$out/replay.log" | cut -c1-300
  failed=$((failed + 1))
else
  echo "ok   record: $(grep -c . "$out/rec.vyk") lines; $(cat "$out/replay.log")"
  passed=$((passed + 1))
fi

# A key let go behind an overlay is let go: W held on the menu, Play pressed (an interstitial
# comes up), W let go under it, the ad closed. The recording says so, and replays.
if command -v xdotool >/dev/null; then
  {
    echo 'set string FirstTime "False"'
    echo 'set string Consent "True"'
    echo 'set int Tutorial 1'
    echo 'set int Claimreward 1'
  } >"$out/menu-store.vyk"
  "$VYK" run --script "$out/menu-store.vyk" --prefs "$out/keys.db" >/dev/null 2>&1
  xvfb -a -s "-screen 0 1280x720x24" bash -c '
    "$0" play --prefs "$1/keys.db" --record "$1/keys.vyk" & pid=$!
    sleep 8
    xdotool keydown w; sleep 0.3
    xdotool mousemove 640 313 mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 2
    xdotool keyup w; sleep 0.5
    xdotool mousemove 1165 54 mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.5
    # Leaving asks first: Escape, then Enter for QUIT.
    xdotool key Escape; sleep 0.3; xdotool key Return
    wait $pid' "$VYK" "$out" >"$out/keys.log" 2>&1
  code=$?
  order=$(grep -E "^(down Forward|up Forward|press-at .*/Play\"|answer close)$" "$out/keys.vyk" 2>/dev/null |
    sed 's/^press-at .*/press/' | tr '\n' ' ')
  if [[ $code -ne 0 || $order != "down Forward press up Forward answer close " ]]; then
    echo "FAIL keys-behind-overlay: exit $code, recorded: $order"
    sed 's/^/    /' "$out/keys.log" | cut -c1-300
    failed=$((failed + 1))
  elif ! "$VYK" run --script "$out/keys.vyk" >"$out/keys-replay.log" 2>&1; then
    echo "FAIL keys-behind-overlay: the recording does not replay"
    sed 's/^/    /' "$out/keys-replay.log" | cut -c1-300
    failed=$((failed + 1))
  else
    echo "ok   keys-behind-overlay: $order"
    passed=$((passed + 1))
  fi
else
  echo "skip keys-behind-overlay: xdotool is not installed"
fi

# A save that fails: the window shows why over the game, and the script ends with exit 2. The
# first save fits under the file size limit, the large value after it does not.
{
  echo "set int vyk_PointHoard 1000"
  echo "frames 2"
  printf 'set string vyk_pad "%0200000d"\n' 0
  echo "frames 1"
} >"$out/cannot-save.vyk"
xvfb -a -s "-screen 0 1280x720x24" bash -c 'ulimit -f 120 && exec "$0" "$@"' "$VYK" play \
  --script "$out/cannot-save.vyk" --prefs "$out/cannot-save.db" \
  --screenshot "$out/cannot-save.png" >"$out/cannot-save.log" 2>&1
code=$?
if [[ $code -ne 2 ]] || ! grep -q "the game cannot save: .*the file size limit is reached" "$out/cannot-save.log"; then
  echo "FAIL cannot-save: vyk play exited $code, expected 2 and the reason"
  sed 's/^/    /' "$out/cannot-save.log" | cut -c1-300
  failed=$((failed + 1))
elif ! "$check" "$out/cannot-save.png" --has 8c140d/40/0.05 >"$out/cannot-save.check" 2>&1; then
  echo "FAIL cannot-save: the notice is not in the picture"
  sed 's/^/    /' "$out/cannot-save.check"
  failed=$((failed + 1))
else
  echo "ok   cannot-save: $(cat "$out/cannot-save.check")"
  passed=$((passed + 1))
fi
[[ -n "${VYK_KEEP_PICTURES:-}" ]] && cp "$out/cannot-save.png" "$VYK_KEEP_PICTURES/"

# The game played on a disk with room to open the store but not to save: vyk play shows the
# notice and exits non-zero with the reason. Needs a mount namespace of its own (root).
if unshare -m true 2>/dev/null; then
  mkdir -p "$out/disk"
  echo "set int vyk_PointHoard 1000" >"$out/make-store.vyk"
  unshare -m bash -c '
    mount -t tmpfs -o size=64k tmpfs "$1" || exit 77
    "$0" run --script "$2" --prefs "$1/p.db" >/dev/null 2>&1 || exit 78
    # Room for the index file of an open store (8 pages) and one page more, no more.
    avail=$(df --output=avail -B4096 "$1" | tail -1)
    dd if=/dev/zero of="$1/filler" bs=4096 count=$((avail - 9)) 2>/dev/null
    exec xvfb-run -f "$1/../full-disk.xauth" -a -s "-screen 0 1280x720x24" "$0" play --prefs "$1/p.db" --frames 30 \
      --screenshot "$3"' "$VYK" "$out/disk" "$out/make-store.vyk" "$out/full-disk.png" \
    >"$out/full-disk.log" 2>&1
  code=$?
  if ((code == 77 || code == 78)); then
    echo "skip full-disk: no tmpfs to play on ($code)"
  elif ((code == 0)) || ! grep -q "could not save: .*the disk is full" "$out/full-disk.log"; then
    echo "FAIL full-disk: vyk play exited $code, expected non-zero and the reason"
    sed 's/^/    /' "$out/full-disk.log" | cut -c1-300
    failed=$((failed + 1))
  elif ! "$check" "$out/full-disk.png" --has 8c140d/40/0.05 >"$out/full-disk.check" 2>&1; then
    echo "FAIL full-disk: the notice is not in the picture"
    sed 's/^/    /' "$out/full-disk.check"
    failed=$((failed + 1))
  else
    echo "ok   full-disk: exit $code; $(cat "$out/full-disk.check")"
    passed=$((passed + 1))
  fi
  [[ -n "${VYK_KEEP_PICTURES:-}" && -f "$out/full-disk.png" ]] && cp "$out/full-disk.png" "$VYK_KEEP_PICTURES/"
fi

# Without a display vyk play says so and how to run headless.
if msg=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$VYK" play --prefs "$out/p.db" 2>&1); then
  echo "FAIL no-display: vyk play succeeded without a display"
  failed=$((failed + 1))
elif [[ $msg != *"no display"*"vyk run --script"* ]]; then
  echo "FAIL no-display: unexpected message: $msg"
  failed=$((failed + 1))
else
  echo "ok   no-display: $msg"
  passed=$((passed + 1))
fi

echo "window: $passed passed, $failed failed"
((failed == 0))
