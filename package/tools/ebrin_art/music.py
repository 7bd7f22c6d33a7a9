"""The novel's music, synthesised: three short loops, AAC in MP4.

Each track is written as notes (pitch, beat, length) for a handful of small
instruments, rendered sample by sample, given a room with sox and encoded
with ffmpeg. Notes that ring past the end of the loop wrap around to its
start, and the room is applied to two copies of the loop of which the second
is kept, so the loop joins without a click.
"""

import array
import math
import os
import random
import subprocess
import tempfile
import wave

from .job import Job

SR = 32000
TABLE_SIZE = 4096
SINE = [math.sin(2 * math.pi * i / TABLE_SIZE) for i in range(TABLE_SIZE)]

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """"C4" -> 60, "F#3" -> 54, "Bb2" -> 46."""
    pitch = NOTE[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + pitch


def hz(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


class Track:
    def __init__(self, bpm, bars, beats=4, seed=1):
        self.spb = 60.0 / bpm * SR
        self.length = int(round(bars * beats * self.spb))
        self.buf = array.array("d", bytes(8 * self.length))
        self.rng = random.Random(seed)

    def _add(self, start, samples):
        n = self.length
        buf = self.buf
        for i, v in enumerate(samples):
            buf[(start + i) % n] += v

    def at(self, beat):
        return int(round(beat * self.spb))

    # -- instruments --------------------------------------------------------
    def tone(self, note, beat, length, vel, partials, decay, attack=0.005, release=0.08, vibrato=0.0):
        """Additive voice: partials (ratio, gain), exponential decay per second."""
        f = hz(midi(note) if isinstance(note, str) else note)
        dur = length * self.spb / SR
        total = int((dur + release) * SR)
        phases = [0.0] * len(partials)
        steps = [f * r * TABLE_SIZE / SR for r, _ in partials]
        gains = [g for _, g in partials]
        out = []
        a_n = max(1, int(attack * SR))
        r_n = max(1, int(release * SR))
        hold = int(dur * SR)
        k = math.exp(-decay / SR)
        env = vel
        vib_step = 5.2 * TABLE_SIZE / SR
        vib_phase = 0.0
        for i in range(total):
            if i < a_n:
                e = env * i / a_n
            elif i > hold:
                e = env * max(0.0, 1.0 - (i - hold) / r_n)
            else:
                e = env
            env *= k
            mod = 1.0
            if vibrato:
                vib_phase = (vib_phase + vib_step) % TABLE_SIZE
                mod = 1.0 + vibrato * SINE[int(vib_phase)]
            s = 0.0
            for j in range(len(phases)):
                phases[j] = (phases[j] + steps[j] * mod) % TABLE_SIZE
                s += gains[j] * SINE[int(phases[j])]
            out.append(s * e)
        self._add(self.at(beat), out)

    def piano(self, note, beat, length, vel=0.22):
        self.tone(note, beat, length, vel, [(1, 1.0), (2, 0.35), (3, 0.12), (4, 0.05)], decay=2.2, release=0.25)

    def bell(self, note, beat, length, vel=0.16):
        self.tone(note, beat, length, vel, [(1, 1.0), (2.76, 0.28), (5.4, 0.1)], decay=3.0, attack=0.002, release=0.6)

    def pad(self, note, beat, length, vel=0.07):
        self.tone(note, beat, length, vel, [(1, 1.0), (2, 0.5), (3, 0.25), (1.003, 0.8)], decay=0.05,
                  attack=0.6, release=0.9, vibrato=0.002)

    def bass(self, note, beat, length, vel=0.3):
        self.tone(note, beat, length, vel, [(1, 1.0), (2, 0.25)], decay=1.2, attack=0.01, release=0.12)

    def pluck(self, note, beat, vel=0.2, ring=1.6):
        """Karplus-Strong string."""
        f = hz(midi(note) if isinstance(note, str) else note)
        period = max(2, int(SR / f))
        line = [self.rng.uniform(-1, 1) for _ in range(period)]
        out = []
        total = int(ring * SR)
        for i in range(total):
            j = i % period
            v = line[j]
            line[j] = 0.498 * (v + line[(j + 1) % period])
            out.append(v * vel)
        self._add(self.at(beat), out)

    def shaker(self, beat, vel=0.05):
        n = int(0.06 * SR)
        prev = 0.0
        out = []
        for i in range(n):
            x = self.rng.uniform(-1, 1)
            hp = x - prev
            prev = x
            out.append(hp * vel * (1 - i / n) ** 2)
        self._add(self.at(beat), out)

    def kick(self, beat, vel=0.35):
        n = int(0.25 * SR)
        ph = 0.0
        out = []
        for i in range(n):
            t = i / SR
            f = 48 + 90 * math.exp(-t * 30)
            ph = (ph + f * TABLE_SIZE / SR) % TABLE_SIZE
            out.append(SINE[int(ph)] * vel * math.exp(-t * 14))
        self._add(self.at(beat), out)

    # -- output ---------------------------------------------------------------
    def wav16(self, path, copies=2):
        peak = max(1e-9, max(abs(v) for v in self.buf))
        scale = 0.6 / peak
        pcm = array.array("h", (int(max(-32767, min(32767, v * scale * 32767))) for v in self.buf))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(SR)
            for _ in range(copies):
                w.writeframes(pcm.tobytes())


def chords(t, progression, beats, voicing, *, arp=None, pad=False, bass=True, vel=0.16):
    """Lays out a progression: one chord per bar (beats beats each)."""
    for bar, (root, notes) in enumerate(progression):
        b0 = bar * beats
        if bass:
            t.bass(root, b0, beats * 0.45)
            t.bass(root, b0 + beats / 2, beats * 0.4, vel=0.22)
        if pad:
            for n in notes:
                t.pad(n, b0, beats)
        if arp:
            for k, beat in enumerate(arp):
                t.pluck(notes[k % len(notes)], b0 + beat, vel=vel)
        elif voicing:
            for n in notes:
                t.piano(n, b0, beats * 0.9, vel=vel * 0.8)
            for n in notes[1:]:
                t.piano(n, b0 + beats * 0.5 + 0.5, beats * 0.3, vel=vel * 0.5)


def melody(t, notes, voice, offset=0.0):
    beat = offset
    for n, length in notes:
        if n != "-":
            voice(n, beat, length)
        beat += length


# -- the tracks ---------------------------------------------------------------

def milktea():
    """Title theme: a cosy F major tune for music box, piano, bass and shaker."""
    t = Track(88, 16, seed=1)
    prog = [("F2", ["A3", "C4", "E4"]), ("E2", ["G3", "B3", "D4"]), ("A2", ["G3", "C#4", "E4"]), ("D2", ["F3", "A3", "C4"]),
            ("G2", ["F3", "Bb3", "D4"]), ("C2", ["E3", "Bb3", "D4"]), ("F2", ["A3", "C4", "E4"]), ("C2", ["G3", "Bb3", "E4"])]
    chords(t, prog * 2, 4, True, vel=0.18)
    a = [("C5", 1), ("A4", 0.5), ("C5", 0.5), ("F5", 1.5), ("E5", 0.5),
         ("D5", 1), ("B4", 1), ("G4", 2),
         ("E5", 1), ("C#5", 0.5), ("E5", 0.5), ("A5", 1.5), ("G5", 0.5),
         ("F5", 1), ("E5", 0.5), ("D5", 0.5), ("A4", 2),
         ("Bb4", 1), ("D5", 1), ("F5", 1), ("E5", 0.5), ("D5", 0.5),
         ("C5", 1), ("Bb4", 1), ("G4", 2),
         ("A4", 0.5), ("C5", 0.5), ("F5", 1), ("E5", 0.5), ("D5", 0.5), ("C5", 1),
         ("G4", 1), ("Bb4", 1), ("C5", 2)]
    melody(t, a, t.bell)
    b = [("-", 2), ("A5", 0.5), ("G5", 0.5), ("F5", 1)] + [(n, l) for n, l in a[5:]]
    melody(t, b, lambda n, s, l: t.bell(n, s, l, vel=0.13), offset=32)
    for beat in range(64):
        t.shaker(beat + 0.5, vel=0.035)
        if beat % 4 == 0:
            t.kick(beat, vel=0.18)
    return t


def harbor():
    """Scenario 1: a bright harbour morning in C, plucked strings and bells."""
    t = Track(104, 16, seed=2)
    prog = [("C2", ["C4", "E4", "G4", "C5"]), ("B1", ["B3", "D4", "G4", "D5"]), ("A1", ["A3", "C4", "E4", "A4"]),
            ("F1", ["A3", "C4", "F4", "C5"]), ("C2", ["C4", "E4", "G4", "E5"]), ("G1", ["B3", "D4", "G4", "B4"]),
            ("F1", ["A3", "C4", "F4", "A4"]), ("G1", ["B3", "D4", "F4", "G4"])]
    chords(t, prog * 2, 4, False, arp=[0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5], vel=0.12)
    tune = [("E5", 1), ("G5", 1), ("C6", 1.5), ("B5", 0.5),
            ("A5", 1), ("G5", 1), ("D5", 2),
            ("C5", 1), ("E5", 1), ("A5", 1.5), ("G5", 0.5),
            ("F5", 1), ("E5", 1), ("C5", 2),
            ("E5", 0.5), ("F5", 0.5), ("G5", 1), ("C6", 1), ("E6", 1),
            ("D6", 1), ("B5", 1), ("G5", 2),
            ("A5", 1), ("F5", 1), ("C5", 1), ("F5", 1),
            ("D5", 1), ("G5", 1), ("G5", 2)]
    melody(t, tune, t.bell)
    melody(t, tune[:-1] + [("C6", 2)], lambda n, s, l: t.bell(n, s, l, vel=0.12), offset=32)
    for beat in range(64):
        t.shaker(beat, vel=0.03)
        t.shaker(beat + 0.5, vel=0.045)
        if beat % 2 == 0:
            t.kick(beat, vel=0.14)
    return t


def lanterns():
    """Scenario 3 and the endings: a slow A minor night with pads."""
    t = Track(72, 8, seed=3)
    prog = [("A1", ["A3", "C4", "E4"]), ("F1", ["A3", "C4", "F4"]), ("C2", ["G3", "C4", "E4"]), ("G1", ["G3", "B3", "D4"]),
            ("A1", ["A3", "C4", "E4"]), ("F1", ["A3", "C4", "F4"]), ("G1", ["G3", "B3", "D4"]), ("E2", ["G#3", "B3", "E4"])]
    chords(t, prog, 4, False, pad=True)
    for bar, (_, notes) in enumerate(prog):
        for k, beat in enumerate((0, 1, 2, 3)):
            t.piano(notes[k % 3], bar * 4 + beat + 0.5, 0.9, vel=0.08)
    tune = [("E5", 2), ("A5", 1), ("G5", 1),
            ("F5", 2), ("E5", 1), ("C5", 1),
            ("E5", 1.5), ("D5", 0.5), ("C5", 1), ("G4", 1),
            ("B4", 3), ("-", 1),
            ("C5", 1), ("E5", 1), ("A5", 1.5), ("B5", 0.5),
            ("C6", 1.5), ("A5", 0.5), ("F5", 2),
            ("D5", 1), ("G5", 1), ("B5", 1.5), ("A5", 0.5),
            ("G#5", 3), ("-", 1)]
    melody(t, tune, lambda n, s, l: t.bell(n, s, l, vel=0.14))
    return t


def encode(make):
    """Renders a track, gives it a room with sox and encodes it as AAC."""
    track = make()
    with tempfile.TemporaryDirectory() as tmp:
        dry = os.path.join(tmp, "dry.wav")
        wet = os.path.join(tmp, "wet.wav")
        out = os.path.join(tmp, "out.m4a")
        track.wav16(dry)
        seconds = track.length / SR
        subprocess.run(["sox", "-R", "-D", "-q", dry, "-b", "16", wet, "remix", "1", "1",
                        "reverb", "45", "50", "80", "70", "12", "-2", "trim", "%.6f" % seconds, "%.6f" % seconds,
                        "gain", "-n", "-3"], check=True)
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wet, "-c:a", "aac", "-b:a", "64k",
                        "-ar", str(SR), "-threads", "1", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                        "-map_metadata", "-1", out], check=True)
        with open(out, "rb") as f:
            return f.read()


def jobs():
    base = "common/asset/sound/bgm/"
    return [Job(base + "or_milktea.m4a", encode, (milktea,)),
            Job(base + "bgm_harbor.m4a", encode, (harbor,)),
            Job(base + "bgm_lanterns.m4a", encode, (lanterns,))]
