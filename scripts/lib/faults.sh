# shellcheck shell=bash
# Functions for scripts that stop the game's servers under a running game: ports, player folders walked to the menu.
# Built on game_window.sh (sourced first), with the same variables; sourcing defines functions and nothing else.

# The ports of stravelle-server (game, replays, friend service) and of the relay (UDP).
server_ports=(8080 8081 8082)
relay_port=7340

# udp_taken PORT: whether a UDP socket is bound to that port on this machine.
udp_taken() { [ -n "$(ss -Hlun "sport = :$1" 2>/dev/null)" ]; }

# ports_free: whether no server listens on the game, replay or friend port and nothing holds the relay's port.
ports_free() {
    local port
    for port in "${server_ports[@]}"; do answers "$port" && return 1; done
    ! udp_taken "$relay_port"
}

# wait_ports_free SECONDS: waits until ports_free holds, so that the script stops only servers it started.
wait_ports_free() {
    local deadline=$((SECONDS + $1))
    until ports_free; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 2
    done
}

# own_server DATA [OPTION...]: starts stravelle-server on the default ports with its files in DATA, as start_server
# does, but never takes one that already answers: that one would not be ours to stop. Sets `server` and `ca`.
own_server() {
    answers && return 1
    start_server "$@" && [ -n "$server" ]
}

# stop_pid PID: ends that process and waits for it.
stop_pid() {
    kill "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

# kill_pid PID: ends that process at once (SIGKILL: nothing of it says goodbye) and waits for it.
kill_pid() {
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}

# start_game DATA [OPTION...]: starts the game on $DISPLAY with its files in DATA against the server's CA, logging to
# $log and reporting on the test channel $channel (emptied first); sets `game` and finds its window.
start_game() {
    local data=$1
    shift
    rm -f "$channel" "$channel.mark"
    "$bin/stravelle" --data-dir "$data" --test-channel "$channel" -serverHost localhost -serverCaFile "$ca" "$@" \
        >> "$log" 2>&1 &
    game=$!
    track "$game"
    # A loaded machine can take a minute and more to show it.
    find_window 120
}

# quit_game: closes the window and waits for the game to end.
quit_game() {
    close_window
    wait_quit 15 || stop_pid "$game"
}

# matches_started COUNT: the channel has seen COUNT matches start.
matches_started() { [ "$(count_events matchStarted)" -ge "$1" ]; }

# must WHAT COMMAND...: runs the command; when it fails, says that WHAT did not come, after what the command said.
must() {
    local what=$1
    shift
    "$@" && return 0
    echo "        did not come: $what"
    return 1
}

# walk_new_player NAME NICKNAME: from a fresh data folder of a started game: the consent, the intro tutorial played
# through, the nickname, the main menu, and the starting mode's tutorial that the first Play asks for, up to its reward
# screen. Screenshots are named NAME_*. Fails at the first step that does not come, and says which.
walk_new_player() {
    local name=$1
    must "the consent screen's AGREE" wait_until 60 shows Agree || return 1
    shot "${name}_consent"
    must "AGREE pressed" press Agree || return 1
    must "the login" wait_for login ok=true 30 || return 1
    must "the intro tutorial's start" wait_for matchStarted 60 || return 1
    must "the intro tutorial's end" play_tutorial "${name}_intro" 1 || return 1
    must "the main scene after the intro" continue_to_menu Scoreboard/Panel/Exit || return 1
    must "the nickname screen" wait_for screen screen=SetNickname 60 || return 1
    must "the nickname typed" type_into nickname/Panel/Name "$2" || return 1
    must "USE THIS NAME" press nickname/Panel/Use || return 1
    must "the name's confirmation" answer_message Yes || return 1
    # The confirmation's popup closes first; the community popup shows once over the first main menu, and its cross
    # closes it.
    must "the confirmation closed" wait_for popupClosed popup=MessagePopup 10 > /dev/null || return 1
    wait_for popup popup=MessagePopup 15 > /dev/null && press message/Panel/Close
    must "the main menu" wait_until 20 menu_is Main || return 1
    shot "${name}_main_menu"
    must "PLAY pressed" press PlayArea/Play || return 1
    # The first stage asks for the starting mode's tutorial: "Lets go!".
    must "the first stage's offer of its tutorial" answer_message "Lets go!" || return 1
    must "the starting mode's tutorial's start" wait_for matchStarted 60 || return 1
    must "the starting mode's tutorial's end" play_sparring "${name}_mode" 2 || return 1
    must "the main scene after it" continue_to_menu Scoreboard/Panel/Exit || return 1
    must "its rewards" wait_for screen screen=Rewards 30 || return 1
    must "the main menu after its rewards" wait_until 90 menu_is Main || return 1
    shot "${name}_rewards"
}

# play_pressed COUNT: the channel has seen COUNT matches start; else, on the main screen with nothing over it, PLAY is
# pressed again, at most every 10 s: a menu tutorial that came took the press before away to its own screen.
play_pressed() {
    matches_started "$1" && return 0
    if [ $((SECONDS - play_pressed_at)) -ge 10 ] && menu_is Main && [ -z "$(highlighted)" ]; then
        press_if_shown PlayArea/Play 2
        play_pressed_at=$SECONDS
    fi
    return 1
}

# first_play NAME: from a game started at the main menu of a player past the tutorials: its first Play, any menu
# tutorial that holds the menu until a match has started, and that match's start.
first_play() {
    wait_for menuStarted 60 || return 1
    wait_until 30 menu_is Main || return 1
    shot "${1}_menu"
    local matches
    matches=$(count_events matchStarted)
    press PlayArea/Play || return 1
    play_pressed_at=$SECONDS
    follow_tutorials 120 play_pressed $((matches + 1)) || return 1
    shot "${1}_first_match"
}

# only_expected_errors WHAT PATTERN...: checks that every ERROR or FATAL line of $log matches one of the grep patterns,
# those that the fault must log; prints the expected ones with "expected" and the others after the report line.
only_expected_errors() {
    local what=$1 line
    shift
    local patterns=()
    for line in "$@"; do patterns+=(-e "$line"); done
    errors | grep "${patterns[@]}" | sed 's/^/expected  /'
    local others
    others=$(errors | grep -v "${patterns[@]}")
    check "$what: no ERROR line but those expected" [ -z "$others" ]
    [ -z "$others" ] || echo "$others"
}
