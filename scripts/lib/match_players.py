"""Where the characters of the match that plays now are, from the game's test channel (see channel.py).

    match_players.py FILE [WIDTH HEIGHT] [--turn]
prints, with --turn, first "turn ENDS [started|ended STEP]": how many matches the channel has seen end, and the match
tutorial's step when there is one (as `channel.py FILE turn`); then
"me X Y SCREEN_X SCREEN_Y HEALTH STARTING_WEAPON ABILITY_READY HELD" for the local player's character while it lives
("me - - - - - - - -" else): its place in map units, where it shows in window pixels from the top left, its hit points,
1 or 0 for whether it holds the match's starting weapon and whether its ability can be used now, and the input it
holds, comma-separated ("-" for none), and "aim SCREEN_X SCREEN_Y" for where its crosshair shows, which the mouse moves
("aim - -" while it shows none); then "enemy SCREEN_X SCREEN_Y X Y" for each living enemy, nearest first, only those
inside a window of WIDTH by HEIGHT when they are given; "rival X Y" for the nearest living enemy, in sight or not
("rival - -" for none); "knockouts N", how often the enemies, living or not, seen or not, have been knocked out in the
match; "target SCREEN_X SCREEN_Y" for the centre of the first target of the match's marks that shows ("target - -" for
none); then "player NAME LOCAL PRESENT ALIVE" (1 or 0 each) for every character.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from channel import Channel, turn  # noqa: E402


def main(path, width=None, height=None, with_turn=False):
    channel = Channel(path)
    state = channel.state() or {}
    if with_turn:
        print("turn", turn(channel, state))
    players = (state.get("match") or {}).get("players") or []
    me = next((p for p in players if p["local"] and p["alive"]), None)
    if me:
        print("me", me["x"], me["y"], me["screenX"], me["screenY"], me["health"], int(bool(me["startingWeapon"])),
              int(bool(me["abilityReady"])), ",".join(me["held"]) or "-")
    else:
        print("me - - - - - - - -")
    aim = (me or {}).get("aimX"), (me or {}).get("aimY")
    print("aim", *(value if value is not None else "-" for value in aim))
    living = [p for p in players if p["enemy"] and p["alive"]]
    if me:
        living.sort(key=lambda p: (p["x"] - me["x"]) ** 2 + (p["y"] - me["y"]) ** 2)
    enemies = [p for p in living if p["screenX"] is not None]
    if width and height:
        enemies = [p for p in enemies if 0 <= p["screenX"] < int(width) and 0 <= p["screenY"] < int(height)]
    for enemy in enemies:
        print("enemy", enemy["screenX"], enemy["screenY"], enemy["x"], enemy["y"])
    print("rival", *((living[0]["x"], living[0]["y"]) if living else ("-", "-")))
    print("knockouts", sum(p.get("deaths", 0) for p in players if p["enemy"]))
    marks = (state.get("match") or {}).get("marks") or []
    target = next((m for m in marks if m["name"] == "target"), None)
    print("target", *((target["x"] + target["width"] // 2, target["y"] + target["height"] // 2) if target
                      else ("-", "-")))
    for player in players:
        print("player", player["name"].replace(" ", "_") or "-",
              *(int(bool(player[key])) for key in ("local", "present", "alive")))


if __name__ == "__main__":
    args = [arg for arg in sys.argv[1:] if arg != "--turn"]
    main(*args[:3], with_turn="--turn" in sys.argv[1:])
