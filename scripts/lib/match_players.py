"""Where the characters of the match that plays now are, from the game's test channel (see channel.py).

    match_players.py FILE [WIDTH HEIGHT]
prints "me X Y SCREEN_X SCREEN_Y HEALTH STARTING_WEAPON ABILITY_READY HELD" for the local player's character while it
lives ("me - - - - - - - -" else): its place in map units, where it shows in window pixels from the top left, its hit
points, 1 or 0 for whether it holds the match's starting weapon and whether its ability can be used now, and the
input it holds, comma-separated ("-" for none); then "enemy SCREEN_X SCREEN_Y X Y" for
each living enemy, nearest first, only those inside a window of WIDTH by HEIGHT when they are given; then
"player NAME LOCAL PRESENT ALIVE" (1 or 0 each) for every character.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from channel import Channel  # noqa: E402


def main(path, width=None, height=None):
    state = Channel(path).state() or {}
    players = (state.get("match") or {}).get("players") or []
    me = next((p for p in players if p["local"] and p["alive"]), None)
    if me:
        print("me", me["x"], me["y"], me["screenX"], me["screenY"], me["health"], int(bool(me["startingWeapon"])),
              int(bool(me["abilityReady"])), ",".join(me["held"]) or "-")
    else:
        print("me - - - - - - - -")
    enemies = [p for p in players if p["enemy"] and p["alive"] and p["screenX"] is not None]
    if width and height:
        enemies = [p for p in enemies if 0 <= p["screenX"] < int(width) and 0 <= p["screenY"] < int(height)]
    if me:
        enemies.sort(key=lambda p: (p["x"] - me["x"]) ** 2 + (p["y"] - me["y"]) ** 2)
    for enemy in enemies:
        print("enemy", enemy["screenX"], enemy["screenY"], enemy["x"], enemy["y"])
    for player in players:
        print("player", player["name"].replace(" ", "_") or "-",
              *(int(bool(player[key])) for key in ("local", "present", "alive")))


if __name__ == "__main__":
    main(*sys.argv[1:4])
