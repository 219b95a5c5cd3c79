#!/usr/bin/env python3
"""Synthesises the game's sound clips into assets/audio/ as OGG Vorbis.

Needs `oggenc` and `oggdec` (Debian package vorbis-tools). Run from anywhere:
    python3 tools/make_audio.py
Effects, in the order of AudioEffectType (the index in AudioDb.SoundSfx):
- sfx/WoolShearing.ogg (0): a short, soft snip (filtered noise with a quick decay).
- sfx/GemPickup.ogg (1): a bright two-note chime, a fifth up.
- sfx/Coins.ogg (2): three quick metallic clinks. Trades pay out every 50 ms and a source has four
  one-shot voices, so the clip stays under 0.2 s and a voice is free again before it is needed.
- sfx/Purchase.ogg (3): a rising three-note arpeggio with its octave ringing on.
- sfx/Teleport.ogg (4): a 1.5 s whoosh (noise through a rising resonant filter) under a shimmer of
  gliding partials and sparkles.
Music, by music id (the index in AudioDb.BackgroundMusic):
- music/Camp.ogg (0): a 40 s loop, 16 bars at 96 beats a minute: a calm major-key melody on a soft
  electric piano over pad chords, a bass, a broken-chord pluck and a quiet kick, rim and hat. Every
  note's tail wraps round to the start, so the loop point is seamless.
After writing, each file is decoded again and its peak and RMS printed; the script fails if a
decoded file clips. Random parts use fixed seeds and the stream serial is fixed, so running it again
rewrites identical files.
"""
import math
import os
import random
import struct
import subprocess
import sys

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "audio")
TAU = 2 * math.pi
# Vorbis may overshoot the source a little; mixing to this peak keeps the decoded file from clipping.
TARGET_PEAK = 0.7


def encode(relative, samples, quality=3):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    pcm = struct.pack(f"<{len(samples)}h", *(max(-32767, min(32767, int(round(s * 32767)))) for s in samples))
    subprocess.run(["oggenc", "--quiet", "--raw", "--raw-bits=16", "--raw-chan=1", f"--raw-rate={RATE}",
                    f"--quality={quality}", "--serial=7", "--output", path, "-"], input=pcm, check=True)
    return path


