# shellcheck shell=bash
# Functions for scripts that play two games of one machine on one display, each started through ./run as a player of
# its own. Sourcing it defines functions and nothing else; it needs game_window.sh.
#
# Both windows lie at the display's corner, one above the other. Each player has a NAME and a test channel of its own
# (OUT/NAME.channel); start_player and as_player raise that player's window and set game_window.sh's variables
# (`game`, `log`, `window`, `channel`) to its own, so that press, wait_for, hold, shot, look, errors and the tutorial
# walk work on the game in front.
# Also reads `server_data`, the folder of the server that the players use, and `bin`, that of the release programs.
#
# As three machines (make_machines), the server and each player run in a network namespace of their own, with an
# address on a bridge between them and a loopback of their own: `on_server` and `player_netns` run them there, and
# `server_host` is the address that the players and the relay apart dial.

declare -A player_game=() player_run=() player_log=() player_window=() player_channel=() player_netns=()
server_netns=
server_host=127.0.0.1
machines=

# The machines' network: the server's address, then the players' a and b.
machines_network=10.81.0
# make_machines: a network namespace for the server and one for each of the players a and b, each with the loopback
# and one address on a bridge that a fourth namespace holds ($machines_network.1 the server's, .2 a's, .3 b's), and no
# route anywhere else, so that their traffic stays between them. With PLAY_DIAL set, the server's interface has that
# second address beside its first, and it is the one that the players and the relay apart dial. Sets `machines` to
# their common prefix, `server_netns`, `server_host` and `player_netns`. remove_machines undoes it; a part made before
# a failure is removed there too.
make_machines() {
    local name address=1
    machines=stravelle-$$-${RANDOM}
    ip netns add "$machines-hub" || return 1
    ip -n "$machines-hub" link set lo up &&
        ip -n "$machines-hub" link add hub type bridge &&
        ip -n "$machines-hub" link set hub up || return 1
    for name in server a b; do
        ip netns add "$machines-$name" || return 1
        ip -n "$machines-hub" link add "to-$name" type veth peer name eth0 netns "$machines-$name" &&
            ip -n "$machines-hub" link set "to-$name" master hub up &&
            ip -n "$machines-$name" link set lo up &&
            ip -n "$machines-$name" addr add "$machines_network.$address/24" dev eth0 &&
            ip -n "$machines-$name" link set eth0 up || return 1
        address=$((address + 1))
    done
    server_netns=$machines-server
    server_host=$machines_network.1
    if [ -n "${PLAY_DIAL:-}" ]; then
        ip -n "$server_netns" addr add "$PLAY_DIAL/24" dev eth0 || return 1
        server_host=$PLAY_DIAL
    fi
    player_netns=([a]=$machines-a [b]=$machines-b)
}

# remove_machines: removes the namespaces of make_machines, if it made any, once their processes have ended; the
# bridge and the links go with them.
remove_machines() {
    local name
    [ -n "$machines" ] || return 0
    for name in a b server hub; do
        [ -e "/run/netns/$machines-$name" ] && ip netns del "$machines-$name"
    done
    machines=
}

# free_display: a display number from 100 to 999 whose socket path no X server holds. The games of other machines
# reach the display by that path alone, as its abstract socket is the network namespace's own, and an Xvfb of :0 in
# any namespace takes the path of :0 over.
free_display() {
    local number
    for number in $(shuf -i 100-999 -n 50); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] || { echo "$number"; return 0; }
    done
    return 1
}

# on_machine NETNS COMMAND...: runs the command in that network namespace, or here when NETNS is empty.
on_machine() {
    local netns=$1
    shift
    if [ -n "$netns" ]; then
        ip netns exec "$netns" "$@"
    else
        "$@"
    fi
}

