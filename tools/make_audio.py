#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/audio/ as OGG Vorbis.

Needs `oggenc` (Debian package vorbis-tools). Run from anywhere:
    python3 tools/make_audio.py
- sfx/WoolShearing.ogg: a short, soft snip (filtered noise with a quick decay), effect 0.
- music/Camp.ogg: an eight-second loop for the camp and the field, a calm pentatonic melody over a
  bass line, built from whole bars so the loop point does not click.
Noise comes from a fixed-seed generator and the stream serial is fixed, so the files are reproducible.
"""
import math
import os
import random
import struct
import subprocess

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")


def encode(relative, samples):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    subprocess.run(["oggenc", "--quiet", "--raw", "--raw-bits=16", "--raw-chan=1", f"--raw-rate={RATE}",
                    "--quality=3", "--serial=7", "--output", path, "-"], input=pcm, check=True)


def shearing():
    rng = random.Random(11)
    out = []
    low = 0.0
    frames = int(RATE * 0.28)
    for i in range(frames):
        t = i / RATE
        # Two snips: a bright burst of noise, smoothed a little, each decaying fast.
        envelope = math.exp(-t * 40) + 0.8 * (math.exp(-(t - 0.12) * 45) if t >= 0.12 else 0.0)
        low += 0.45 * (rng.uniform(-1, 1) - low)
        out.append(0.5 * envelope * low)
    return out


def note(frequency, start, length, volume, buffer):
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        t = i / RATE
        envelope = min(1.0, t * 40) * math.exp(-t * 2.5)
        value = math.sin(2 * math.pi * frequency * t) + 0.3 * math.sin(4 * math.pi * frequency * t)
        index = (first + i) % len(buffer)  # tails wrap round, so the loop is seamless
        buffer[index] += volume * envelope * value


def music():
    beat = 0.5
    bars = 4
    total = bars * 4 * beat
    buffer = [0.0] * int(total * RATE)
    scale = [261.63, 293.66, 329.63, 392.00, 440.00, 523.25]
    melody = [0, 2, 4, 3, 2, 4, 5, 4, 3, 2, 1, 2, 0, 1, 2, 0]
    for k, degree in enumerate(melody):
        note(scale[degree], k * beat, beat * 1.8, 0.16, buffer)
    for bar, root in enumerate([130.81, 110.00, 87.31, 98.00]):
        note(root, bar * 4 * beat, 4 * beat, 0.22, buffer)
        note(root * 1.5, bar * 4 * beat + 2 * beat, 2 * beat, 0.08, buffer)
    return buffer


if __name__ == "__main__":
    encode("sfx/WoolShearing.ogg", shearing())
    encode("music/Camp.ogg", music())
