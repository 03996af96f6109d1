#!/usr/bin/env python3
"""The speaker on the host, in a real terminal against the built-in unit stand-in.

- A DORV_SOUND value the program does not know: one line, exit code 2, the terminal as
  it was.
- DORV_BELL=flash: the set-up warning's error beep is the terminal's visible bell.
- An AMTOR station's auto CQ from the sEnd menu, answered by a station of the band
  (DORV_SIM_SEED, the band's own CQs put off): the alarm rings the pane's bell while it
  sounds; the sign-on's ticks ring none. A refused key in the exit box rings one more.
  With DORV_SOUND=file: the speaker's WAV file holds the alarm, 20 pairs of 901 Hz (the
  timer's nearest to 900) and 750 Hz of about 100 ms each, and the error beep, 1000 Hz
  then 500 Hz of 75 ms each, as measured from its sign changes.

No sound card is needed: the bells are read from what the program wrote to the pane
(pipe-pane).
"""
import os
import re
import struct
import sys

import e2e
from amtor_contact import NO_BAND_CQ_S, SEED, setup_record

# 20 pairs of the timer's nearest to 900 Hz and 750 Hz, each for about 100 ms.
ALARM = [(901, 100), (750, 100)] * 20
# The tones' lengths are the program's own delays on the host clock, which a loaded
# machine stretches by tens of milliseconds; their exact lengths are measured on virtual
# time in the unit tests, so here a tone need only be of its pattern's kind.
ALARM_WITHIN_MS = 30
BEEP_WITHIN_MS = 25
OSC_RE = re.compile(rb"\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)")


def bells(path):
    """The bells in the pane's output, not counting the BEL that ends an OSC string."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return 0
    return OSC_RE.sub(b"", data).count(b"\x07")


def read_wav(path, finished=True):
    """The rate and samples; a file still being written may have its header behind."""
    with open(path, "rb") as f:
        data = f.read()
    e2e.check(data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt ", "not a WAV file")
    channels, rate = struct.unpack("<HI", data[22:28])
    bits, = struct.unpack("<H", data[34:36])
    size, = struct.unpack("<I", data[40:44])
    e2e.check((channels, bits) == (1, 16), f"{channels} channels of {bits} bits")
    if not finished:
        size = (len(data) - 44) // 2 * 2
    e2e.check(size == len(data) - 44, f"the header says {size} bytes, the file has "
              f"{len(data) - 44}")
    return rate, struct.unpack(f"<{size // 2}h", data[44:44 + size])


def tones(rate, samples):
    """(hz, start_ms, length_ms) of each tone: runs of sound split where the period
    (two sign changes on) moves more than a tenth from the tone's mean so far."""
    found = []
    i, n = 0, len(samples)
    while i < n:
        while i < n and samples[i] == 0:
            i += 1
        if i >= n:
            break
        changes = [i]
        j = i + 1
        while j < n and samples[j] != 0:
            if (samples[j] > 0) != (samples[j - 1] > 0):
                changes.append(j)
            j += 1
        changes.append(j)

        def add(a, b, halves):
            length = (b - a) / rate
            found.append((halves / 2 / length, a * 1000 / rate, length * 1000))

        first = counted = 0
        total = 0.0
        for k in range(0, len(changes) - 2, 2):
            period = changes[k + 2] - changes[k]
            count = (k - counted) // 2
            last = k + 3 >= len(changes)
            if count and not last and abs(period - total / count) > total / count / 10:
                if count > 1:  # the period that holds the change goes with what follows
                    add(changes[first], changes[k], k - first)
                    first = k
                counted, total = k, 0.0
            total += period
        add(changes[first], j, len(changes) - 1 - first)
        i = j
    return found


def without_clock(lines):
    """The screen but for the clock, which goes on."""
    return [re.sub(r"\d\d:\d\d:\d\d", "--:--:--", line) for line in lines]


def near(value, want, within):
    return abs(value - want) <= within


def find_run(found, pattern, within_hz, within_ms):
    """The index where the (hz, length_ms) pattern starts in found, or None."""
    for start in range(len(found) - len(pattern) + 1):
        if all(near(found[start + k][0], hz, within_hz) and
               near(found[start + k][2], ms, within_ms)
               for k, (hz, ms) in enumerate(pattern)):
            return start
    return None


