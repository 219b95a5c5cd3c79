#!/usr/bin/env python3
"""Writes the fuzz seed corpus (tests/fuzz/corpus/TARGET/seed-*) from the shipped assets.

Run from the repository root. Seeds are kept small: a few files per target, and the font is cut down
to its first glyphs (the tables keep their layout, so every reader still sees real data).
"""
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ASSETS = os.path.join(ROOT, "assets")
CORPUS = os.path.join(ROOT, "tests", "fuzz", "corpus")


def read(rel):
    with open(os.path.join(ASSETS, rel), "rb") as f:
        return f.read()


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def config_files():
    # The same order as the target's list: sorted relative paths of every JSON file under db/.
    files = []
    for base, _, names in os.walk(os.path.join(ASSETS, "db")):
        for n in names:
            if n.endswith(".json"):
                files.append(os.path.relpath(os.path.join(base, n), ASSETS).replace(os.sep, "/"))
    return sorted(files)


def cut_font(data, glyphs):
    """The font with only its first `glyphs` glyphs and the tables the text code reads."""
    keep = [b"head", b"hhea", b"maxp", b"hmtx", b"cmap", b"loca", b"glyf", b"kern", b"GPOS"]
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = bytearray(data[off:off + length])
    head, hhea, maxp = tables[b"head"], tables[b"hhea"], tables[b"maxp"]
    long_loca = struct.unpack(">H", head[50:52])[0] == 1
    metrics = struct.unpack(">H", hhea[34:36])[0]
    loca = tables[b"loca"]
    size = 4 if long_loca else 2
    entries = [struct.unpack(">I" if long_loca else ">H", loca[i * size:(i + 1) * size])[0]
               for i in range(glyphs + 1)]
    end = entries[-1] * (1 if long_loca else 2)
    # Composite glyphs among the first ones may name later glyphs: make those components empty.
    tables[b"glyf"] = tables[b"glyf"][:end]
    tables[b"loca"] = loca[:(glyphs + 1) * size]
    new_metrics = min(metrics, glyphs)
    hmtx = tables[b"hmtx"]
    tables[b"hmtx"] = hmtx[:4 * new_metrics] + hmtx[4 * metrics:4 * metrics + 2 * (glyphs - new_metrics)]
    hhea[34:36] = struct.pack(">H", new_metrics)
    maxp[4:6] = struct.pack(">H", glyphs)
    out_tags = [t for t in keep if t in tables]
    offset = 12 + 16 * len(out_tags)
    directory, body = b"", b""
    for tag in out_tags:
        blob = bytes(tables[tag])
        directory += struct.pack(">4sIII", tag, 0, offset + len(body), len(blob))
        body += blob + b"\0" * (-len(blob) % 4)
    return data[:4] + struct.pack(">HHHH", len(out_tags), 0, 0, 0) + directory + body


def small_baked_font():
    """A baked atlas file as the font reader expects it (little-endian, the layout Font::ToBaked
    writes), cut down to a 64 x 16 atlas with four glyphs, '?' among them, and one kerning pair."""
    width, height = 64, 16
    characters = "?AV."
    out = b"PLWFONT1" + struct.pack("<QfiiI", 0x5EED, 16.0, 2, width, len(characters))
    out += characters.encode()
    out += struct.pack("<fffiI", 12.0, -4.0, 1.0, height, len(characters))
    for i, ch in enumerate(characters):
        # codepoint, atlas x, y, width, height, offset x, offset y, advance
        out += struct.pack("<Iiiiifff", ord(ch), 16 * i, 0, 12, 14, -1.0, 11.0, 10.0)
    out += struct.pack("<II", 0, 1)
    out += struct.pack("<IIf", ord("A"), ord("V"), -1.5)
    out += bytes((x * 7 + y * 13) % 256 for y in range(height) for x in range(width))
    return out


def main():
    files = config_files()
    for name in ["DbManager.json", "GunDb.json", "ShopDb.json", "UIDb.json"]:
        rel = "db/" + name
        write("config", name, bytes([files.index(rel)]) + read(rel))
    for rel in ["prefabs/items/KeyGem.json", "prefabs/items/BaseGem.json", "prefabs/level/SnowPiece.json"]:
        write("prefab", os.path.basename(rel), read(rel))
    for rel in ["meshes/RectHighlight.glb", "meshes/CircleHighlight.glb"]:
        write("gltf", os.path.basename(rel), read(rel))
    for rel in ["textures/icons/Flamer.png", "textures/icons/Torch.png"]:
        write("png", os.path.basename(rel), read(rel))
    for rel in ["audio/sfx/Coins.ogg"]:
        write("ogg", os.path.basename(rel), read(rel))
    write("ttf", "DejaVuSans-Bold-cut.ttf", cut_font(read("fonts/DejaVuSans-Bold.ttf"), 100))
    write("font", "small.font", small_baked_font())
    return 0


if __name__ == "__main__":
    sys.exit(main())
