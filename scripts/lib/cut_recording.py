"""cut_recording.py RAW CUT FROM SECONDS NOW: writes to CUT the SECONDS of the recording RAW (16-bit stereo at 44.1 kHz,
from SDL's disk audio driver, written from the game's start) that begin at the game's time FROM, NOW being the game's
time at its end so far. The driver's pace drifts from real time by a few hundredths: the game's times are mapped onto
the recording by the share of the run that it holds."""
import os
import sys

FRAME_BYTES = 4
RATE = 44100


def main(raw, cut, start, seconds, now):
    recorded = os.path.getsize(raw) // FRAME_BYTES / RATE
    scale = recorded / now if now > 0 else 1.0
    with open(raw, "rb") as f:
        f.seek(int(start * scale * RATE) * FRAME_BYTES)
        data = f.read(int(seconds * RATE) * FRAME_BYTES)
    with open(cut, "wb") as f:
        f.write(data)
    print("        %.0f s recorded in %.0f s of the game: %.1f s cut from %.1f s" % (
        recorded, now, len(data) / FRAME_BYTES / RATE, start * scale))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]))