def bad_value(build_dir):
    dorv = e2e.Dorv(build_dir, "sound-bad", "none", {"DORV_SOUND": "loud"})
    with e2e.case("a bad DORV_SOUND", dorv):
        dorv.start()
        code, lines = dorv.wait_exit()
        e2e.check(code == 2, f"exit code {code}")
        said = [line for line in lines if line.startswith("DORV777:")]
        e2e.check(said == ['DORV777: DORV_SOUND: "loud" is not auto, audio, bell, off or '
                           'file:PATH'], f"said {said}")
        dorv.check_terminal_restored()
        e2e.check(not os.path.exists(os.path.join(dorv.station, "DORV.LOG")) and
                  sorted(os.listdir(dorv.station)) == ["USERDATA"],
                  f"the station changed: {os.listdir(dorv.station)}")


def visible_bell(build_dir):
    dorv = e2e.Dorv(build_dir, "sound-flash", "sim",
                    {"DORV_SIM_QUIET": "1", "DORV_BELL": "flash", "DORV_SOUND": "bell"})
    out = os.path.join(dorv.workdir, "pane.out")
    with e2e.case("the visible bell", dorv):
        dorv.pane.pipe_to(out)
        dorv.start()
        dorv.pass_sign_on()
        # The set-up warning (no DORV777.CFG) comes with an error beep.
        dorv.wait_text(e2e.WARNING_PROMPT)

        def flashes():
            with open(out, "rb") as f:
                return f.read().count(b"\x1bg")  # tmux's own visible bell

        e2e.wait_until(lambda: flashes() == 1, "the visible bell", timeout=10,
                       detail=lambda: f"{flashes()} flashes")
        e2e.check(bells(out) == 0, f"{bells(out)} audible bells besides")


def alarm(build_dir):
    env = {"DORV_SIM_SEED": SEED, "DORV_SIM_FIRST_CALL_S": NO_BAND_CQ_S}
    dorv = e2e.Dorv(build_dir, "sound-alarm", "sim", env)
    wav = os.path.join(dorv.workdir, "speaker.wav")
    dorv.env["DORV_SOUND"] = f"file:{wav}"
    out = os.path.join(dorv.workdir, "pane.out")
    with e2e.case("the alarm", dorv):
        with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
            f.write(setup_record())
        dorv.pane.pipe_to(out)
        dorv.start()
        dorv.pass_sign_on()
        dorv.wait_main_screen()
        dorv.wait_text(e2e.INIT_MESSAGE, timeout=40)
        dorv.wait_gone(e2e.INIT_MESSAGE, timeout=60)
        e2e.check(bells(out) == 0, f"{bells(out)} bells from the sign-on's ticks")

        dorv.pane.keys("F10")
        dorv.pane.keys("e")
        dorv.pane.keys("4")
        dorv.wait_text("WAITING FOR REPLY", timeout=120)
        dorv.wait_gone("WAITING FOR REPLY", timeout=60)
        e2e.wait_until(lambda: bells(out) >= 7, "the alarm's bells", timeout=20,
                       detail=lambda: f"{bells(out)} bells\n" + dorv.pane.dump())
        # Over once the file holds all of it, its last tone ended.
        def alarm_over():
            found = tones(*read_wav(wav, finished=False))
            return find_run(found, ALARM, 9, ALARM_WITHIN_MS) is not None

        e2e.wait_until(alarm_over, "the end of the alarm in the WAV file", timeout=20)
        rung = bells(out)
        e2e.check(rung <= 9, f"{rung} bells for a four-second alarm")

        dorv.pane.keys("M-q")
        dorv.wait_text("Exit Program  (Y/N)?")
        screen = without_clock(dorv.pane.lines())
        dorv.pane.keys("F10")
        e2e.wait_until(lambda: bells(out) > rung, "the refused key's bell", timeout=10)
        refused = bells(out) - rung
        e2e.check(without_clock(dorv.pane.lines()) == screen, "the bell changed the screen\n" +
                  dorv.pane.dump())
        dorv.pane.keys("y")
        code, _ = dorv.wait_exit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()

        found = tones(*read_wav(wav))
        start = find_run(found, ALARM, 9, ALARM_WITHIN_MS)
        e2e.check(start is not None, "no alarm of 20 pairs in " +
                  ", ".join(f"{hz:.0f} Hz {ms:.1f} ms" for hz, _, ms in found[:60]))
        after, beeps = found[start + 40:], 0
        while (at := find_run(after, [(1000, 75), (500, 75)], 10, BEEP_WITHIN_MS)) is not None:
            beeps += 1
            after = after[at + 2:]
        e2e.check(beeps == refused == 1, f"{beeps} error beeps after the alarm, {refused} "
                  "bells, for one refused key: " +
                  ", ".join(f"{hz:.0f} Hz {ms:.1f} ms" for hz, _, ms in found[start + 40:]))
        print(f"{rung} bells for the alarm; {len(found)} tones in the WAV file")


def test(build_dir):
    bad_value(build_dir)
    visible_bell(build_dir)
    alarm(build_dir)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
