# shellcheck shell=bash
# Functions for scripts that play the real game in a window under Xvfb with xdotool: the local server, the display,
# the window, keys, clicks, screenshots and the game's log. Sourcing it defines functions and nothing else.
#
# They work on these variables, set by the caller (a script with two games switches them between calls):
#   out     folder for screenshots and logs
#   bin     folder of the built programs (for start_server)
#   log     the game's log file
#   game    process id that lives as long as the game does
#   window  X id of the game's shown window (set by find_window)
#   channel the game's test channel file (./run --test-channel "$channel"), which lib/channel.py reads
# and count failed checks in `failures`.

# pass WHAT, fail WHAT: one line of the script's report; fail counts.
pass() { echo "ok      $*"; }
fail() {
    echo "FAILED  $*"
    failures=$((failures + 1))
}
# check WHAT COMMAND...: runs the command and reports WHAT as ok or FAILED by its status; a failed one leaves the
# display's screenshot as OUT/failed_N.png and names it.
check() {
    local what=$1
    shift
    if "$@"; then
        pass "$what"
    else
        fail "$what"
        [ -n "${DISPLAY:-}" ] && shot "failed_$failures" 2> /dev/null && echo "        its screen: $out/failed_$failures.png"
    fi
    return 0
}

# answers [PORT]: whether something accepts connections on that loopback port (default 8080, the game port); with
# `server_netns` set, on `server_host` in that network namespace.
answers() {
    if [ -n "${server_netns:-}" ]; then
        ip netns exec "$server_netns" timeout 5 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$server_host" "${1:-8080}" 2>/dev/null
    else
        (exec 3<>"/dev/tcp/127.0.0.1/${1:-8080}") 2>/dev/null
    fi
}
# refused [PORT]: whether nothing accepts them there.
refused() { ! answers "$@"; }

