#!/usr/bin/env python3
"""Makes the home-screen icons of the web build from the game's own gem icon.

Standard library only. Run from anywhere:
    python3 web/make_app_icons.py
Reads assets/textures/icons/Gems.png (written by tools/make_icons.py), centres it on a rounded
square in the page's background colour and writes web/icons/icon-{180,192,512}.png plus a
maskable 512 px icon whose gem sits inside the safe circle. Deterministic: running it again
rewrites byte-identical files.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "assets", "textures", "icons", "Gems.png")
OUT = os.path.join(HERE, "icons")
BACKGROUND = (0x17, 0x32, 0x4A)
GLOW = (0x2B, 0x5C, 0x80)


def read_png(path):
    """8-bit RGBA or RGB, non-interlaced PNG -> (width, height, rows of RGBA bytearrays)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB/RGBA without interlacing is read")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 3:
            line = bytearray(b for x in range(width) for b in (*line[x * 3:x * 3 + 3], 255))
        rows.append(line)
    return width, height, rows


def write_png(path, size, pixel):
    raw = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sample(src, u, v):
    """Bilinear RGBA sample of the source at normalised (u, v); transparent outside."""
    width, height, rows = src
    x, y = u * width - 0.5, v * height - 0.5
    x0, y0 = int(x // 1), int(y // 1)
    fx, fy = x - x0, y - y0
    out = [0.0] * 4
    for dy, wy in ((0, 1 - fy), (1, fy)):
        for dx, wx in ((0, 1 - fx), (1, fx)):
            px, py = x0 + dx, y0 + dy
            if 0 <= px < width and 0 <= py < height:
                row = rows[py]
                for c in range(4):
                    out[c] += row[px * 4 + c] * wx * wy
    return out


def icon(src, size, gem_share, rounded):
    radius = 0.22 * size if rounded else 0.0

    def pixel(x, y):
        cx, cy = x + 0.5, y + 0.5
        # Rounded-square mask with a one-pixel soft edge (full square for maskable icons).
        qx = max(abs(cx - size / 2) - (size / 2 - radius), 0.0)
        qy = max(abs(cy - size / 2) - (size / 2 - radius), 0.0)
        edge = (qx * qx + qy * qy) ** 0.5 - radius
        alpha = min(max(0.5 - edge, 0.0), 1.0) if rounded else 1.0
        # A soft glow behind the gem.
        d = (((cx - size / 2) ** 2 + (cy - size / 2) ** 2) ** 0.5) / (size / 2)
        g = max(0.0, 1.0 - d) ** 1.5
        base = [BACKGROUND[c] + (GLOW[c] - BACKGROUND[c]) * g for c in range(3)]
        lo = (1 - gem_share) / 2
        u, v = (cx / size - lo) / gem_share, (cy / size - lo) / gem_share
        r, gr, b, a = sample(src, u, v) if 0 <= u <= 1 and 0 <= v <= 1 else (0, 0, 0, 0)
        a /= 255.0
        colour = [base[0] * (1 - a) + r * a, base[1] * (1 - a) + gr * a, base[2] * (1 - a) + b * a]
        return (int(round(colour[0])), int(round(colour[1])), int(round(colour[2])), int(round(alpha * 255)))

    return pixel


def main():
    src = read_png(SOURCE)
    os.makedirs(OUT, exist_ok=True)
    for size in (180, 192, 512):
        write_png(os.path.join(OUT, "icon-%d.png" % size), size, icon(src, size, 0.72, True))
    # Maskable icons are cut to any shape by the launcher: keep the gem in the central 80 % circle.
    write_png(os.path.join(OUT, "icon-maskable-512.png"), 512, icon(src, 512, 0.56, False))


if __name__ == "__main__":
    main()