# reaches NETNS HOST PORT: whether a TCP connection from that namespace to HOST:PORT is taken.
reaches() { on_machine "$1" timeout 5 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$2" "$3" 2> /dev/null; }
unreached() { ! reaches "$@"; }

# names_in_certificate ADDRESS: whether the server's certificate in `server_data` names that address.
names_in_certificate() {
    openssl x509 -noout -ext subjectAltName -in "$server_data/server.pem" | grep -qE "IP Address:$1(,|$)"
}

# start_player NAME [OPTION...]: starts `./run --data-dir OUT/NAME --test-channel OUT/NAME.channel -sessionId NAME
# OPTION...` with its output in OUT/NAME.log, on NAME's machine when there are machines, waits for its window and
# brings it to the front. Fails when the game does not start or shows no window within 60 s.
start_player() {
    local name=$1 others="" id deadline
    shift
    for id in "${player_window[@]}"; do others+=" $id"; done
    player_channel[$name]=$out/$name.channel
    rm -f "${player_channel[$name]}" "${player_channel[$name]}.mark"
    # A simple command, not the function on_machine, so that the process started is ./run (or the namespace's exec of
    # it) and not a subshell above it, where the game would be a grandchild that the search below misses.
    local -a machine=()
    [ -z "${player_netns[$name]:-}" ] || machine=(ip netns exec "${player_netns[$name]}")
    STRAVELLE_SERVER_DATA=$server_data "${machine[@]}" "$root/run" --data-dir "$out/$name" \
        --test-channel "${player_channel[$name]}" -sessionId "$name" "$@" > "$out/$name.log" 2>&1 &
    player_run[$name]=$!
    track "${player_run[$name]}"
    player_log[$name]=$out/$name.log
    # ./run checks the build first; the game is its child after that, or ./run itself for another machine's server.
    deadline=$((SECONDS + 60))
    player_game[$name]=
    while [ $SECONDS -lt $deadline ] && kill -0 "${player_run[$name]}" 2>/dev/null; do
        player_game[$name]=$(pgrep -P "${player_run[$name]}" -x stravelle | head -1)
        [ "$(basename "$(readlink "/proc/${player_run[$name]}/exe")")" = stravelle ] &&
            player_game[$name]=${player_run[$name]}
        [ -n "${player_game[$name]}" ] && break
        sleep 0.2
    done
    [ -n "${player_game[$name]}" ] || return 1
    track "${player_game[$name]}"
    game=${player_game[$name]}
    log=${player_log[$name]}
    channel=${player_channel[$name]}
    EXCEPT=$others find_window 60 || return 1
    player_window[$name]=$window
    as_player "$name"
}

# as_player NAME: raises NAME's window and focuses it, so that screenshots show it and keys go to it, and makes its
# game the one that the functions of game_window.sh work on.
# A player whose game showed no window leaves them empty (its log aside), so that each step after fails at once rather
# than wait.
as_player() {
    window=${player_window[$1]:-}
    log=${player_log[$1]:-/dev/null}
    game= channel=
    [ -n "$window" ] || return 0
    game=${player_game[$1]}
    channel=${player_channel[$1]}
    xdotool windowraise "$window" windowfocus --sync "$window" 2> /dev/null
    # A frame or two, so that the raised window has drawn itself again before the next screenshot.
    sleep 0.3
}

# start_witnessed_server [OPTION...]: starts stravelle-server on the default ports with its files in `server_data` and
# these options, without a relay and with its witness channel open on a free port, which it sets `witness_port` to;
# the channel's secret, made here, goes to `witness_secret`. Sets `server` and `ca` as start_server does; fails when
# the server does not start.
start_witnessed_server() {
    local _
    witness_port=
    witness_secret=$(head -c 32 /dev/urandom | base64 -w 0)
    STRAVELLE_WITNESS_SECRET=$witness_secret start_server "$server_data" --no-relay --witness-port 0 "$@" || return 1
    [ -n "$server" ] || return 1
    # Its line with the ports comes once it serves.
    for _ in $(seq 100); do
        witness_port=$(sed -n 's/^listening .* witness=\([0-9]*\).*/\1/p' "$server_data/server.log" | tail -1)
        [ -n "$witness_port" ] && [ "$witness_port" -gt 0 ] && return 0
        sleep 0.05
    done
    return 1
}

# start_relay [ADDRESS]: starts stravelle-relay on the relay's default port of ADDRESS (default `server_host`; 0.0.0.0
# for every address) as the region that the server matches players in, with its witness channel to that server,
# logging to OUT/relay.log and keeping its status in OUT/relay.status; sets `relay`. Fails when the relay has not
# written its status, which it does once it listens, or has not heard the server's clock on the channel, before which
# it seats nobody, within 10 s.
start_relay() {
    local _
    rm -f "$out/relay.status"
    # A simple command, not the function on_machine, so that `relay` is the relay itself: a subshell above it would
    # take the signal that is meant for the relay, which would run on.
    STRAVELLE_WITNESS_SECRET=$witness_secret ${server_netns:+ip netns exec "$server_netns"} "$bin/stravelle-relay" \
        --bind "${1:-$server_host}" --port 7340 --region eu --witness "$server_host:$witness_port" \
        --status-file "$out/relay.status" > "$out/relay.log" 2>&1 &
    relay=$!
    track "$relay"
    for _ in $(seq 200); do
        grep -qx 'server_clock=1' "$out/relay.status" 2> /dev/null && return 0
        kill -0 "$relay" 2> /dev/null || return 1
        sleep 0.05
    done
    return 1
}

# relay_carried COUNT: the relay apart has let COUNT players or more into its rooms since it started.
relay_carried() { [ "$(sed -n 's/^joins=//p' "$out/relay.status")" -ge "$1" ]; }

# credited_once NICKNAME...: the server's database holds exactly one match that these players all started, and it is
# credited to each of them once.
credited_once() {
    python3 - "$server_data/stravelle.sqlite" "$@" << 'EOF'
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
ids = {json.loads(state).get("user", {}).get("nickname"): user_id
       for user_id, state in db.execute("SELECT user_id, state FROM accounts")}
players = [ids.get(name) for name in sys.argv[2:]]
rows = db.execute("SELECT user_id, match_key, credited FROM started_matches").fetchall()
shared = [key for key in {key for _, key, _ in rows}
          if all(any(user == player and of == key for user, of, _ in rows) for player in players)]
if len(shared) != 1:
    print(f"        {len(shared)} matches were started by all of them")
    sys.exit(1)
credits = [sum(credited for user, of, credited in rows if user == player and of == shared[0]) for player in players]
print(f"        their match is credited to each: {credits}")
sys.exit(0 if credits == [1] * len(players) else 1)
EOF
}

# stop_process PID SECONDS: ends that process, a child of this shell, and waits up to SECONDS for it to end.
stop_process() {
    local deadline=$((SECONDS + $2))
    kill "$1" 2> /dev/null
    # One that has ended stays a zombie until it is waited for.
    while [ -e "/proc/$1" ] && [ "$(sed 's/^.*) //' "/proc/$1/stat" 2> /dev/null | cut -d' ' -f1)" != Z ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.2
    done
    wait "$1" 2> /dev/null
    return 0
}

# server_of NAME: the process id of the stravelle-server that NAME's ./run started, if it started one. (Process names
# are cut to 15 characters, so the program's path tells.)
server_of() {
    local child
    for child in $(pgrep -P "${player_run[$1]:-0}"); do
        [ "$(basename "$(readlink "/proc/$child/exe")")" = stravelle-server ] && echo "$child" && return
    done
}

# step SHOT WHAT COMMAND...: check WHAT by COMMAND, then a screenshot of the window in front as OUT/SHOT.png.
step() {
    local name=$1
    shift
    check "$@"
    shot "$name"
}

# friendship FROM TO: how the server's database holds FROM's friendship with TO (nicknames): "asked" for a request
# from FROM that TO has not answered, "friends" once accepted either way, nothing for neither.
friendship() {
    python3 - "$server_data/stravelle.sqlite" "$1" "$2" << 'EOF'
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
ids = {}
for user_id, state in db.execute("SELECT user_id, state FROM accounts"):
    ids.setdefault(json.loads(state).get("user", {}).get("nickname"), user_id)
a, b = ids.get(sys.argv[2]), ids.get(sys.argv[3])
rows = db.execute("SELECT requester, accepted FROM friendships WHERE (requester = ? AND addressee = ?) OR "
                  "(requester = ? AND addressee = ?)", (a, b, b, a)).fetchall()
for requester, accepted in rows:
    print("friends" if accepted else "asked" if requester == a else "")
EOF
}

# wait_database SECONDS [ARG...] < SCRIPT: waits until the Python SCRIPT, given the server's database file and the
# ARGs as its arguments, exits with 0.
wait_database() {
    local seconds=$1 deadline=$((SECONDS + $1)) script
    shift
    script=$(cat)
    until python3 -c "$script" "$server_data/stravelle.sqlite" "$@" 2> /dev/null; do
        if [ $SECONDS -ge $deadline ]; then
            echo "        waited $seconds s for the server's database to hold what ${FUNCNAME[1]} $* waits for"
            return 1
        fi
        sleep 0.3
    done
}

# wait_account NICKNAME SECONDS: waits until an account of the server's database carries that nickname.
wait_account() {
    wait_database "$2" "$1" << 'EOF'
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
names = [json.loads(state).get("user", {}).get("nickname") for (state,) in db.execute("SELECT state FROM accounts")]
sys.exit(0 if sys.argv[2] in names else 1)
EOF
}

# wait_feedback NICKNAME TEXT SECONDS: waits until the server's database holds feedback of that player with that text.
wait_feedback() {
    wait_database "$3" "$1" "$2" << 'EOF'
import json, sqlite3, sys
db = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
ids = [user_id for user_id, state in db.execute("SELECT user_id, state FROM accounts")
       if json.loads(state).get("user", {}).get("nickname") == sys.argv[2]]
texts = [text for (user_id, text) in db.execute("SELECT user_id, text FROM feedback") if user_id in ids]
sys.exit(0 if sys.argv[3] in texts else 1)
EOF
}

# wait_friendship FROM TO STATE SECONDS: waits until friendship FROM TO prints STATE.
wait_friendship() {
    local deadline=$((SECONDS + $4))
    until [ "$(friendship "$1" "$2" 2> /dev/null)" = "$3" ]; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.3
    done
}

# match_ended COUNT: the channel has seen COUNT ends of a match.
match_ended() { [ "$(match_ends)" -ge "$1" ]; }

# feedback_asked: the menu shows the popup that asks how the match was, and no tutorial highlights a control: a
# highlight refuses the popup's presses until its tutorial is followed.
feedback_asked() { [ "$(popup_now)" = FeedbackPopup ] && shows feedback/Panel/Ratings/Good && [ -z "$(highlighted)" ]; }

# asked_how_it_was SECONDS: follows the menu's tutorials that the rewards open until the menu asks how the match was.
asked_how_it_was() { follow_tutorials "$1" feedback_asked; }

# walk_newcomer NAME NICKNAME: takes NAME's fresh player from the consent screen to a free main menu: AGREE, the
# login, the intro tutorial played to its end, CONTINUE, the nickname typed and confirmed, the community popup closed,
# and Play, whose offer of the first stage's tutorial the player turns down by its cross. Screenshots are named NAME_*.
walk_newcomer() {
    local name=$1 nickname=$2
    as_player "$name"
    check "$name: the consent screen offers AGREE" wait_until 60 shows Agree
    shot "${name}_consent"
    press Agree
    step "${name}_login" "$name: AGREE starts the login" wait_for login ok=true 30
    step "${name}_tutorial_start" "$name: the intro tutorial starts" wait_for matchStarted 60
    check "$name: the intro tutorial is played to its end" play_tutorial "${name}_intro" 1
    shot "${name}_tutorial_end"
    check "$name: CONTINUE leads to the main scene" continue_to_menu Scoreboard/Panel/Exit
    # The tutorial's rewards play first; the nickname screen follows them.
    check "$name: the nickname screen follows the tutorial's rewards" wait_for screen screen=SetNickname 60
    shot "${name}_nickname"
    check "$name: the nickname is typed" type_into nickname/Panel/Name "$nickname"
    press nickname/Panel/Use
    shot "${name}_nickname_confirm"
    check "$name: the name is confirmed" answer_message Yes
    # Its popup closes before the community popup can come.
    check "$name: the confirmation closes" wait_for popupClosed popup=MessagePopup 10
    check "$name: the server stores the nickname $nickname" wait_account "$nickname" 10
    # The community popup shows once over the first main menu; its cross closes it.
    wait_for popup popup=MessagePopup 15 > /dev/null && press message/Panel/Close
    step "${name}_main_menu" "$name: the main menu shows" wait_until 20 menu_is Main
    press PlayArea/Play
    check "$name: Play offers the first stage's tutorial" wait_until 20 shows message/Panel/Close
    shot "${name}_stage_tutorial_offer"
    press message/Panel/Close
    step "${name}_menu_free" "$name: the main menu is free once the stage tutorial's offer is turned down" \
        wait_until 20 menu_is Main
}