# started_at PID: when that process started, in clock ticks since boot; empty when it is gone.
started_at() { sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f20; }
# track PID...: processes that cleanup ends, each with its start, so that an id that a new process took meanwhile is
# left alone: ids come round again within minutes where many short processes run.
track() {
    declare -gA pid_started
    local pid
    for pid; do
        pids+=("$pid")
        pid_started[$pid]=$(started_at "$pid")
    done
}
# descendants PID: the processes below that one, each before its own.
descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}
# ended PID [START]: that process runs no more: it is gone, a zombie that waits to be waited for, or, with START, its
# id is another's that started since.
ended() {
    [ -e "/proc/$1" ] || return 0
    [ "$(sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f1)" != Z ] || return 0
    [ -n "${2:-}" ] && [ "$(started_at "$1")" != "$2" ]
}
# cleanup: ends the tracked processes that still run, newest first, each by its id, and everything below them. A
# tracked script such as ./run loses what it started first and gets 5 s to end by itself. Then it waits for all of
# them, so that none outlives the script: one that has not ended within 10 s is killed. Meant for `trap cleanup EXIT`.
cleanup() {
    local i pid below _
    local -A ending=()
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        ended "$pid" && continue
        # One added to `pids` without track has no start to compare.
        [ -z "${pid_started[$pid]+set}" ] || [ "$(started_at "$pid")" = "${pid_started[$pid]}" ] || continue
        below=$(descendants "$pid")
        for _ in $below "$pid"; do ending[$_]=$(started_at "$_"); done
        if [ -n "$below" ]; then
            kill $below 2>/dev/null
            for _ in $(seq 50); do
                ended "$pid" && break
                sleep 0.1
            done
        fi
        kill "$pid" 2>/dev/null
    done
    for _ in $(seq 100); do
        for pid in "${!ending[@]}"; do
            ended "$pid" "${ending[$pid]}" && unset "ending[$pid]"
        done
        [ ${#ending[@]} -gt 0 ] || return 0
        sleep 0.1
    done
    for pid in "${!ending[@]}"; do
        echo "killed, as it did not end: $pid $(tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null)" >&2
        kill -KILL "$pid" 2> /dev/null
    done
}

# start_server DATA [OPTION...]: starts stravelle-server on the default ports with its files in DATA (in the network
# namespace `server_netns`, when that is set) and waits up to 5 s for the game port; sets `server` to its process id
# and `ca` to its CA file. When a server already answers there it is reused: `server` stays empty and `ca` is
# SERVER_CA (by default the one of ./run's server folder).
start_server() {
    local data=$1
    shift
    server=
    if answers; then
        ca=${SERVER_CA:-${STRAVELLE_SERVER_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/stravelle-server}/ca.pem}
        echo "Using the server that answers on port 8080, with $ca"
        return 0
    fi
    mkdir -p "$data"
    ${server_netns:+ip netns exec "$server_netns"} "$bin/stravelle-server" --data-dir "$data" --quiet "$@" \
        >> "$data/server.log" 2>&1 &
    server=$!
    track "$server"
    ca=$data/ca.pem
    local _
    for _ in $(seq 100); do
        answers && return 0
        kill -0 "$server" 2>/dev/null || return 1
        sleep 0.05
    done
    return 1
}

# start_display [SIZE]: starts Xvfb on a free display of its choosing, or on XVFB_DISPLAY (a number) when that is set
# (SIZE WxH, default 1280x720, as big as the window so that its corner is the screen's), exports DISPLAY and waits
# until it takes connections. It never resets: a server that resets as its last client leaves drops a client that
# connects meanwhile, and a game started right after another quit (or after the wait's own check) found no display.
start_display() {
    local number _ display
    number=$(mktemp "$out/xvfb.XXXX")
    if [ -n "${XVFB_DISPLAY:-}" ]; then
        if DISPLAY=":${XVFB_DISPLAY#:}" xdpyinfo > /dev/null 2>&1; then
            echo "Another X server already answers on :${XVFB_DISPLAY#:}" >&2
            return 1
        fi
        echo "${XVFB_DISPLAY#:}" > "$number"
        Xvfb ":${XVFB_DISPLAY#:}" -screen 0 "${1:-1280x720}x24" -nolisten tcp -noreset 2> "$number.log" &
    else
        Xvfb -displayfd 1 -screen 0 "${1:-1280x720}x24" -nolisten tcp -noreset > "$number" 2> "$number.log" &
    fi
    local xvfb=$!
    track "$xvfb"
    # Xvfb writes the number once it listens; one that ended found the display taken.
    for _ in $(seq 300); do
        if ! kill -0 "$xvfb" 2> /dev/null; then
            echo "Xvfb ended at its start; see $number.log" >&2
            return 1
        fi
        read -r display < "$number" || display=
        if [ -n "$display" ] && DISPLAY=:$display xdpyinfo > /dev/null 2>&1; then
            export DISPLAY=:$display
            return 0
        fi
        sleep 0.1
    done
    echo "Xvfb did not start in 30 s; see $number.log" >&2
    return 1
}

# find_window [SECONDS]: waits (default 30 s) for the game's shown window, sets `window` and focuses it. The program
# keeps a hidden window besides the one shown; keys go to the focused one. With two games on one display, the
# window that is not in EXCEPT (a list of ids) is taken.
find_window() {
    local deadline=$((SECONDS + ${1:-30})) found
    window=
    while [ $SECONDS -lt $deadline ]; do
        # Bounded: a search that runs while the game makes or drops a window can wait on the display for good.
        for found in $(timeout 5 xdotool search --onlyvisible --name '^Stravelle$' 2>/dev/null); do
            [[ " ${EXCEPT:-} " == *" $found "* ]] && continue
            window=$found
            break
        done
        [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "        waited ${1:-30} s for the game's window on $DISPLAY"
        return 1
    fi
    xdotool windowfocus "$window" 2>/dev/null
    return 0
}

# alive: whether the game still runs.
alive() { kill -0 "$game" 2>/dev/null; }
# shot NAME: a screenshot of the whole display as OUT/NAME.png.
shot() { import -window root "$out/$1.png"; }
# channel_read COMMAND...: lib/channel.py on the game's channel (its docstring lists the commands and the protocol).
# Without a channel, as when no game came, it fails at once and prints nothing that a caller would read as an answer.
channel_read() {
    if [ -z "${channel:-}" ]; then
        echo "        no game is in front" >&2
        return 1
    fi
    python3 "$(dirname "${BASH_SOURCE[0]}")/channel.py" "$channel" "$@"
}
# press NAME [SECONDS]: the left button at the centre of the control NAME (its path, or the end of it, as the channel
# names it), once it shows, stays put and the menu is settled; after SECONDS (default 30) it says what showed instead.
press() { pointer_on "$1" "${2:-30}" click 1; }
# press_down NAME [SECONDS]: as press, but the left button stays down until let_go.
press_down() { pointer_on "$1" "${2:-30}" mousedown 1; }
# pointer_on NAME SECONDS ACTION...: moves the pointer to where a press reaches NAME, as press waits for it, then does
# the xdotool ACTION there.
pointer_on() {
    local at name=$1 seconds=$2
    shift 2
    at=$(channel_read find "$name" --timeout "$seconds") || {
        echo "$at"
        return 1
    }
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove --window "$window" $at "$@"
}
# let_go: lets the left button up.
let_go() { xdotool mouseup 1; }
# settled_on NAME [SECONDS]: waits, as press does, until the control NAME shows, stays put and the menu is settled, and
# presses nothing: the screen that NAME belongs to has come. After SECONDS (default 10) it says what showed instead.
settled_on() {
    local said
    said=$(channel_read find "$1" --timeout "${2:-10}") || {
        echo "$said"
        return 1
    }
}
# shows NAME: whether the control NAME shows now.
shows() { channel_read shows "$1"; }
# shows_text TEXT: a label shown now has a line that begins with TEXT.
shows_text() {
    channel_read state | python3 -c 'import json, sys
state = json.loads(sys.stdin.read() or "{}")
sys.exit(not any(line.startswith(sys.argv[1]) for label in state.get("texts", []) for line in label["text"].split("\n")))' "$1"
}
# drawn NAME: the label NAME shows now and is drawn at least half opaque, not only laid out under a group that faded
# it; says its text and alpha.
drawn() {
    local alpha
    alpha=$(channel_read alpha "$1") || {
        echo "        no label $1 shows"
        return 1
    }
    echo "        the label $1 reads '$(text_of "$1" | tr '\n' ' ')' at alpha $alpha"
    python3 -c 'import sys; sys.exit(float(sys.argv[1]) < 0.5)' "$alpha"
}
# tab_selected TABS/NAME: the tab NAME of the row of tabs TABS shows its selected look ("Header/Tabs/MyFriends").
tab_selected() { channel_read alpha "$1/Selected/Label" > /dev/null; }
# press_if_shown NAME [SECONDS]: presses NAME if it shows within SECONDS (default 3); succeeds either way.
press_if_shown() { channel_read find "$1" --timeout "${2:-3}" > /dev/null && press "$1"; return 0; }
# wait_for EVENT [FIELD=VALUE...] [SECONDS]: waits (default 30 s) for the next such event of the channel after the
# last one waited for or `channel_mark`; when the time runs out it says what came and what shows.
wait_for() {
    local seconds=30 args=("$@")
    if [[ ${args[-1]} =~ ^[0-9]+$ ]] && [ ${#args[@]} -gt 1 ]; then
        seconds=${args[-1]}
        unset 'args[-1]'
    fi
    local said
    said=$(channel_read wait "${args[@]}" --timeout "$seconds") || {
        echo "$said"
        return 1
    }
}
# continue_to_menu BUTTON: presses the finish screen's BUTTON until the menu starts again; a press that the screen's
# glide swallows is made again after 10 s.
continue_to_menu() {
    local _
    channel_mark
    for _ in 1 2 3; do
        press "$1" 60 || return 1
        wait_for menuStarted 10 > /dev/null && return 0
    done
    wait_for menuStarted 10
}
# menu_is SCREEN: the menu shows that screen with no popup over it.
menu_is() { [ "$(screen_now)" = "$1" ] && [ -z "$(popup_now)" ]; }
# answer_message TEXT: the message popup that shows now (or within 10 s) offers TEXT on its OK button, which is
# pressed; else it says what it offers. A popup's controls reach the channel a few frames after its event.
answer_message() {
    local offered
    wait_until 10 shows message/Panel/Foot/Buttons/Ok || {
        echo "        no message popup shows"
        return 1
    }
    offered=$(text_of message/Panel/Foot/Buttons/Ok)
    if [ "$offered" != "$1" ]; then
        echo "        the message popup offers '$offered', not '$1'"
        return 1
    fi
    press message/Panel/Foot/Buttons/Ok
}
# channel_mark: later waits see only the events that come after now.
channel_mark() { channel_read mark; }
# count_events EVENT [FIELD=VALUE...]: how many such events the channel holds.
count_events() { channel_read count "$@"; }
# text_of NAME: the text that the control or label NAME shows; balance KIND: the top bar's (soft, hard, research,
# skins, doublers); screen_now, popup_now, tutorial_now ("NAME STEP"), highlighted (a name a line), match_state,
# match_result (of the last match that ended), tutorial_step ("started N", "ended N"): the channel's word on them now,
# empty for none.
text_of() { channel_read text "$1"; }
balance() { channel_read balance "$1"; }
screen_now() { channel_read screen; }
popup_now() { channel_read popup; }
tutorial_now() { channel_read tutorial; }
highlighted() { channel_read highlighted; }
match_state() { channel_read match; }
match_result() { channel_read result; }
tutorial_step() { channel_read tutorial-step; }
# follow_tutorials SECONDS COMMAND...: walks whichever menu tutorial holds the menu, as a player does, until the command
# succeeds: a tutorial highlights a control and takes no press elsewhere, so the highlighted control is pressed, and
# what a tutorial's last step leaves over the menu (a prize to collect, a popup to close, a screen to leave) is cleared
# (clear_menu). Fails when SECONDS pass first, saying what shows.
follow_tutorials() {
    local deadline=$((SECONDS + $1)) target what
    shift
    until "$@"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "        waited for $* while following the menu's tutorials; the screen holds:"
            channel_read controls | sed 's/^/        /'
            return 1
        fi
        target=$(highlighted | head -n 1)
        if [ -n "$target" ]; then
            press "$target" 10 > /dev/null
            sleep 1
            continue
        fi
        clear_menu > /dev/null
        sleep 0.5
    done
}
# clear_menu: takes away what a tutorial's last step leaves over the menu once no highlight shows: the wheel's prize
# (collected), a technology's popup or a message (closed), and the screen it opened (the home tab, or the back button
# where the side bar is hidden). Succeeds when it pressed something.
clear_menu() {
    local what
    for what in Overlay/Buttons/Confirm Popup/Panel/Close Popup/Overlay message/Panel/Close; do
        if shows "$what"; then
            press "$what" 5
            return 0
        fi
    done
    # A reward sequence is left to end by itself.
    case $(screen_now) in
    Main | Rewards | MatchRewards | "") return 1 ;;
    esac
    for what in SideBar/Tabs/Battle TopBar/Bar/Back; do
        if shows "$what"; then
            press "$what" 5
            return 0
        fi
    done
    return 1
}
# to_main_menu SECONDS: clears the menu (clear_menu) until the main screen shows with no popup; fails when SECONDS pass
# first.
to_main_menu() {
    local deadline=$((SECONDS + $1))
    until menu_is Main; do
        [ $SECONDS -lt $deadline ] || return 1
        clear_menu > /dev/null || sleep 0.5
    done
}
# wait_until SECONDS COMMAND...: until the command succeeds, every 0.2 s; fails when the time runs out.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}
# clear_field: empties the text field just clicked, of at most 16 letters. A busy game can take the click's focus a
# frame after the keys that follow it: the keys go after a second, and the field is emptied twice, the second time
# key by key from its end.
clear_field() {
    sleep 1
    xdotool key ctrl+a BackSpace
    sleep 0.5
    xdotool key --delay 40 End $(printf 'BackSpace %.0s' $(seq 16))
}
# type_into FIELD TEXT: presses the text field FIELD, empties it and types TEXT, until the field shows TEXT, three times
# at most: a busy game can take the press's focus after the keys that follow it, which then go nowhere.
type_into() {
    local _
    for _ in 1 2 3; do
        press "$1" || return 1
        clear_field
        xdotool type --delay 60 "$2"
        wait_until 5 field_shows "$1" "$2" && return 0
    done
    echo "        the field $1 shows '$(text_of "$1")', not '$2'"
    return 1
}
# field_shows FIELD TEXT: the text field FIELD shows TEXT.
field_shows() { [ "$(text_of "$1" | head -n 1)" = "$2" ]; }
# hold KEY SECONDS: holds a key down.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
# close_window: asks the window to close, as a window manager's close button does.
close_window() { python3 "$(dirname "${BASH_SOURCE[0]}")/close_window.py" "$window"; }
# wait_quit SECONDS: waits for the game to end; fails if it still runs then.
wait_quit() {
    local deadline=$((SECONDS + $1))
    # No game came, so none quit.
    [ -n "$game" ] || return 1
    while alive && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    ! alive
}
# errors: the log's lines at ERROR or FATAL.
errors() { grep -E '\|(ERROR|FATAL)\]' "$log"; }
# mean_brightness NAME: of the whole screenshot OUT/NAME.png, 0 to 100.
mean_brightness() { convert "$out/$1.png" -colorspace gray -format '%[fx:round(mean*100)]' info:; }

# look [--turn]: where the characters of the match are, as the game's channel tells: sets me_x, me_y to where the local
# player's character shows in the window (empty while it is dead or unseen), map_x, map_y to its place on the map in
# whole units (x from the map's origin, y up; map_x10 in tenths), enemy_x, enemy_y to where the nearest living
# enemy in the window shows and enemy_map_x, enemy_map_y to its place in whole units (all four empty for none: one
# beyond the window's edge is not in sight), rival_x, rival_y to the place of the nearest living enemy, in sight or not
# (empty for none); aim_x, aim_y to where the character's crosshair shows (empty for none); knockouts to how often the
# enemies have been knocked out in the match; target_x, target_y to where the centre of the first target among the
# match's marks shows (empty for none); starting_weapon and ability_ready to 1 or 0, and held to the input the
# character holds, comma-separated ("-" for none; all three empty while it is dead or unseen). With --turn, in the
# same look, turn_ends to how many matches the channel has seen end and turn_state to the match tutorial's step
# ("started N", "ended N", or empty).
look() {
    local found
    # The window keeps its size; asked once.
    if [ "${look_window:-}" != "$window" ]; then
        local WIDTH=1280 HEIGHT=720
        eval "$(xdotool getwindowgeometry --shell "$window" 2> /dev/null | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
        look_window=$window look_size="$WIDTH $HEIGHT"
    fi
    # shellcheck disable=SC2086 # "WIDTH HEIGHT"
    found=$(python3 "$(dirname "${BASH_SOURCE[0]}")/match_players.py" "$channel" $look_size "$@")
    [ "${1:-}" != --turn ] || read -r _ turn_ends turn_state <<< "$(grep -m1 '^turn' <<< "$found")"
    read -r _ map_x map_y me_x me_y _ starting_weapon ability_ready held <<< "$(grep '^me' <<< "$found")"
    if [ "$me_x" = - ]; then
        me_x= me_y= map_x= map_y= map_x10= starting_weapon= ability_ready= held=
    else
        map_x10=$(printf '%.0f' "${map_x}e1") map_x=$(printf '%.0f' "$map_x") map_y=$(printf '%.0f' "$map_y")
    fi
    enemy_x= enemy_y= enemy_map_x= enemy_map_y=
    read -r _ enemy_x enemy_y enemy_map_x enemy_map_y <<< "$(grep -m1 '^enemy' <<< "$found")"
    [ -n "$enemy_map_x" ] && enemy_map_x=$(printf '%.0f' "$enemy_map_x") enemy_map_y=$(printf '%.0f' "$enemy_map_y")
    read -r _ rival_x rival_y <<< "$(grep -m1 '^rival' <<< "$found")"
    if [ "$rival_x" = - ]; then
        rival_x= rival_y=
    else
        rival_x=$(printf '%.0f' "$rival_x") rival_y=$(printf '%.0f' "$rival_y")
    fi
    read -r _ knockouts <<< "$(grep -m1 '^knockouts' <<< "$found")"
    read -r _ aim_x aim_y <<< "$(grep -m1 '^aim' <<< "$found")"
    [ "$aim_x" != - ] || aim_x= aim_y=
    read -r _ target_x target_y <<< "$(grep -m1 '^target' <<< "$found")"
    [ "$target_x" != - ] || target_x= target_y=
    return 0
}

# in_match_with NICKNAME: the match that plays now holds the character of NICKNAME, whose player holds it.
in_match_with() {
    # Read whole: a grep that stopped at the first match would break the pipe under pipefail.
    python3 "$(dirname "${BASH_SOURCE[0]}")/match_players.py" "$channel" | grep -x "player $1 0 1 [01]" > /dev/null
}

# The tutorial map's lessons (maps/tutorial.yaml) in the order of their steps.
lessons=(move jump climb drop aim_stick shoot pick_up ability capture leave)

# match_ends: how many matches the channel has seen end.
match_ends() { count_events matchEnded; }

# play_tutorial NAME ENDS [SECONDS]: plays the tutorial map as its lessons ask, lesson by lesson as the game's channel
# tells them, until the channel tells of ENDS ends of a match, or SECONDS (default 200) pass with no lesson begun or
# ended: walk, jump, double jump onto the high ledge, drop through the thin floors, shoot the target that bars the way,
# stand on the weapon until the game hands it over, use the ability, stand on the outpost until the game ends its
# lesson, and walk out through the exit. The character's place steers within a lesson; only the game's channel says
# when a lesson is done. When the time runs out it says which lesson it was in. Screenshots are named NAME_*.
play_tutorial() {
    local x= y= last= still=0 shown=-
    walk_tutorial "$1" "$2" "${3:-200}" intro_turn
}

# intro_turn NAME: one turn of play_tutorial, in its variables and walk_tutorial's.
intro_turn() {
    x=$map_x y=$map_y
    [ -n "$x" ] && [ "$x" = "$last" ] && still=$((still + 1)) || still=0
    last=$x
    [ $((turn % 10)) -eq 0 ] && shot "$1_$turn"
    # Each lesson as it begins and ends, and every turn of the drop, the aim and the shot, where marks and controls meet.
    if [ "$state" != "$shown" ]; then
        shown=$state
        local name=${state:-start}
        shot "$1_${name// /_}"
    elif [[ $state =~ ^(started|ended)\ [345]$ ]]; then
        shot "$1_${state// /_}_$turn"
    fi
    # Stuck against something on the way: let go of every key, in case one stayed down, and try a running jump.
    # Not where it stands on purpose: before the target while it shoots, at the rack before the weapon is handed over,
    # or on the outpost.
    if [ "$still" -ge 4 ] && ! [[ $state =~ ^(started 5|ended 5|started 6|started 8)$ ]]; then
        xdotool keyup a d s w space
        sleep 0.2
        xdotool keydown d key space
        sleep 0.6
        xdotool keyup d
        still=0
        return 0
    fi
    case $state in
    "" | "started 0" | "ended 0") hold d 0.5 ;;
    "started 1" | "ended 1")
        # Up the low step.
        xdotool keydown d key space
        sleep 0.6
        xdotool keyup d
        ;;
    "started 2" | "ended 2")
        # Up the high ledge: a run-up, a jump and a second one in the air.
        [ -n "$x" ] && [ "$x" -gt 29 ] && [ "$x" -lt 33 ] && hold a 0.35
        xdotool keydown d key space
        sleep 0.25
        xdotool key space
        sleep 0.7
        xdotool keyup d
        ;;
    "started 3" | "ended 3" | "started 4" | "ended 4")
        # Along the top past the end of the lower thin floor (44), then down through the upper one, which ends at
        # the wall (48). Lower, it is on the floor or in the air, where the W would only jump it up again. The drop's
        # lesson ends as the character reaches the floor, and one that jumped back up from there, as a late key can
        # make it, stands on the upper floor in the next lesson, against the wall: it drops again.
        if [ -n "$x" ] && [ "$x" -ge 44 ] && [ "$y" -ge 6 ]; then
            xdotool keydown s
            sleep 0.2
            xdotool key w
            sleep 0.5
            xdotool keyup s
        else
            hold d 0.3
        fi
        ;;
    "started 5")
        # The target holds the way shut at 55, high on its shutter: up to the arrow before it, then the right stick
        # dragged from its centre towards the target where the channel shows it (ahead and up before it shows) and let
        # go, as a thumb shoots, and on.
        [ -z "$x" ] || [ "$x" -lt 53 ] && hold d 0.3
        look
        local stick fire_x fire_y drag_x drag_y dx=1 dy=-3
        [ -n "$target_x" ] && [ -n "$me_x" ] && dx=$((target_x - me_x)) dy=$((target_y - me_y))
        if stick=$(channel_read find FireArea/Fire --timeout 2 --settle 0); then
            read -r fire_x fire_y <<< "$stick"
            read -r drag_x drag_y <<< "$(awk -v dx="$dx" -v dy="$dy" -v x="$fire_x" -v y="$fire_y" 'BEGIN {
                d = sqrt(dx * dx + dy * dy); if (d == 0) { dx = 1; dy = -3; d = sqrt(10) }
                printf "%d %d\n", x + 60 * dx / d, y + 60 * dy / d }')"
            for _ in 1 2 3 4 5; do
                xdotool mousemove --window "$window" "$fire_x" "$fire_y" mousedown 1 sleep 0.05 \
                    mousemove --window "$window" "$drag_x" "$drag_y" sleep 0.15 mouseup 1 sleep 0.25
            done
        fi
        hold d 0.4
        ;;
    "started 6")
        # The weapon on the rack at 72 is handed over to one who stands on it; with it in hand the lesson ends.
        towards "$map_x10" 716 724 0.08 || sleep 0.5
        ;;
    "ended 5")
        # On to the rack; the pick-up lesson begins there.
        towards "$x" 71 73 0.15 || sleep 0.5
        ;;
    "ended 6") hold d 0.4 ;;
    "started 7" | "ended 7")
        xdotool key e
        hold d 0.4
        ;;
    "started 8")
        # On the outpost at 100, until it is taken.
        if ! towards "$x" 99 101 0.2; then
            [ "$still" -eq 1 ] && shot "$1_outpost"
            sleep 0.5
        fi
        ;;
    *) hold d 0.5 ;;
    esac
}

