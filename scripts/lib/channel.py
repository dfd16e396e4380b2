"""Reads the game's test channel: the file of JSON lines that `stravelle --test-channel FILE` writes.

Every line is an object with "type" ("state" or "event"), "seq" (counted from 1), "frame" and "time" (seconds of real
time since the game started). A state line comes whenever what it holds changes:
    controls   each control that a press reaches now: {"name": its path from the scene's root, "x", "y", "width",
               "height": its rectangle in window pixels from the top left, "pressX", "pressY": where a press reaches
               it (its centre unless that is covered, as an overlay's is by its panel), "text": its labels,
               "highlighted": a menu tutorial's highlight lies over it and takes the press}
    texts      each label shown: {"name", "x", "y", "width", "height", "text", "alpha": how opaque it is drawn, 0 to 1:
               a label faded out by its group is laid out and listed at 0}
    panels     each node called "Panel" that a control shown stands in, such as a popup's: {"name", "x", "y", "width",
               "height"}
    menu       while the menu runs: "screen", "popup", "tutorial" ({"name", "step"} or null), "settled" (no screen
               transition runs and nothing waits for the server) and "balances" (the top bar's texts: "soft", "hard",
               "research", "skins", "doublers")
    match      while a match runs: "state" ("loading", "playing", "ended"), "result" ("Won", "Lost", "Draw" or null),
               "tutorialStep" ({"step", "ended"} or null) and "players": each character as {"name", "local", "bot",
               "present" (held by a connected player or a bot), "enemy" (of the local character; null without one),
               "alive", "health", "deaths" (how often it was knocked out), "startingWeapon" (it holds the match's
               starting weapon), "abilityReady", "held" (the input it holds: "move", "jump", "melee", "fire",
               "pickUp", "down", "up", "ability"), "x", "y" (its place in map units), "screenX", "screenY" (where it
               shows, in window pixels from the top left; null without a camera)}; lib/match_players.py reads them
               for the walkers; "marks": the things of the world that no control may cover where they show, such as
               a tutorial's arrow ("goal") and its target ("target"), as {"name", "step" (the tutorial step whose
               lesson it belongs to, or null), "x", "y", "width", "height"} in window pixels; "picture": the part of
               the window that the match's picture fills, {"x", "y", "width", "height"}; the match's touch buttons
               that read the pointer themselves ("FireArea/Fire", "Jump") are among the controls while they show
An event line has "event" and its fields:
    privacyAccepted; login {ok}; menuStarted; screen {screen}; popup {popup}; popupClosed {popup};
    menuTutorial {name, step}; request {route}; answer {route, status: 0 when no answer came,
    frames: drawn while it travelled, longestGap: the longest stretch of it in seconds with no frame drawn, busiestFrame:
    the most processor time in seconds that the main thread spent on one frame meanwhile, seconds: the whole travel,
    held: the seconds the main thread waited for it}; errorScreen {text};
    matchLoading; matchStarted; tutorialStep {step, ended}; matchEnded {result};
    characterLevel {level, researchTokens}: one for each level the reward card's character reaches;
    flatFrame {brightness (0 to 255), spread, cover: {scene, shade (the menu's shade, or that of a match's finish
    screen as the player leaves it, 0 to 1, or null)} or null}: a drawn frame of one colour all over, written at once

A NAME picks the control (or label) whose path is NAME or ends in "/NAME", the last of several, which is the topmost:
"PlayArea/Play" is the main screen's PLAY. Copies of one template share a path: NAME=TEXT picks, among those, the one
whose text holds a line that begins with TEXT ("Contents/Button=10 vials"). A mark file beside the channel (FILE.mark) keeps where the script last
was, so that `wait` reads only the events that came after the last one it matched or after `mark`.

    channel.py FILE wait EVENT [FIELD=VALUE...] [--timeout S] [--from-start]
        waits for the next such event after the mark, prints its line and moves the mark past it; exit 1 on timeout,
        saying what came meanwhile and what the screen shows
    channel.py FILE find NAME [--timeout S] [--settle S]
        waits until the control shows, stays where it is for SETTLE seconds (default 0.4) and the menu, if any, is
        settled; prints where a press reaches it, "X Y"; exit 1 on timeout, saying what the screen shows
    channel.py FILE shows NAME           exit 0 when the control shows now
    channel.py FILE text NAME            the text of the control or label NAME now; exit 1 when none shows
    channel.py FILE alpha NAME           how opaque the label NAME is drawn now, 0 to 1; exit 1 when none shows
    channel.py FILE balance KIND         the top bar's text for KIND
    channel.py FILE screen | popup | tutorial | highlighted | match | result | tutorial-step | controls | state
        the menu's screen, its popup, the menu tutorial ("NAME STEP"), the highlighted controls' names (a line each),
        the match's state, the result of the last match that ended, the match tutorial's step ("started N" or "ended N"), the controls (a line
        each: name, centre and text), the whole state line; empty when there is none
    channel.py FILE count EVENT [FIELD=VALUE...]     how many such events the whole channel holds
    channel.py FILE seen NAME...         what the controls or labels NAME have shown together since the mark, in order:
                                         their texts a line for each change, split by tabs
    channel.py FILE turn                 for a match walker's turn, in one look: how many matches have ended, then the
                                         match tutorial's step as "started N" or "ended N" when there is one
    channel.py FILE flat [OFFSET]        the flat frames since the mark (or since the byte OFFSET of the file) that the
                                         menu's shade does not account for (none is there, or what lies under it is
                                         flat too): a line each, "FRAME BRIGHTNESS SCENE SHADE"
    channel.py FILE undrawn [SECONDS]    the requests of the whole channel that held the main thread: waited for
                                         there, travelled with no frame drawn at all for longer than SECONDS (default
                                         0.05), or four times the mean frame of the whole channel where that is
                                         longer, or travelled while one frame took the main thread more than SECONDS
                                         of processor time: a line each, "FRAME ROUTE
                                         GAP FRAMES HELD BUSIEST" (their answer's frame, the longest stretch without a
                                         frame, the frames drawn meanwhile, the seconds the main thread waited for it,
                                         the busiest frame's processor time); then the longest stretch and the busiest
                                         frame of all, how many answers saw a stretch longer than SECONDS, the busiest
                                         frame of the start-up's requests, the bound and the mean frame
    channel.py FILE covered [OFFSET] [--steps N,...] [--own | --others]
                                         each state since the mark (or the byte OFFSET), in the match tutorial's steps
                                         N (all without --steps), in which a control covers part of a mark of the
                                         match while it is played: a line each, "FRAME STEP MARK CONTROL" with their
                                         rectangles ("NAME@X,Y,WxH"); the movement stick's zone (MoveArea), which
                                         draws nothing until a thumb lands in it, is left out. With --own only the
                                         marks of the lesson that shows (its step begun and not ended) count, with
                                         --others only the others
    channel.py FILE outside [OFFSET]     each state since the mark (or the byte OFFSET), while the match is played and
                                         the local character lives, in which a mark of the lesson that shows stands
                                         over ground that the picture shows (its middle between the picture's sides)
                                         with less than half of it in the picture: a line each, "FRAME STEP MARK
                                         PICTURE" with their rectangles
    channel.py FILE room NAME [--timeout S] [--settle S]
        once the panel NAME shows and stays as find's control does (within 10 s by default): its height and the
        tallest stretch of it, in pixels, that holds no label and no control, "HEIGHT EMPTY"; exit 1 when none shows
    channel.py FILE mark                 moves the mark to the end: later waits see only what comes after
"""
import json
import os
import sys
import time

