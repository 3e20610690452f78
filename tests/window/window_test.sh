#!/usr/bin/env bash
# The interactive program in real windows under Xvfb (a 1920x1080 screen).
#   window_test.sh LUMIVANE CLOSE_WINDOW show    the show's window: where it
#       opens for --window, --fullscreen and a full-screen mode the screen
#       lacks; a quick tap of Escape and closing the window end it (exit 0)
#   window_test.sh LUMIVANE CLOSE_WINDOW jump    --from and the jump keys: the
#       show opens part way with its music there (SDL's disk sound driver
#       writes what is heard to a file, matched against a capture's sound);
#       Page Down, Page Up and Home jump while it plays, and Escape ends it
#   window_test.sh LUMIVANE CLOSE_WINDOW speed   P and Space act on picture,
#       sound and clock together: paused, the window keeps its picture and
#       the sound device plays silence; Space held runs the show four times
#       as fast (where the show stopped tells how far it got)
#   window_test.sh LUMIVANE CLOSE_WINDOW dialog  the setup dialog: Enter opens
#       the show at the preselected mode, Escape and closing the dialog end
#       the program without a show window
# Waits are generous: on a busy machine the first frames can take seconds.
set -u
lumivane=$1
close_window=$2
group=$3
show_title="Lumivane - ZOPa"
dialog_title="Tavorin Lumivane - Z.O.P.a."
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
pid=""

fail() {
    echo "FAIL($case): $*"
    if [ -n "$pid" ]; then
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        else
            # It ended by itself: how, tells a crash from a quit.
            wait "$pid"
            echo "  the program had ended with exit status $?"
        fi
        pid=""
    fi
    [ -s "$dir/stderr" ] && sed 's/^/  stderr: /' "$dir/stderr"
    return 1
}

# start ARGS...: runs the program in the temporary folder.
start() {
    (cd "$dir" && exec "$lumivane" "$@" 2>"$dir/stderr") &
    pid=$!
}

# find_window TITLE: the id of the visible window with exactly this title,
# waiting up to 30 s while the program runs.
find_window() {
    local wid
    for _ in $(seq 1 300); do
        wid=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        if [ -n "$wid" ]; then echo "$wid"; return 0; fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# expect_geometry WID X,Y WxH
expect_geometry() {
    local geometry
    geometry=$(xdotool getwindowgeometry "$1")
    grep -q "Position: $2 " <<<"$geometry" && grep -q "Geometry: $3\$" <<<"$geometry" ||
        fail "expected $3 at $2, got: $(tr '\n' ' ' <<<"$geometry")"
}

# expect_exit: the program ends within 30 s with code 0.
expect_exit() {
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then fail "still running"; return 1; fi
    wait "$pid"
    local rc=$?
    pid=""
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# tap WID KEY: down and straight up again, as a quick finger does. When the
# key closes the window (Escape in the dialog), xdotool may press it through
# the X server's test extension and then fail to send the release to the
# window that is gone: the server would hold the key down, and the next
# program's window would see it pressed on focus. So the release is sent
# again without a window.
tap() {
    xdotool key --window "$1" "$2"
    xdotool keyup "$2" 2>/dev/null || true
}

show_case() {
    case=$1
    local wid
    case $case in
    escape-tap)
        start --window --size 1280x720
        wid=$(find_window "$show_title") || { fail "no window appeared"; return 1; }
        # A 1280x720 window on a 1920x1080 screen is centred.
        expect_geometry "$wid" 320,180 1280x720 || return 1
        sleep 1
        tap "$wid" Escape ;;
    close)
        start --window --size 1280x720
        wid=$(find_window "$show_title") || { fail "no window appeared"; return 1; }
        "$close_window" "$show_title" ;;
    fullscreen)
        # The desktop's own mode: the whole screen.
        start --fullscreen
        wid=$(find_window "$show_title") || { fail "no window appeared"; return 1; }
        expect_geometry "$wid" 0,0 1920x1080 || return 1
        tap "$wid" Escape ;;
    missing-mode)
        # Xvfb has one mode: 1024x768 falls back to a centred window, with a line.
        start --fullscreen --size 1024x768 --aspect 4:3
        wid=$(find_window "$show_title") || { fail "no window appeared"; return 1; }
        expect_geometry "$wid" 448,156 1024x768 || return 1
        grep -q "no 1024x768 mode" "$dir/stderr" || { fail "no line about the missing mode"; return 1; }
        tap "$wid" Escape ;;
    esac
    expect_exit || return 1
    echo "ok: $case"
}

