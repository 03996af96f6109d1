#!/usr/bin/env python3
"""An AMTOR contact from the message buffers against the unit stand-in on a real pty.

The station is W1AW with ARQ code WAAW in AMTOR mode (DORV777.CFG), and its buffers F4
and F5 hold a CQ and a reply (DORV777.BFR). Alt-B opens FEC, F4 queues the CQ and Alt-W
ends the over; a station of the band calls back by ARQ. When its over ends with "+?",
F1, F5 and F2 answer and hand the link back; at the station's next "+?", Alt-F1 brings
the link down, and the link-down line is echoed in the receive window.

The band's own CQs are put off (DORV_SIM_FIRST_CALL_S), so only the answer to this CQ
comes.
"""
import os
import struct
import sys

import e2e

SEED = "7"
NO_BAND_CQ_S = "3600"
OWN_CALL = "W1AW"
ARQ_CODE = "WAAW"
AMTOR = 3
CQ = f"CQ CQ CQ DE {OWN_CALL} {OWN_CALL} ({ARQ_CODE}) K "
REPLY = "R R TNX FER CALL UR RST 599"


def pstr(text, room):
    return bytes([len(text)]) + text.encode().ljust(room, b"\0")


def setup_record(call=OWN_CALL, arq_code=ARQ_CODE):
    return (struct.pack("<h", 0) + pstr(call, 10) + pstr("", 16) + pstr("", 16) +
            pstr("CQCQ", 4) + pstr(arq_code, 4) + b"1" + bytes([1, 0, 1, 1, AMTOR]))


def buffers(*texts):
    texts = list(texts) + [""] * (5 - len(texts))
    return b"".join(pstr(t, 150) for t in texts)


def receive_text(dorv):
    return "".join(row[1:79].rstrip() for row in dorv.receive_window())


def test(build_dir):
    sim = e2e.TonoSim(build_dir, SEED, NO_BAND_CQ_S)
    dorv = None
    try:
        dorv = e2e.Dorv(build_dir, "amtor", sim.path)
        record = setup_record()
        e2e.check(len(record) == 63, "the set-up record is 63 bytes")
        with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
            f.write(record)
        with open(os.path.join(dorv.station, "DORV777.BFR"), "wb") as f:
            f.write(buffers(CQ, REPLY))
        dorv.start()
        dorv.pass_sign_on()
        dorv.wait_main_screen()
        dorv.wait_text(e2e.INIT_MESSAGE, timeout=40)
        dorv.wait_gone(e2e.INIT_MESSAGE, timeout=60)
        e2e.check(" AMTOR " in dorv.status_row(), "not in AMTOR:\n" + dorv.pane.dump())

        dorv.pane.keys("M-b")
        dorv.pane.keys("F4")
        dorv.pane.keys("M-w")
        e2e.wait_until(lambda: CQ.strip() in receive_text(dorv), "the CQ on the air",
                       timeout=90, interval=0.5, detail=dorv.pane.dump)
        # The station's first over ends with "+?".
        e2e.wait_until(lambda: "+?" in receive_text(dorv).split(CQ.strip())[-1],
                       "an ARQ answer ending in +?", timeout=120, interval=0.5,
                       detail=dorv.pane.dump)
        his_call = dorv.pane.at(35, e2e.STATUS_ROW, 15)[3:].strip()
        e2e.check(his_call and his_call != "His Call(a)",
                  "no call captured\n" + dorv.pane.dump())
        print(f"linked with {his_call}")

        dorv.pane.keys("F1")
        dorv.pane.keys("F5")
        dorv.pane.keys("F2")
        answer = f"{his_call} DE {OWN_CALL} {REPLY} GA+?"
        e2e.wait_until(lambda: answer in receive_text(dorv), "the answer and change-over",
                       timeout=120, interval=0.5, detail=dorv.pane.dump)
        e2e.wait_until(lambda: "+?" in receive_text(dorv).split(answer)[-1],
                       "the station's next over", timeout=120, interval=0.5,
                       detail=dorv.pane.dump)
        dorv.pane.keys("M-F1")
        e2e.wait_until(lambda: f"{his_call} DE {OWN_CALL} SK  ... LINK DOWN AT" in
                       receive_text(dorv), "the link-down line", timeout=120, interval=0.5,
                       detail=dorv.pane.dump)

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        if dorv is not None:
            dorv.close()
        sim.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