POLL_SECONDS = 0.1
# The game's own bound for a flat frame: the spread of its points' brightness, red + green + blue.
FLAT_SPREAD = 48


class Channel:
    def __init__(self, path):
        self.path = path
        self.mark_path = path + ".mark"

    def mark(self):
        try:
            with open(self.mark_path) as f:
                return int(f.read().strip() or 0)
        except (OSError, ValueError):
            return 0

    def set_mark(self, offset):
        with open(self.mark_path + ".new", "w") as f:
            f.write(str(offset))
        os.replace(self.mark_path + ".new", self.mark_path)

    def size(self):
        try:
            return os.path.getsize(self.path)
        except OSError:
            return 0

    def lines_from(self, offset, needle=b""):
        """(line, end offset) of each whole line from the offset on that holds the needle's bytes."""
        try:
            with open(self.path, "rb") as f:
                f.seek(offset)
                data = f.read()
        except OSError:
            return
        start = 0
        while True:
            end = data.find(b"\n", start)
            if end < 0:
                return
            text = data[start:end]
            start = end + 1
            if needle not in text:
                continue
            try:
                yield json.loads(text), offset + start
            except ValueError:
                continue

    def state(self):
        """The last state line, or None."""
        size = self.size()
        chunk = 1 << 18
        while True:
            begin = max(0, size - chunk)
            try:
                with open(self.path, "rb") as f:
                    f.seek(begin)
                    data = f.read(size - begin)
            except OSError:
                return None
            lines = data.split(b"\n")
            if begin > 0:
                lines = lines[1:]
            for text in reversed(lines):
                if b'"type":"state"' not in text:
                    continue
                try:
                    return json.loads(text)
                except ValueError:
                    continue
            if begin == 0:
                return None
            chunk *= 4