dialog_case() {
    case=$1
    local dialog wid
    start
    dialog=$(find_window "$dialog_title") || { fail "no dialog appeared"; return 1; }
    # 174 x 232 dialog units, centred.
    expect_geometry "$dialog" 829,351 261x377 || return 1
    sleep 0.5
    case $case in
    enter)
        tap "$dialog" Return
        # The preselection: the desktop's resolution, in a window.
        wid=$(find_window "$show_title") || { fail "no show window after Enter"; return 1; }
        expect_geometry "$wid" 0,0 1920x1080 || return 1
        tap "$wid" Escape ;;
    escape) tap "$dialog" Escape ;;
    close) "$close_window" "$dialog_title" ;;
    esac
    if [ "$case" != enter ]; then
        # Ended without ever showing the show's window.
        for _ in $(seq 1 300); do
            kill -0 "$pid" 2>/dev/null || break
            [ -n "$(xdotool search --name "^$show_title\$" 2>/dev/null)" ] && { fail "the show's window opened"; return 1; }
            sleep 0.1
        done
    fi
    expect_exit || return 1
    echo "ok: dialog $case"
}

# hex FILE SKIP COUNT: COUNT bytes of FILE from SKIP on, as one line of hex.
hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

# play_from T: opens the show in a window at T s with SDL's disk sound
# driver, which writes what is heard to sound.raw, and waits until the music
# of T + 0.05 s is heard. Sets `wid`, and `heard_at` to the byte of sound.raw
# where that music starts.
play_from() {
    local ref to
    to=$(awk -v t="$1" 'BEGIN { print t + 0.1 }')
    # Words for the laser and the scroller, so that they have nothing to say.
    printf 'JUMP\n' >"$dir/laser.txt"
    printf ' JUMP AROUND\n' >"$dir/scroller.txt"
    # The sound a 60 fps capture has at T: what a jump there plays first.
    (cd "$dir" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$lumivane" \
        --capture ref --size 16x16 --from "$1" --to "$to" 2>>"$dir/stderr") || { fail "no reference capture"; return 1; }
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/sound.raw" start --window --size 640x360 --from "$1"
    wid=$(find_window "$show_title") || { fail "no window appeared"; return 1; }
    # 2 KiB of the reference's sound, 0.05 s in, somewhere in what was heard.
    ref=$(hex "$dir/ref/audio.wav" 8864 2048)
    heard_at=""
    for _ in $(seq 1 300); do
        if [ -s "$dir/sound.raw" ]; then
            heard_at=$(hex "$dir/sound.raw" 0 100000000 | grep -ob "$ref" | head -1 | cut -d: -f1)
            [ -n "$heard_at" ] && break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$heard_at" ] || { fail "the music did not play from $1 s"; return 1; }
    heard_at=$((heard_at / 2))
}

jump_case() {
    case=jump
    local wid heard_at
    play_from 100 || return 1
    for key in Next Next Prior Home; do
        tap "$wid" "$key"
        sleep 1
        kill -0 "$pid" 2>/dev/null || { fail "ended after $key"; return 1; }
    done
    tap "$wid" Escape
    expect_exit || return 1
    if grep -q "^lumivane:" "$dir/stderr"; then fail "complaints on stderr"; return 1; fi
    echo "ok: $case"
}

# grab WID FILE: the window's picture as 8-bit grey, one byte a pixel.
grab() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    ffmpeg -loglevel error -y -f x11grab -video_size "${WIDTH}x${HEIGHT}" -i "${DISPLAY}+${X},${Y}" \
        -frames:v 1 -f rawvideo -pix_fmt gray "$2"
}

# mean_level FILE: the mean of its bytes.
mean_level() { od -An -v -tu1 "$1" | awk '{ for (i = 1; i <= NF; ++i) { s += $i; n++ } } END { printf "%.1f", s / n }'; }

# zero_bytes FILE SKIP: whether every byte of FILE from SKIP on is 0.
zero_bytes() { [ -z "$(od -An -v -tx1 -j "$2" "$1" | tr -d ' \n0')" ]; }

# silences FILE SKIP: the seconds of sound in FILE (16-bit stereo at 44100
# Hz) from byte SKIP on to its last sound, then the length of every silence
# of 0.2 s or more between. (The silence at the end is the stopped show's.)
silences() {
    od -An -v -tx4 -w4 -j "$2" "$1" | awk '
        { ++n; if ($1 == "00000000") { ++z; next } if (z >= 8820) runs = runs " " z / 44100; z = 0 }
        END { print (n - z) / 44100 runs }'
}