# play_sparring NAME ENDS [SECONDS]: plays the starting mode's tutorial (maps/sparring.yaml) as its lessons ask, until
# the channel tells of ENDS ends of a match, or SECONDS (default 200) pass with no lesson begun or ended: into the first
# hall, where the teacher walks the floor between 14 and 26, to wait for it at 28 with the fire button held down and
# the crosshair straight across to the left, until it is knocked out; on through the shutter that the knockout opens, up the gantries of the second
# hall, where it walks between the lower gantry at 39 and the upper one at 50, to wait for it on the upper one at 52;
# then, once the knockout there opens the second shutter, on through it and out through the exit. Waiting in its way, the character keeps hitting it
# however slowly the turns come on a busy machine, which a chase does not. The lesson, the places and the teacher's
# knockouts all come from the channel. When the time runs out it says which lesson it was in. Screenshots are NAME_*.
play_sparring() {
    local x= last= still=0 lesson= knocked_before=0 blocked=0 firing=0 status
    local -a lessons=(rival duel open_shutter chase open_second_shutter win)
    walk_tutorial "$1" "$2" "${3:-200}" sparring_turn
    status=$?
    [ "$firing" -eq 0 ] || let_go
    return $status
}

# sparring_turn NAME: one turn of play_sparring, in its variables and walk_tutorial's.
sparring_turn() {
    x=$map_x
    [ -n "$x" ] && [ "$x" = "$last" ] && still=$((still + 1)) || still=0
    last=$x
    [ $((turn % 10)) -eq 0 ] && shot "$1_$turn"
    # A lesson that fights counts the knockouts from its start: the next one opens its shutter.
    if [ "$state" != "$lesson" ]; then
        [[ $state == started* ]] && knocked_before=${knockouts:-0}
        lesson=$state blocked=0
    fi
    case $state in
    "started 1" | "started 3")
        fire_held
        if [ "${knockouts:-0}" -gt "$knocked_before" ]; then
            # A shutter that stays shut for long was not opened by that knockout (one just before the lesson began
            # brought the teacher back in its own hall): wait for the teacher again.
            [ "$still" -ge 2 ] && blocked=$((blocked + 1))
            [ "$blocked" -ge 6 ] && knocked_before=${knockouts:-0} blocked=0
            run_on
        elif [ "$state" = "started 1" ]; then
            lie_in_wait 28 1 28
        else
            lie_in_wait 52 9 43
        fi
        ;;
    *)
        [ "$firing" -eq 0 ] || { let_go; firing=0; }
        run_on
        ;;
    esac
}