def measure(path):
    """Peak and RMS of the decoded file, as fractions of full scale."""
    raw = subprocess.run(["oggdec", "--quiet", "--raw", "--output", "-", path], capture_output=True,
                         check=True).stdout
    values = struct.unpack(f"<{len(raw) // 2}h", raw[: len(raw) // 2 * 2])
    peak = max(abs(v) for v in values) / 32768
    rms = math.sqrt(sum(v * v for v in values) / len(values)) / 32768
    return peak, rms, len(values) / RATE


def normalised(buffer, peak=TARGET_PEAK):
    top = max(abs(s) for s in buffer)
    return [s * peak / top for s in buffer] if top > 0 else buffer


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def add(buffer, start, length, voice, wrap=False):
    """Adds voice(t) for t in [0, length) seconds from `start`; wrapped tails enter at the start."""
    first = int(round(start * RATE))
    size = len(buffer)
    for i in range(int(length * RATE)):
        index = first + i
        if index >= size:
            if not wrap:
                break
            index %= size
        buffer[index] += voice(i / RATE)


def envelope(t, attack, hold, release):
    """Linear attack, flat hold, cosine release; zero afterwards."""
    if t < attack:
        return t / attack
    if t < attack + hold:
        return 1.0
    r = (t - attack - hold) / release
    return 0.5 + 0.5 * math.cos(math.pi * r) if r < 1 else 0.0


# --- Effects -------------------------------------------------------------------------------------


def shearing():
    rng = random.Random(11)
    out = []
    low = 0.0
    frames = int(RATE * 0.28)
    for i in range(frames):
        t = i / RATE
        # Two snips: a bright burst of noise, smoothed a little, each decaying fast.
        level = math.exp(-t * 40) + 0.8 * (math.exp(-(t - 0.12) * 45) if t >= 0.12 else 0.0)
        low += 0.45 * (rng.uniform(-1, 1) - low)
        out.append(0.5 * level * low)
    return out


def bell(frequency, volume, decay):
    # A struck bar: the fundamental plus the inharmonic partials of a small bell, the high ones dying
    # first, so the strike is bright and the ring is pure.
    partials = [(1.0, 1.0, 1.0), (2.76, 0.35, 2.2), (5.40, 0.15, 3.5), (8.93, 0.06, 5.0)]
    partials = [(r, a, d) for r, a, d in partials if frequency * r < RATE * 0.45]

    def voice(t):
        attack = min(1.0, t * 400)
        return volume * attack * sum(a * math.exp(-t * decay * d) * math.sin(TAU * frequency * r * t)
                                     for r, a, d in partials)
    return voice


def gem_pickup():
    buffer = [0.0] * int(RATE * 0.6)
    add(buffer, 0.0, 0.6, bell(midi(88), 0.5, 7.0))   # E6
    add(buffer, 0.075, 0.6, bell(midi(95), 0.5, 6.0))  # B6, a fifth up
    return normalised(buffer, 0.6)


def coins():
    rng = random.Random(23)
    buffer = [0.0] * int(RATE * 0.19)
    for k, start in enumerate([0.0, 0.045, 0.085]):
        base = 2300 + 350 * k + rng.uniform(-60, 60)
        # Metal: close inharmonic partials that beat against each other, and a fast decay.
        partials = [(1.0, 1.0), (1.51, 0.6), (2.23, 0.45), (3.07, 0.25)]
        volume = 0.5 - 0.1 * k

        def clink(t, base=base, partials=partials, volume=volume):
            attack = min(1.0, t * 1500)
            return volume * attack * math.exp(-t * 38) * sum(
                a * math.sin(TAU * base * r * t) for r, a in partials if base * r < RATE * 0.45)
        add(buffer, start, 0.19 - start, clink)
    # Fade the last few milliseconds so the clip ends at silence.
    fade = int(RATE * 0.015)
    for i in range(fade):
        buffer[-1 - i] *= i / fade
    return normalised(buffer, 0.6)


def electric_piano(frequency, volume, length, brightness=1.2):
    # Two-operator FM: the modulation index falls after the strike, so notes start bright and mellow.
    def voice(t):
        index = brightness * math.exp(-t * 4.0) + 0.15
        tone = math.sin(TAU * frequency * t + index * math.sin(TAU * frequency * t))
        return volume * envelope(t, 0.006, length, 0.25) * math.exp(-t * 1.6) * tone
    return voice


def purchase():
    buffer = [0.0] * int(RATE * 0.8)
    for k, note in enumerate([72, 76, 79]):  # C5 E5 G5
        add(buffer, 0.085 * k, 0.8, electric_piano(midi(note), 0.35, 0.12, 1.6))
    add(buffer, 0.255, 0.55, bell(midi(84), 0.25, 5.0))  # C6 rings on top
    fade = int(RATE * 0.05)
    for i in range(fade):
        buffer[-1 - i] *= i / fade
    return normalised(buffer, 0.6)


def teleport():
    rng = random.Random(41)
    length = 1.5
    frames = int(RATE * length)
    buffer = [0.0] * frames
    low = band = 0.0
    for i in range(frames):
        t = i / RATE
        # Whoosh: noise through a resonant band-pass whose centre rises from 300 Hz to 3 kHz.
        centre = 300 * (10 ** (t / length))
        f = 2 * math.sin(math.pi * centre / RATE)
        high = rng.uniform(-1, 1) - low - 0.35 * band
        band += f * high
        low += f * band
        swell = math.sin(math.pi * min(1.0, t / length)) ** 1.5
        buffer[i] += 0.12 * swell * band
    # Shimmer: a cluster of partials gliding up an octave, trembling as they rise.
    for k, note in enumerate([67, 71, 74, 79, 83]):
        frequency = midi(note)
        phase = rng.uniform(0, TAU)

        def glide(t, frequency=frequency, phase=phase, k=k):
            # Phase of a glide that doubles the frequency over the clip: integral of f * 2^(t/length).
            cycles = frequency * length / math.log(2) * (2 ** (t / length) - 1)
            tremble = 0.75 + 0.25 * math.sin(TAU * (7 + k) * t)
            return 0.06 * tremble * envelope(t, 0.35, 0.55, 0.6) * math.sin(TAU * cycles + phase)
        add(buffer, 0.0, length, glide)
    # Sparkles: short high pings scattered over the middle of the sweep.
    for _ in range(14):
        start = rng.uniform(0.2, 1.2)
        add(buffer, start, length - start, bell(rng.uniform(2500, 4200), 0.05, 14.0))
    fade = int(RATE * 0.05)
    for i in range(fade):
        buffer[-1 - i] *= i / fade
    return normalised(buffer, 0.6)


# --- Music ---------------------------------------------------------------------------------------

BEAT = 60 / 96
BAR = 4 * BEAT
# Chord per bar: A C Am F G | C Am Dm G, B F G Em Am | F G C G. The last G leads back to the first C.
CHORDS = ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "F", "G", "C", "G"]
VOICING = {  # pad notes around middle C, and the bass root
    "C": ([60, 64, 67], 48), "Am": ([57, 60, 64], 45), "F": ([57, 60, 65], 41),
    "G": ([55, 59, 62], 43), "Dm": ([57, 62, 65], 50), "Em": ([55, 59, 64], 40),
}
# Melody per bar as (MIDI note or None for a rest, beats); every bar adds up to four beats.
MELODY = [
    [(76, 1), (79, 1), (84, 1.5), (83, 0.5)],
    [(81, 2), (79, 1), (76, 1)],
    [(77, 1), (81, 1), (84, 1), (81, 1)],
    [(79, 3), (None, 1)],
    [(76, 0.5), (77, 0.5), (79, 1), (84, 1), (79, 1)],
    [(81, 1.5), (79, 0.5), (76, 2)],
    [(77, 1), (76, 1), (74, 1), (77, 1)],
    [(74, 3), (None, 1)],
    [(84, 1), (81, 1), (77, 1), (81, 1)],
    [(83, 1), (79, 1), (74, 1), (79, 1)],
    [(79, 1.5), (76, 0.5), (83, 2)],
    [(81, 2), (76, 1), (84, 1)],
    [(81, 1), (79, 0.5), (77, 0.5), (81, 2)],
    [(79, 1), (83, 1), (86, 1), (83, 1)],
    [(84, 3), (79, 1)],
    [(77, 1), (76, 1), (74, 2)],
]


def pad(frequency, volume, length):
    def voice(t):
        # Two voices a few cents apart give the chord a slow, soft movement.
        tone = (math.sin(TAU * frequency * 0.9985 * t) + math.sin(TAU * frequency * 1.0015 * t)
                + 0.2 * math.sin(TAU * 2 * frequency * t))
        return volume * envelope(t, 0.35, length - 0.35, 0.5) * tone
    return voice


def bass(frequency, volume, length):
    def voice(t):
        tone = math.sin(TAU * frequency * t) + 0.25 * math.sin(TAU * 2 * frequency * t)
        return volume * envelope(t, 0.01, length, 0.12) * (0.55 + 0.45 * math.exp(-t * 3)) * tone
    return voice


def pluck(frequency, volume):
    def voice(t):
        tone = math.sin(TAU * frequency * t) + 0.3 * math.sin(TAU * 3 * frequency * t) * math.exp(-t * 12)
        return volume * min(1.0, t * 300) * math.exp(-t * 7) * tone
    return voice


def kick(volume):
    def voice(t):
        # A falling sine: the phase of 50 Hz plus a fast-decaying sweep from 130 Hz.
        phase = TAU * (50 * t + 80 * (1 - math.exp(-t * 30)) / 30)
        return volume * math.exp(-t * 14) * math.sin(phase)
    return voice


def noise_hit(rng, volume, decay, smoothing, length):
    # Pre-rolled noise so that every hit of a kind sounds alike and the output stays reproducible.
    values = []
    low = previous = 0.0
    for _ in range(int(length * RATE) + 1):
        low += smoothing * (rng.uniform(-1, 1) - low)
        values.append(low - previous)  # the difference keeps the bright part of the smoothed noise
        previous = low

    def voice(t):
        return volume * math.exp(-t * decay) * values[min(len(values) - 1, int(t * RATE))]
    return voice


def music():
    rng = random.Random(5)
    bars = len(CHORDS)
    buffer = [0.0] * int(round(bars * BAR * RATE))
    hat = noise_hit(rng, 0.05, 60, 0.9, 0.08)
    rim = noise_hit(rng, 0.09, 35, 0.5, 0.12)
    thump = kick(0.32)
    for bar, chord in enumerate(CHORDS):
        start = bar * BAR
        notes, root = VOICING[chord]
        for note in notes:
            add(buffer, start, BAR + 0.5, pad(midi(note), 0.028, BAR), wrap=True)
        # Bass: root on one, fifth on the and of two, root again on three.
        add(buffer, start, 1.5 * BEAT + 0.12, bass(midi(root), 0.2, 1.4 * BEAT), wrap=True)
        add(buffer, start + 1.5 * BEAT, 0.5 * BEAT + 0.12, bass(midi(root + 7), 0.16, 0.45 * BEAT), wrap=True)
        add(buffer, start + 2 * BEAT, 2 * BEAT + 0.12, bass(midi(root), 0.2, 1.9 * BEAT), wrap=True)
        # Broken chord in eighths, an octave above the pad, quieter on the off-beats.
        pattern = [notes[0], notes[1], notes[2], notes[1] + 12, notes[2], notes[1], notes[2], notes[0] + 12]
        for k, note in enumerate(pattern):
            add(buffer, start + k * BEAT / 2, 0.6, pluck(midi(note + 12), 0.05 if k % 2 == 0 else 0.035),
                wrap=True)
        for beat in range(4):
            at = start + beat * BEAT
            if beat in (0, 2):
                add(buffer, at, 0.3, thump, wrap=True)
            else:
                add(buffer, at, 0.12, rim, wrap=True)
            add(buffer, at + BEAT / 2, 0.08, hat, wrap=True)
        at = start
        for note, beats in MELODY[bar]:
            if note is not None:
                length = beats * BEAT
                add(buffer, at, length + 0.3, electric_piano(midi(note), 0.2, length * 0.85), wrap=True)
            at += beats * BEAT
    return normalised(buffer)


CLIPS = [
    ("sfx/WoolShearing.ogg", shearing),
    ("sfx/GemPickup.ogg", gem_pickup),
    ("sfx/Coins.ogg", coins),
    ("sfx/Purchase.ogg", purchase),
    ("sfx/Teleport.ogg", teleport),
    ("music/Camp.ogg", music),
]


if __name__ == "__main__":
    clipped = []
    for relative, make in CLIPS:
        path = encode(relative, make())
        peak, rms, seconds = measure(path)
        print(f"{relative:22s} {seconds:6.2f} s  peak {20 * math.log10(peak):6.1f} dBFS  "
              f"rms {20 * math.log10(rms):6.1f} dBFS  {os.path.getsize(path) // 1024:4d} KiB")
        if peak >= 0.999:
            clipped.append(relative)
    if clipped:
        sys.exit("clipping: " + ", ".join(clipped))
