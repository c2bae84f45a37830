#!/usr/bin/env python3
"""Draws the frames of the compass cursor set as cursor picture files.

An arrow turns round in eight steps. Each frame's hot spot is the arrow's
tip, so the tip stays on the pointer while the picture swings round it.
Writes COMPASS0.CUR ... COMPASS7.CUR (256 bytes each, column by column,
FFh transparent) into the folder of this script.
"""
import math
import os

CLEAR = 0xFF
BLACK = 0
FILLS = [15, 14, 11, 10, 13, 12, 9, 14]  # bright colours of the start palette


def inside(u, v):
    """Arrow shape in its own frame: u from the tip backwards, v across."""
    if 0 <= u <= 6.5 and abs(v) <= u * 0.62:
        return True
    return 6.5 < u <= 12.5 and abs(v) <= 1.3


def frame(step):
    angle = step * math.pi / 4          # 0 = pointing up, then clockwise
    dx, dy = math.sin(angle), -math.cos(angle)
    cx = cy = 7.5
    tipx, tipy = cx + dx * 6.5, cy + dy * 6.5
    px = [[CLEAR] * 16 for _ in range(16)]
    body = [[False] * 16 for _ in range(16)]
    for y in range(16):
        for x in range(16):
            rx, ry = x + 0.5 - tipx, y + 0.5 - tipy
            u = -(rx * dx + ry * dy)
            v = rx * dy - ry * dx
            body[y][x] = inside(u, v)
    for y in range(16):
        for x in range(16):
            if body[y][x]:
                px[y][x] = FILLS[step]
            elif any(0 <= x + i < 16 and 0 <= y + j < 16 and body[y + j][x + i]
                     for i in (-1, 0, 1) for j in (-1, 0, 1)):
                px[y][x] = BLACK
    hot = (min(15, max(0, int(tipx))), min(15, max(0, int(tipy))))
    return px, hot


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for step in range(8):
        px, hot = frame(step)
        data = bytes(px[y][x] for x in range(16) for y in range(16))
        with open(os.path.join(here, f"COMPASS{step}.CUR"), "wb") as f:
            f.write(data)
        print(f"COMPASS{step}.CUR hot spot {hot}")


if __name__ == "__main__":
    main()
