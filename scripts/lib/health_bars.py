"""Finds the health bars in a screenshot of the game.

Reads a binary PPM of the window at half size on standard input and prints, in pixels of the full window, "me X Y"
for the local player's bar (green), or "me - -" when it is not seen, then "ammo 1" when the yellow ammo bar of a
picked-up weapon shows below it (else "ammo 0"), then "map F" with the local player's place across the minimap, which
spans the whole map, from 0 at its left to 1 at its right ("map -" when unseen), then "arrow X Y" with that arrow's
middle in pixels of the full window ("arrow - -" when unseen), then "pointer X Y" with the middle of the tutorial's
yellow arrow that points down at where its lesson leads ("pointer - -" when unseen), then "enemy X Y" for each enemy's
bar (orange), nearest first. A bar is a wide, flat patch of its colour, the pointer a tall one of the ammo bar's; the
HUD's top band is skipped.
"""
import sys

COLOURS = {"me": (79, 216, 137), "enemy": (255, 122, 31), "ammo": (255, 210, 63)}
TOLERANCE = 14
# The minimap's inner edges at half size, and the colour of the local player's arrow on it.
MINIMAP = (9, 9, 127, 40)
ARROW = (255, 225, 77)


def read_ppm(data):
    magic, width, height, maxval, pixels = data.split(maxsplit=4)
    if magic != b"P6" or maxval != b"255":
        raise SystemExit("expected a binary PPM of 8-bit channels")
    return int(width), int(height), pixels


def boxes_of(points):
    boxes = []
    for x, y in points:
        for box in boxes:
            if box[0] - 6 <= x <= box[2] + 6 and box[1] - 2 <= y <= box[3] + 2:
                box[:] = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                break
        else:
            boxes.append([x, y, x, y])
    return boxes


def patches(points):
    boxes = boxes_of(points)
    # Wide and flat, at half size; back to full size by adding the corners.
    return [(b[0] + b[2], b[1] + b[3]) for b in boxes if 18 <= b[2] - b[0] <= 45 and b[3] - b[1] <= 5]


def main():
    width, height, pixels = read_ppm(sys.stdin.buffer.read())
    found = {name: [] for name in COLOURS}
    arrow = []
    for y in range(MINIMAP[1], MINIMAP[3]):
        for x in range(MINIMAP[0], MINIMAP[2]):
            i = (y * width + x) * 3
            if all(abs(pixels[i + k] - ARROW[k]) < 30 for k in range(3)):
                arrow.append((x, y))
    for y in range(45, height - 5):
        row = y * width * 3
        for x in range(width):
            i = row + x * 3
            r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
            for name, (cr, cg, cb) in COLOURS.items():
                if abs(r - cr) < TOLERANCE and abs(g - cg) < TOLERANCE and abs(b - cb) < TOLERANCE:
                    found[name].append((x, y))
    mine = patches(found["me"])
    me = mine[0] if mine else None
    print("me", *(me if me else ("-", "-")))
    # The ammo bar's segments lie a few pixels below the health bar, at half size.
    below = me and any(abs(2 * x - me[0]) < 40 and 2 <= 2 * y - me[1] <= 18 for x, y in found["ammo"])
    print("ammo", 1 if below else 0)
    middle = (sum(x for x, _ in arrow) / len(arrow), sum(y for _, y in arrow) / len(arrow)) if arrow else None
    place = (middle[0] - MINIMAP[0]) / (MINIMAP[2] - MINIMAP[0]) if middle else None
    print("map", f"{place:.3f}" if place is not None else "-")
    print("arrow", *(f"{2 * c + 1:.1f}" for c in middle) if middle else ("-", "-"))
    # Taller than wide, and taller than any bar: about 12 by 16 at half size.
    pointers = [b for b in boxes_of(found["ammo"]) if b[3] - b[1] >= 8 and b[2] - b[0] <= 20]
    pointer = (pointers[0][0] + pointers[0][2], pointers[0][1] + pointers[0][3]) if pointers else None
    print("pointer", *(pointer if pointer else ("-", "-")))
    origin = me or (width, height)
    for x, y in sorted(patches(found["enemy"]), key=lambda p: (p[0] - origin[0]) ** 2 + (p[1] - origin[1]) ** 2):
        print("enemy", x, y)


if __name__ == "__main__":
    main()
