#!/usr/bin/env python3
"""Two AMTOR stations on the air: each DORV777 on its own tono-sim with a radio on raw
audio pipes, the two radios linked by channel-sim (tests/tools) at +10 dB in 3 kHz, 15 Hz
off, 40 ms each way.

K1ABC (ARQ code KABC) calls CQ from the sEnd menu: "*** IDLE ***" stands on the message
line for the 6 s of FEC idle, then the CQ goes out in FEC. DL2XYZ copies it, the call
K1ABC captured, and answers with Alt-A: the ARQ code asked for is KABC, derived from the
captured call. The link comes up with DL2XYZ sending; its over ends with F2's "+?", K1ABC
answers and hands back the same way, and Alt-F1 at DL2XYZ brings the link down. Each
receive window holds the other station's text exactly.
"""
import os
import re
import subprocess
import sys
import time

import e2e
from amtor_contact import setup_record

RATE = "8000"
A_CALL, A_CODE = "K1ABC", "KABC"
B_CALL, B_CODE = "DL2XYZ", "DXYZ"
CQ_LINE = f"CQ CQ CQ DE {A_CALL} {A_CALL} ({A_CODE})"
B_TEXT = "GE OM TNX FER CQ UR RST 579 QTH BONN"
A_TEXT = "R R TNX DR OM UR 599 IN OHIO 73"
IDLE = "*** IDLE ***"
ARROW = "\u2192"


def receive_lines(dorv):
    return [row[1:79].rstrip() for row in dorv.receive_window()]


def received(dorv):
    return "\n".join(receive_lines(dorv))


def captured_call(dorv):
    m = re.match(f"F1{ARROW}([A-Z0-9/]+) *$", dorv.pane.at(35, e2e.STATUS_ROW, 15))
    return m.group(1) if m and m.group(1) != "His" else None


def send_over(sender, receiver, his_call, own_call, text, detail):
    """F1, the text and F2's change-over, which must reach the other station exactly."""
    sender.pane.keys("F1")
    sender.pane.type(text)
    sender.pane.keys("F2")
    over = f"{his_call} DE {own_call} {text} GA+?"
    e2e.wait_until(lambda: over in received(receiver), f"{own_call}'s over at {his_call}",
                   timeout=180, interval=0.5, detail=detail)


def start_station(build_dir, name, call, code, sim):
    dorv = e2e.Dorv(build_dir, name, sim.path)
    with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
        f.write(setup_record(call, code))
    dorv.start()
    return dorv


def wait_ready(dorv):
    dorv.pass_sign_on()
    dorv.wait_main_screen()
    dorv.wait_text(e2e.INIT_MESSAGE, timeout=40)
    dorv.wait_gone(e2e.INIT_MESSAGE, timeout=60)
    e2e.check(" AMTOR " in dorv.status_row(), "not in AMTOR:\n" + dorv.pane.dump())


def test(build_dir):
    channel_exe = os.path.join(build_dir, "tests", "tools", "channel-sim")
    e2e.check(os.access(channel_exe, os.X_OK), f"{channel_exe} is not built")
    work = e2e.temp_dir("dorv-e2e-radio-amtor-")
    fifos = {name: os.path.join(work, name) for name in ("a.tx", "a.rx", "b.tx", "b.rx")}
    for path in fifos.values():
        os.mkfifo(path)
    with open(os.path.join(work, "channel.log"), "w") as log:
        channel = subprocess.Popen(
            [channel_exe, "--a-tx", fifos["a.tx"], "--a-rx", fifos["a.rx"], "--b-tx",
             fifos["b.tx"], "--b-rx", fifos["b.rx"], "--rate", RATE, "--snr", "10",
             "--offset", "15", "--delay", "40", "--seed", "3"], stderr=log)
    sims, dorvs = [], []
    try:
        for side in ("a", "b"):
            sims.append(e2e.TonoSim(build_dir, "1", "3600", [
                "--audio-raw", "--audio-rate", RATE, "--audio-in", fifos[f"{side}.rx"],
                "--audio-out", fifos[f"{side}.tx"]]))
        a = start_station(build_dir, "amtor-a", A_CALL, A_CODE, sims[0])
        dorvs.append(a)
        b = start_station(build_dir, "amtor-b", B_CALL, B_CODE, sims[1])
        dorvs.append(b)
        wait_ready(a)
        wait_ready(b)

        def both():
            return f"K1ABC {a.pane.dump()}\nDL2XYZ {b.pane.dump()}"

        # The CQ: FEC idle under "*** IDLE ***" for 6 s, then the text.
        a.pane.keys("F10")
        a.pane.keys("e")
        a.pane.keys("2")
        a.wait_text(IDLE)
        shown = time.monotonic()
        a.wait_gone(IDLE, timeout=30)
        idle_s = time.monotonic() - shown
        # (seen from its first poll to its last: a little under the 6 s it stood)
        e2e.check(5.0 <= idle_s, f"{IDLE} stood {idle_s:.1f} s, not 6")
        # DL2XYZ answers once the CQ has ended with its K.
        cq_end = f"SELCAL: {A_CODE}  K K K"
        e2e.wait_until(lambda: cq_end in received(b), "the CQ's end at DL2XYZ", timeout=120,
                       interval=0.5, detail=both)
        e2e.check(receive_lines(b).count(CQ_LINE) == 3, "the CQ's lines at DL2XYZ:\n" +
                  b.pane.dump())
        e2e.check(captured_call(b) == A_CALL, f"captured {captured_call(b)}, not {A_CALL}\n" +
                  b.pane.dump())

        # DL2XYZ calls KABC by ARQ and sends the first over.
        b.pane.keys("M-a")
        b.wait_text("Enter ARQ Code:")
        e2e.check(b.pane.at(46, 25, 4) == A_CODE,
                  f"the code offered: {b.pane.at(46, 25, 4)!r}\n" + b.pane.dump())
        b.pane.keys("Enter")
        b.wait_gone("Enter ARQ Code:")
        send_over(b, a, A_CALL, B_CALL, B_TEXT, both)

        # K1ABC answers on the change-over and hands back.
        e2e.wait_until(lambda: captured_call(a) == B_CALL, "DL2XYZ's call captured",
                       timeout=10, detail=a.pane.dump)
        send_over(a, b, B_CALL, A_CALL, A_TEXT, both)

        # DL2XYZ ends the link.
        b.pane.keys("M-F1")
        link_down = f"{A_CALL} DE {B_CALL} SK  ... LINK DOWN AT "
        e2e.wait_until(lambda: link_down in received(a) and " UTC ..." in
                       received(a).split(link_down)[-1], "the link-down line at K1ABC",
                       timeout=180, interval=0.5, detail=both)
        # Nothing else came over the link: no garble between the overs or after them.
        overs = (f"{A_CALL} DE {B_CALL} {B_TEXT} GA+? {B_CALL} DE {A_CALL} {A_TEXT} GA+? "
                 f"{' '.join(link_down.split())}")
        flat = " ".join(received(a).split())
        e2e.check(re.search(re.escape(overs) + r" \d\d:\d\d:\d\d UTC \.\.\.$", flat),
                  "more than the overs at K1ABC:\n" + a.pane.dump())
        for dorv in (a, b):
            code, _ = dorv.quit()
            e2e.check(code == 0, f"DORV777's exit code {code}")
    finally:
        for dorv in dorvs:
            dorv.close()
        for sim in sims:
            sim.close()
        channel.terminate()
        channel.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
