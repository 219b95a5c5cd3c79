#!/usr/bin/env python3
"""Draws the flat icons the configuration refers to (currencies, boosts, guns) and the joystick's ring and
knob into assets/textures/icons/.

Standard library only (zlib + struct for PNG). Run from anywhere:
    python3 tools/make_icons.py
Each icon is a 128 x 128 RGBA image (the joystick's two 256 x 256) of simple shapes drawn with signed distances and a one-pixel soft
edge, in the game's bright low-poly palette, so they stay crisp at phone size. The output is
deterministic: running the tool again rewrites byte-identical files.
"""
import math
import os
import struct
import zlib

SIZE = 128
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "icons")


def write_png(path, pixels):
    """pixels: list of rows (as many as each row has pixels), each a bytearray of RGBA."""
    size = len(pixels)
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def coverage(distance, softness=1.0):
    """Signed distance (negative inside, in pixels) to an edge `softness` pixels wide."""
    return max(0.0, min(1.0, 0.5 - distance / softness))


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(cx, cy, hw, hh, radius=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + radius
        qy = abs(y - cy) - hh + radius
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - radius
    return d


def polygon(points):
    def d(x, y):
        inside = False
        best = float("inf")
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            ex, ey = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey)))
            best = min(best, math.hypot(x - ax - ex * t, y - ay - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / (ey or 1e-9):
                inside = not inside
        return -best if inside else best
    return d


def regular(cx, cy, r, n, turn=0.0):
    return polygon([(cx + r * math.cos(turn + 2 * math.pi * k / n), cy + r * math.sin(turn + 2 * math.pi * k / n))
                    for k in range(n)])


def gear(cx, cy, r, teeth):
    def d(x, y):
        angle = math.atan2(y - cy, x - cx)
        wave = 0.5 + 0.5 * math.copysign(1.0, math.cos(teeth * angle))
        return math.hypot(x - cx, y - cy) - (r * 0.78 + r * 0.22 * wave)
    return d


def draw(name, layers, size=SIZE):
    """layers: (distance function, (r, g, b)[, opacity[, softness]]) painted in order over a transparent
    background."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            r = g = b = a = 0.0
            for layer in layers:
                shape, colour = layer[0], layer[1]
                opacity = layer[2] if len(layer) > 2 else 1.0
                softness = layer[3] if len(layer) > 3 else 1.0
                c = coverage(shape(x, y), softness) * opacity
                if c <= 0.0:
                    continue
                # "over" compositing in straight alpha
                out_a = c + a * (1 - c)
                r = (colour[0] * c + r * a * (1 - c)) / out_a
                g = (colour[1] * c + g * a * (1 - c)) / out_a
                b = (colour[2] * c + b * a * (1 - c)) / out_a
                a = out_a
            row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
        rows.append(row)
    write_png(os.path.join(OUT, name + ".png"), rows)


def joystick():
    """The joystick is drawn over snow, which is white: a dark outline and a soft shadow keep its ring
    and knob readable on it as on the darker ground."""
    size = 256
    c = size / 2
    ink = (29, 53, 87)
    draw("JoystickRing", [(circle(c, c + 4, 112), ink, 0.22, 10.0),       # shadow below the ring
                          (circle(c, c, 106), (255, 255, 255), 0.22),    # a light veil inside
                          (ring(c, c, 106, 16), ink, 0.85),              # outline
                          (ring(c, c, 106, 7), (255, 255, 255), 0.95)],  # the ring itself
         size)
    draw("JoystickKnob", [(circle(c, c + 6, 112), ink, 0.35, 12.0),
                          (circle(c, c, 110), ink, 0.9),
                          (circle(c, c, 100), (255, 255, 255)),
                          (circle(c - 22, c - 26, 40), (232, 240, 250), 1.0, 30.0)],
         size)


def main():
    os.makedirs(OUT, exist_ok=True)
    c = SIZE / 2
    draw("Gold", [(circle(c, c, 54), (196, 132, 24)), (circle(c, c, 46), (255, 196, 48)),
                  (ring(c, c, 30, 6), (230, 160, 30)), (box(c, c, 6, 18, 3), (230, 160, 30))])
    draw("Gears", [(gear(c, c, 56, 8), (112, 124, 140)), (gear(c, c, 48, 8), (170, 182, 196)),
                   (circle(c, c, 16), (112, 124, 140))])
    draw("Gems", [(polygon([(c, 10), (118, 50), (c, 118), (10, 50)]), (20, 140, 180)),
                  (polygon([(c, 22), (104, 52), (c, 104), (24, 52)]), (70, 210, 235)),
                  (polygon([(c, 22), (104, 52), (c, 52)]), (150, 235, 250))])
    draw("Keys", [(regular(c, c, 56, 6, math.pi / 6), (150, 40, 170)), (regular(c, c, 46, 6, math.pi / 6), (220, 80, 230)),
                  (regular(c, c, 20, 6, math.pi / 6), (255, 190, 255))])
    draw("BagBoost", [(box(c, 72, 44, 40, 14), (120, 72, 36)), (box(c, 72, 36, 32, 10), (176, 112, 58)),
                      (ring(c, 30, 18, 8), (120, 72, 36)), (box(c, 70, 6, 16, 2), (255, 230, 120)),
                      (box(c, 70, 16, 6, 2), (255, 230, 120))])
    draw("FirePowerBoost", [(polygon([(c, 8), (106, 76), (c, 120), (22, 76)]), (230, 70, 20)),
                            (circle(c, 84, 28), (255, 140, 30)), (circle(c, 92, 14), (255, 225, 90))])
    draw("MovementSpeedBoost", [(circle(c, c, 56), (40, 150, 80)), (circle(c, c, 48), (80, 205, 120)),
                                (polygon([(34, 40), (70, 64), (34, 88)]), (240, 255, 240)),
                                (polygon([(62, 40), (98, 64), (62, 88)]), (240, 255, 240))])
    draw("ProcessSpeedBoost", [(circle(c, c, 56), (40, 90, 170)), (circle(c, c, 48), (235, 242, 255)),
                               (box(c, 44, 4, 22, 2), (40, 90, 170)), (polygon([(c - 3, 62), (c + 3, 66), (92, 84), (88, 90)]), (40, 90, 170)),
                               (circle(c, c, 7), (230, 70, 20))])
    draw("Flamer", [(box(70, 60, 44, 14, 6), (90, 96, 110)), (box(28, 80, 12, 26, 5), (60, 64, 76)),
                    (box(110, 60, 8, 18, 3), (230, 90, 30))])
    draw("Torch", [(box(60, 62, 40, 12, 6), (170, 60, 40)), (box(26, 84, 12, 26, 5), (110, 40, 30)),
                   (circle(108, 62, 14), (255, 170, 40))])
    draw("Inferno", [(box(64, 58, 48, 18, 8), (60, 40, 90)), (box(26, 86, 14, 28, 6), (40, 26, 64)),
                     (circle(112, 58, 12), (255, 90, 30)), (circle(112, 58, 6), (255, 230, 120))])
    # The HUD's pointer to the teleport, tip up (the HUD turns it): a dark rim keeps it readable on snow.
    arrow = polygon([(c, 12), (114, 64), (84, 64), (84, 114), (44, 114), (44, 64), (14, 64)])
    draw("Arrow", [(lambda x, y: arrow(x, y) - 7, (40, 30, 60)), (arrow, (255, 176, 40)),
                   (polygon([(c, 26), (96, 58), (c, 58)]), (255, 222, 120))])
    joystick()


if __name__ == "__main__":
    main()