# fire_held: keeps the fire button of the touch controls down, and the starting weapon fires for as long as it is held,
# at whatever pace the turns come; it is pressed again whenever the living character is seen not to fire, so that a
# weapon that fires as the button is let go fires at each turn. The mouse, which the match holds, aims: the crosshair
# is kept straight across to the left of the character.
fire_held() {
    if [ -n "$held" ] && ! [[ ,$held, == *,fire,* ]]; then
        [ "$firing" -eq 0 ] || let_go
        firing=0
        press_down FireArea/Fire 3 > /dev/null && firing=1
        # The press moved the mouse, and the crosshair with it.
        look
    fi
    aim_left
}

# aim_left: moves the mouse by most of the way that takes the crosshair to 300 pixels straight across to the left of
# the character, as look saw them: the crosshair follows the mouse's motion, at about a pixel for a pixel, and keeps its
# place beside the character as the character moves.
aim_left() {
    [ -n "$aim_x" ] && [ -n "$me_x" ] || return 0
    local dx=$((me_x - 300 - aim_x)) dy=$((me_y - aim_y))
    [ $((dx * dx + dy * dy)) -gt 400 ] || return 0
    xdotool mousemove_relative -- $((dx * 9 / 10)) $((dy * 9 / 10))
}

# lie_in_wait X LEVEL CLIMB: to X on the level LEVEL (whole units, the y of who stands there), and there it stays. A
# character below that level goes to CLIMB, under where the level is reached, and jumps up from there, a level at a
# time; one above it drops through the thin floor.
lie_in_wait() {
    local way=d
    if [ -z "$x" ]; then
        sleep 0.3
        return
    fi
    if [ $(($2 - map_y)) -ge 2 ]; then
        if [ "$x" -lt $(($3 - 1)) ] || [ "$x" -gt $(($3 + 1)) ]; then
            [ "$x" -gt "$3" ] && way=a
            hold "$way" 0.2
        else
            xdotool key space
            sleep 0.25
            xdotool key space
            sleep 0.5
        fi
    elif [ $((map_y - $2)) -ge 2 ]; then
        xdotool keydown s
        sleep 0.2
        xdotool key w
        sleep 0.4
        xdotool keyup s
    elif [ "$x" -lt $(($1 - 1)) ] || [ "$x" -gt $(($1 + 1)) ]; then
        [ "$x" -gt "$1" ] && way=a
        hold "$way" 0.2
    else
        sleep 0.3
    fi
}

