#!/usr/bin/env python3
"""Draws the program's icon (a white V on a teal rounded square) into
app_icon.ico with 16, 32 and 48 pixel images. Run it again after a change:
    python3 make_app_icon.py app_icon.ico
"""
import math
import struct
import sys

SIZES = (16, 32, 48)
TEAL_TOP = (0x12, 0x8C, 0x96)
TEAL_BOTTOM = (0x0A, 0x5C, 0x66)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage(inside_distance):
    # Signed distance (positive inside) to a one-pixel soft edge.
    return max(0.0, min(1.0, inside_distance + 0.5))


def pixel(size, x, y):
    u, v = (x + 0.5) / size, (y + 0.5) / size
    radius = 0.22
    qx = max(abs(u - 0.5) - (0.5 - radius), 0.0)
    qy = max(abs(v - 0.5) - (0.5 - radius), 0.0)
    square = coverage((radius - math.hypot(qx, qy)) * size)
    if square == 0.0:
        return (0, 0, 0, 0)
    stroke = 0.075
    v_shape = min(segment_distance(u, v, 0.27, 0.26, 0.5, 0.76),
                  segment_distance(u, v, 0.73, 0.26, 0.5, 0.76))
    letter = coverage((stroke - v_shape) * size)
    base = [TEAL_TOP[i] + (TEAL_BOTTOM[i] - TEAL_TOP[i]) * v for i in range(3)]
    rgb = [round(base[i] * (1 - letter) + 255 * letter) for i in range(3)]
    return (rgb[0], rgb[1], rgb[2], round(255 * square))


def bitmap(size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in reversed(range(size)):  # bottom-up
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            rows += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha carries the shape
    return header + bytes(rows) + mask


def main(path):
    images = [bitmap(size) for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(path, "wb") as handle:
        handle.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app_icon.ico")