def named(items, name):
    """The last item whose name is NAME or ends in /NAME; with NAME=TEXT, one whose text has a line that begins so."""
    name, equals, text = name.partition("=")
    found = None
    for item in items or []:
        if item["name"] != name and not item["name"].endswith("/" + name):
            continue
        if equals and not any(line.startswith(text) for line in item["text"].split("\n")):
            continue
        found = item
    return found


def centre(item):
    """Where a press reaches it."""
    if "pressX" in item:
        return item["pressX"], item["pressY"]
    return item["x"] + item["width"] // 2, item["y"] + item["height"] // 2


def matches(line, event, wanted):
    if line.get("type") != "event" or line.get("event") != event:
        return False
    for key, value in wanted.items():
        have = line.get(key)
        if isinstance(have, bool):
            have = "true" if have else "false"
        elif have is None:
            have = "null"
        if str(have) != value:
            return False
    return True


def screen_said(state):
    """What the screen shows, in a few lines, for a failure's report."""
    if not state:
        return "        the channel holds no state yet"
    said = []
    menu = state.get("menu")
    if menu:
        tutorial = menu.get("tutorial")
        said.append("        menu: screen %s, popup %s, tutorial %s, settled %s" % (
            menu.get("screen"), menu.get("popup"),
            "%s %s" % (tutorial["name"], tutorial["step"]) if tutorial else None, menu.get("settled")))
    match = state.get("match")
    if match:
        said.append("        match: %s, result %s" % (match.get("state"), match.get("result")))
    for control in state.get("controls", []):
        said.append("        control %s at %d,%d%s%s" % (control["name"], *centre(control),
                                                       " highlighted" if control["highlighted"] else "",
                                                       " '%s'" % control["text"].replace("\n", " / ")
                                                       if control["text"] else ""))
    return "\n".join(said)


def take_options(args, defaults):
    options = dict(defaults)
    rest = []
    i = 0
    while i < len(args):
        key = args[i][2:] if args[i].startswith("--") else None
        if key in options and isinstance(defaults[key], bool):
            options[key] = True
        elif key in options:
            i += 1
            options[key] = float(args[i])
        else:
            rest.append(args[i])
        i += 1
    return options, rest


def fields_of(args):
    wanted = {}
    for arg in args:
        key, equals, value = arg.partition("=")
        if not equals:
            raise SystemExit("expected FIELD=VALUE, not '%s'" % arg)
        wanted[key] = value
    return wanted


def wait(channel, args):
    options, rest = take_options(args, {"timeout": 30.0, "from-start": False})
    event, wanted = rest[0], fields_of(rest[1:])
    offset = 0 if options["from-start"] else channel.mark()
    deadline = time.monotonic() + options["timeout"]
    seen = []
    while True:
        for line, end in channel.lines_from(offset):
            offset = end
            if line.get("type") != "event":
                continue
            if matches(line, event, wanted):
                channel.set_mark(end)
                print(json.dumps(line))
                return 0
            seen.append(line)
        if time.monotonic() >= deadline:
            wanted_text = " ".join("%s=%s" % item for item in wanted.items())
            print("        waited %g s for the event %s %s; meanwhile came:" % (options["timeout"], event, wanted_text))
            for line in seen[-12:]:
                print("          " + json.dumps({k: v for k, v in line.items() if k not in ("type", "frame")}))
            print(screen_said(channel.state()))
            return 1
        time.sleep(POLL_SECONDS)