# run_on: a step to the right, or a running double jump over whatever stops the walk.
run_on() {
    if [ "$still" -ge 3 ]; then
        xdotool keyup a d
        xdotool keydown d key space
        sleep 0.25
        xdotool key space
        sleep 0.6
        xdotool keyup d
        still=0
    else
        hold d 0.5
    fi
}

# towards X FROM TO SECONDS: from X on the tutorial map (empty when unseen: the way is on to the right), a step of
# SECONDS towards the stretch FROM to TO; fails and stays when X is on it already.
towards() {
    if [ -z "$1" ] || [ "$1" -lt "$2" ]; then
        hold d "$4"
    elif [ "$1" -gt "$3" ]; then
        hold a "$4"
    else
        return 1
    fi
}

# walk_tutorial NAME ENDS SECONDS TURN: calls TURN NAME, with the game's screen looked at and the lesson it is in read
# into `state`, `event` and `step` (`turn` counts the calls), until the channel tells of ENDS ends of a match, or SECONDS
# pass with no lesson begun or ended; then says in which lesson it gave up, with its screenshot NAME_end. The time is
# counted from the last lesson that the game told of, not from the start: a busy machine walks every lesson slower, and
# only a walk that stays in one lesson is stuck.
walk_tutorial() {
    local deadline=$((SECONDS + $3)) turn=0 state= event step told=
    while alive; do
        # One look at the channel a turn: the ends of matches, the lesson and the characters.
        look --turn
        state=$turn_state
        [ "${turn_ends:-0}" -ge "$2" ] && break
        if [ "$state" != "$told" ]; then
            told=$state
            deadline=$((SECONDS + $3))
        fi
        if [ $SECONDS -ge $deadline ]; then
            shot "$1_end"
            echo "        no lesson began or ended in $3 s, in the tutorial's $(lesson_said "$state")"
            echo "        its screen: $out/$1_end.png"
            return 1
        fi
        turn=$((turn + 1))
        read -r event step <<< "$state"
        "$4" "$1"
    done
    shot "$1_end"
    [ "$(match_ends)" -ge "$2" ] && return 0
    echo "        the game ended in the tutorial's $(lesson_said "$state")"
    return 1
}

