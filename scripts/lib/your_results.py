"""Reads a match's line of JSON results and prints the local player's kills, deaths, and 1 when it ended with, or did
damage with, a weapon other than the starting one (the argument), else 0."""
import json
import sys

report = json.loads(sys.stdin.read())
you = next(player for player in report["players"] if not player["bot"])
others = {you["weapon"], *you["weaponsUsed"]} - {sys.argv[1]}
print(you["kills"], you["deaths"], 1 if others else 0)