def steady(channel, kind, name, timeout, settle):
    """(item, state) once the item NAME of the state's list KIND shows, stays where it is for SETTLE seconds and the
    menu, if any, is settled; (None, last state) when TIMEOUT seconds pass first."""
    deadline = time.monotonic() + timeout
    place, since = None, None
    while True:
        state = channel.state()
        item = named(state.get(kind) if state else None, name)
        menu = state.get("menu") if state else None
        ready = item is not None and (not menu or menu.get("settled"))
        now = time.monotonic()
        if ready:
            here = (item["x"], item["y"], item["width"], item["height"], centre(item))
            if here != place:
                place, since = here, now
            if now - since >= settle:
                return item, state
        else:
            place = None
        if now >= deadline:
            return None, state
        time.sleep(POLL_SECONDS)


def find(channel, args):
    options, rest = take_options(args, {"timeout": 30.0, "settle": 0.4})
    control, state = steady(channel, "controls", rest[0], options["timeout"], options["settle"])
    if control:
        print("%d %d" % centre(control))
        return 0
    print("        waited %g s for the control %s to show and stay; the screen holds:" % (options["timeout"], rest[0]))
    print(screen_said(state))
    return 1


# What blending a shade over a picture can add to a frame's spread: each of red, green and blue rounds by half a step
# at each of the two points that make it.
BLEND_ROUNDING = 3


def uncovered(line):
    """A flat frame that the menu's shade does not account for: none is there, or what lies under it is flat too, by
    the game's own bound. A shade of alpha A shows 1 - A of what lies beneath, whose spread is then the frame's over
    1 - A, less what the blend's rounding can add; beneath a shade that covers all but a twentieth nothing can be told.
    A dark picture part-way under the shade, its spread beyond the bound, is covered."""
    shade = (line.get("cover") or {}).get("shade")
    if shade is None:
        return True
    return shade < 0.95 and (line["spread"] - BLEND_ROUNDING) / (1 - shade) <= FLAT_SPREAD


def overlap(a, b):
    """Whether two rectangles of the window share more than their edges."""
    return (a["x"] < b["x"] + b["width"] and b["x"] < a["x"] + a["width"] and a["y"] < b["y"] + b["height"]
            and b["y"] < a["y"] + a["height"])


# The movement stick's zone: a press anywhere in it places the stick, which is drawn only while a thumb holds it.
UNDRAWN_CONTROLS = ("MoveArea",)


def covered(line):
    """The marks of the match that a control covers part of in this state, while the match is played (its finish
    window covers all once it ends): (mark, control) pairs."""
    match = line.get("match") or {}
    marks = match.get("marks") or [] if match.get("state") == "playing" else []
    controls = [c for c in line.get("controls") or [] if not c["name"].endswith(UNDRAWN_CONTROLS)]
    return [(m, c) for m in marks for c in controls if m["width"] > 0 and m["height"] > 0 and overlap(m, c)]


def of_lesson_shown(line, mark):
    """Whether the mark belongs to the tutorial's lesson that shows in this state: its step begun and not ended."""
    step = (line.get("match") or {}).get("tutorialStep") or {}
    return mark.get("step") is not None and mark["step"] == step.get("step") and not step.get("ended")


def inside(rect, area):
    """How much of the rectangle lies in the area, 0 to 1."""
    width = min(rect["x"] + rect["width"], area["x"] + area["width"]) - max(rect["x"], area["x"])
    height = min(rect["y"] + rect["height"], area["y"] + area["height"]) - max(rect["y"], area["y"])
    whole = rect["width"] * rect["height"]
    return width * height / whole if width > 0 and height > 0 and whole > 0 else 0.0


def outside(line):
    """The marks of the lesson that shows in this state, while the match is played and the camera follows the living
    local character, that stand over ground that the picture shows, their middle between its sides, with less than
    half of them in it: cut off at its top or bottom, or beyond them. One ahead of the picture's side is on the way
    there and is not counted."""
    match = line.get("match") or {}
    picture = match.get("picture")
    alive = any(p.get("local") and p.get("alive") for p in match.get("players") or [])
    if match.get("state") != "playing" or not picture or not alive:
        return []
    return [m for m in match.get("marks") or [] if of_lesson_shown(line, m)
            and picture["x"] <= m["x"] + m["width"] / 2 <= picture["x"] + picture["width"] and inside(m, picture) < 0.5]