# lesson_said STATE: a lesson as the channel tells it ("started N", "ended N" or nothing), in words.
lesson_said() {
    local event step
    read -r event step <<< "$1"
    if [ -z "$event" ]; then
        echo "start, before its first lesson"
    elif [ "$event" = started ]; then
        echo "lesson '${lessons[step]:-$step}' (step $step)"
    else
        echo "way on from lesson '${lessons[step]:-$step}' (step $step), before the next began"
    fi
}

# hunt SECONDS ENDS [NAME]: chases the nearest enemy and shoots at it, roams when none is seen and uses the ability
# now and then, until the channel tells of ENDS ends of a match or SECONDS pass; a screenshot NAME_TURN (default
# hunt_TURN) every fifteen turns. A single-shot weapon fires on release, so it clicks in bursts.
hunt() {
    local deadline=$((SECONDS + $1)) turn=0 way=d
    while [ $SECONDS -lt $deadline ] && alive && [ "$(match_ends)" -lt "$2" ]; do
        turn=$((turn + 1))
        look
        # Dead, the camera stays near the middle.
        me_x=${me_x:-640} me_y=${me_y:-380}
        if [ -n "$enemy_x" ]; then
            if [ "$enemy_x" -gt "$me_x" ]; then way=d; else way=a; fi
            xdotool keydown "$way"
            [ $((me_y - enemy_y)) -gt 60 ] && xdotool key space
            xdotool mousemove --window "$window" "$enemy_x" "$enemy_y"
            for _ in 1 2 3; do
                xdotool mousedown 1 sleep 0.12 mouseup 1 sleep 0.1
            done
            xdotool keyup "$way"
        else
            [ $((turn % 4)) -eq 0 ] && { [ "$way" = d ] && way=a || way=d; }
            xdotool keydown "$way" key space
            sleep 0.6
            xdotool keyup "$way"
        fi
        [ $((turn % 10)) -eq 0 ] && xdotool key e
        [ $((turn % 15)) -eq 0 ] && shot "${3:-hunt}_$turn"
    done
    [ "$(match_ends)" -ge "$2" ]
}

# play_match ENDS SECONDS [NAME]: hunt with its arguments the other way round, until ENDS ends of a match.
play_match() { hunt "$2" "$1" "${3:-match}"; }