# stopped_at: the timeline time of the line a SIGTERM makes the program print.
stopped_at() { sed -n 's/^lumivane: SIGTERM stopped the show at \([0-9.]*\) s.*/\1/p' "$dir/stderr"; }

speed_case() {
    case=speed
    local wid heard_at size level_a level_b t expected heard pause silent fast
    # Inside a stretch of the scroller without a cut (100.57 s to 103.31 s):
    # a pause in the first frame of a shot holds that shot's first step of
    # its fade in from black, which is the picture of that moment but tells
    # nothing. On a slow build (the sanitizers') a frame can take half a
    # second, so the pause comes well before the next cut.
    play_from 101 || return 1
    sleep 0.3

    # P: four seconds of pause, in which nothing moves and nothing sounds
    # (from a second and a half on, by when the slowest build has drawn the
    # frame that saw the key).
    tap "$wid" p
    sleep 1.5
    size=$(stat -c %s "$dir/sound.raw")
    grab "$wid" "$dir/a.raw" || { fail "no screenshot"; return 1; }
    sleep 2
    grab "$wid" "$dir/b.raw" || { fail "no screenshot"; return 1; }
    sleep 0.5
    level_a=$(mean_level "$dir/a.raw")
    level_b=$(mean_level "$dir/b.raw")
    awk -v a="$level_a" 'BEGIN { exit !(a > 2) }' || { fail "the paused picture is black ($level_a)"; return 1; }
    cmp -s "$dir/a.raw" "$dir/b.raw" || { fail "the paused picture changed ($level_a, then $level_b)"; return 1; }
    [ "$(stat -c %s "$dir/sound.raw")" -gt "$size" ] || { fail "the sound device stopped taking sound"; return 1; }
    zero_bytes "$dir/sound.raw" "$size" || { fail "the music played on during the pause"; return 1; }
    tap "$wid" p

    # Space held for two seconds: silent, and the show moves four times as far.
    # (A second and a half of music first, so that the two silences stay two
    # however slowly the frames come.)
    sleep 1.5
    local down up
    xdotool keydown --window "$wid" space
    down=$(date +%s.%N)
    sleep 2
    up=$(date +%s.%N)
    xdotool keyup --window "$wid" space
    sleep 0.5
    kill -TERM "$pid"
    expect_exit || return 1
    t=$(stopped_at)
    [ -n "$t" ] || { fail "no line saying where the show stopped"; return 1; }
    # The sound device's clock: what it took from 101.05 s on, with the
    # pause and the fast-forward as its two silences. The show went on with
    # what was heard and stood still in the pause; while Space was held it
    # ran four times as fast as the wall clock. How long Space was held is
    # known to a tenth of a second (xdotool's own time), which the fast
    # forward makes four tenths: a second either way still tells a show that
    # paused and sped up from one that did neither (3 s and 6 s off).
    read -r heard pause silent _ <<<"$(silences "$dir/sound.raw" "$heard_at")"
    [ -n "$silent" ] || { fail "expected two silences, the pause and the fast-forward: $heard $pause"; return 1; }
    fast=$(awk -v a="$down" -v b="$up" 'BEGIN { print b - a }')
    expected=$(awk -v h="$heard" -v p="$pause" -v s="$silent" -v f="$fast" 'BEGIN { print 101.05 + h - p - s + 4 * f }')
    awk -v t="$t" -v x="$expected" 'BEGIN { d = t - x; exit !(d > -1 && d < 1) }' ||
        { fail "stopped at $t s, expected $expected s (heard $heard s, paused $pause s, Space held $fast s)"; return 1; }
    if grep -v "SIGTERM stopped the show" "$dir/stderr" | grep -q "^lumivane:"; then fail "complaints on stderr"; return 1; fi
    echo "ok: $case (stopped at $t s, expected $expected s: heard $heard s, paused $pause s, Space held $fast s)"
}

status=0
case $group in
show) for c in escape-tap close fullscreen missing-mode; do show_case "$c" || status=1; done ;;
dialog) for c in enter escape close; do dialog_case "$c" || status=1; done ;;
jump) jump_case || status=1 ;;
speed) speed_case || status=1 ;;
*) echo "usage: window_test.sh LUMIVANE CLOSE_WINDOW show|dialog|jump|speed" >&2; exit 2 ;;
esac
exit $status