def rect_said(r):
    """A named rectangle as a line of the script says it, "NAME@X,Y,WxH"."""
    return "%s@%d,%d,%dx%d" % (r["name"], r["x"], r["y"], r["width"], r["height"])


def room(panel, state):
    """The tallest stretch of the panel, top to bottom, that no label or control inside it reaches."""
    top, bottom = panel["y"], panel["y"] + panel["height"]
    spans = []
    for item in (state.get("texts") or []) + (state.get("controls") or []):
        x, y = item["x"] + item["width"] / 2, item["y"] + item["height"] / 2
        inside = panel["x"] <= x <= panel["x"] + panel["width"] and top <= y <= bottom
        # What is as tall as the panel, such as the overlay behind it, holds nothing.
        if inside and item["height"] < panel["height"]:
            spans.append((max(top, item["y"]), min(bottom, item["y"] + item["height"])))
    empty, reached = 0, top
    for start, end in sorted(spans):
        empty = max(empty, start - reached)
        reached = max(reached, end)
    return max(empty, bottom - reached)


def turn(channel, state):
    """For a match walker's turn: how many matches have ended, then the match tutorial's step as "started N" or
    "ended N" when there is one."""
    ends = sum(1 for line, _ in channel.lines_from(0, b'"event":"matchEnded"') if line.get("type") == "event")
    step = ((state or {}).get("match") or {}).get("tutorialStep")
    return "%d %s" % (ends, "%s %d" % ("ended" if step["ended"] else "started", step["step"]) if step else "")


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    channel, command, args = Channel(argv[1]), argv[2], argv[3:]
    if command == "wait":
        return wait(channel, args)
    if command == "find":
        return find(channel, args)
    if command == "mark":
        channel.set_mark(channel.size())
        return 0
    if command == "seen":
        last = None
        for line, _ in channel.lines_from(channel.mark(), b'"type":"state"'):
            if line.get("type") != "state":
                continue
            items = [named(line.get("controls"), name) or named(line.get("texts"), name) for name in args]
            texts = [item["text"] if item else "" for item in items]
            if any(texts) and texts != last:
                last = texts
                print("\t".join(texts))
        return 0
    if command == "count":
        wanted = fields_of(args[1:])
        needle = b'"event":' + json.dumps(args[0]).encode()
        print(sum(1 for line, _ in channel.lines_from(0, needle) if matches(line, args[0], wanted)))
        return 0
    if command == "flat":
        offset = int(args[0]) if args else channel.mark()
        for line, _ in channel.lines_from(offset, b'"event":"flatFrame"'):
            if matches(line, "flatFrame", {}) and uncovered(line):
                cover = line.get("cover") or {}
                print(line["frame"], line["brightness"], cover.get("scene"), cover.get("shade"))
        return 0
    if command == "covered":
        steps = None
        if "--steps" in args:
            at = args.index("--steps")
            steps = {int(step) for step in args[at + 1].split(",")}
            args = args[:at] + args[at + 2:]
        own = {"--own": True, "--others": False}
        lesson = next((own[a] for a in args if a in own), None)
        args = [a for a in args if a not in own]
        offset = int(args[0]) if args else channel.mark()
        for line, _ in channel.lines_from(offset, b'"marks":[{'):
            step = ((line.get("match") or {}).get("tutorialStep") or {}).get("step")
            if line.get("type") != "state" or (steps is not None and step not in steps):
                continue
            for mark, control in covered(line):
                if lesson is None or of_lesson_shown(line, mark) == lesson:
                    print(line["frame"], step if step is not None else "-", rect_said(mark), rect_said(control))
        return 0
    if command == "outside":
        offset = int(args[0]) if args else channel.mark()
        for line, _ in channel.lines_from(offset, b'"marks":[{'):
            if line.get("type") != "state":
                continue
            step = ((line.get("match") or {}).get("tutorialStep") or {}).get("step")
            for mark in outside(line):
                picture = dict(line["match"]["picture"], name="picture")
                print(line["frame"], step, rect_said(mark), rect_said(picture))
        return 0
    if command == "undrawn":
        # A request holds the main thread when the answer is waited for there (the channel's "held"), when no frame
        # at all is drawn through its whole travel, or when a frame meanwhile asked more of the main thread than the
        # bound: its processor time, which the machine's load hardly changes. A machine that draws every frame slowly
        # (a software renderer under load) is no stall, nor is one slow frame of it that waited for a processor while
        # a request travelled and frames went on around it: the bound of real time is at least four times the road's
        # mean frame, and a stretch is a fault only when it covers the whole travel; longer stretches are counted. The
        # start-up's requests, which travel while the first scene loads the main scene behind its progress bar, are
        # held to the same bound, and their busiest frame is told apart.
        first = last = started = None
        for line, _ in channel.lines_from(0):
            first = first or line
            last = line
            if started is None and matches(line, "menuStarted", {}):
                started = line["seq"]
        frames = last["frame"] - first["frame"] if first else 0
        mean = (last["time"] - first["time"]) / frames if frames > 0 else 0.0
        work_bound = float(args[0]) if args else 0.05
        bound = max(work_bound, 4 * mean)
        longest, busiest, answers, stretched, start_up = 0.0, 0.0, 0, 0, 0.0
        for line, _ in channel.lines_from(0, b'"event":"answer"'):
            if not matches(line, "answer", {}) or "longestGap" not in line:
                continue
            answers += 1
            longest = max(longest, line["longestGap"])
            work = line.get("busiestFrame", 0)
            if started is None or line["seq"] < started:
                start_up = max(start_up, work)
            busiest = max(busiest, work)
            stretched += line["longestGap"] > work_bound
            held = line.get("held", 0)
            if held > 0 or (line["frames"] == 0 and line["longestGap"] > bound) or work > work_bound:
                print(line["frame"], line["route"], f'{line["longestGap"]:.3f}', line["frames"], f"{held:.3f}",
                      f"{work:.3f}")
        print(f"longest {longest:.3f} s without a frame and busiest frame {busiest:.3f} s of processor time, of "
              f"{answers} answers ({stretched} with a stretch over {work_bound:.3f} s; the start-up's busiest frame "
              f"{start_up:.3f} s), against {work_bound:.3f} s of processor time and {bound:.3f} s undrawn (a mean "
              f"frame {mean:.3f} s)")
        return 0
    if command == "turn":
        print(turn(channel, channel.state()))
        return 0
    state = channel.state() or {}
    menu = state.get("menu") or {}
    match = state.get("match") or {}
    if command == "shows":
        return 0 if named(state.get("controls"), args[0]) else 1
    if command == "alpha":
        item = named(state.get("texts"), args[0])
        if not item:
            return 1
        print(item.get("alpha", 1))
        return 0
    if command == "text":
        item = named(state.get("controls"), args[0]) or named(state.get("texts"), args[0])
        if not item:
            return 1
        print(item["text"])
        return 0
    if command == "room":
        options, rest = take_options(args, {"timeout": 10.0, "settle": 0.4})
        panel, state = steady(channel, "panels", rest[0], options["timeout"], options["settle"])
        if not panel:
            return 1
        print(panel["height"], round(room(panel, state)))
        return 0
    if command == "balance":
        print((menu.get("balances") or {}).get(args[0]) or "")
    elif command == "screen":
        print(menu.get("screen") or "")
    elif command == "popup":
        print(menu.get("popup") or "")
    elif command == "tutorial":
        tutorial = menu.get("tutorial")
        print("%s %s" % (tutorial["name"], tutorial["step"]) if tutorial else "")
    elif command == "highlighted":
        for control in state.get("controls", []):
            if control["highlighted"]:
                print(control["name"])
    elif command == "match":
        print(match.get("state") or "")
    elif command == "result":
        # From the last end's event, which is written at once, while the state waits for the next look.
        ended = [line for line, _ in channel.lines_from(0, b'"event":"matchEnded"') if line.get("type") == "event"]
        print((ended[-1].get("result") if ended else None) or "")
    elif command == "tutorial-step":
        step = match.get("tutorialStep")
        print("%s %d" % ("ended" if step["ended"] else "started", step["step"]) if step else "")
    elif command == "controls":
        for control in state.get("controls", []):
            print("%s %d %d %s" % (control["name"], *centre(control), control["text"].replace("\n", " / ")))
    elif command == "state":
        print(json.dumps(state))
    else:
        raise SystemExit("no command '%s'\n%s" % (command, __doc__))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
