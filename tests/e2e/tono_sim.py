#!/usr/bin/env python3
"""DORV777 against the unit stand-in on a real pty (tono-sim).

A station of the simulated band calls CQ; DORV777 shows it in the receive window and
captures the caller's call onto the status row. A reply typed and sent with F2 comes
back as the unit's echo in the receive window; F2 again ends the over.

The band's first CQ is asked for 25 s after tono-sim starts (DORV_SIM_FIRST_CALL_S),
when DORV777 has been in its main loop for a while; without it the seed would choose
40 to 120 s. The deadline still covers the longest gap.
"""
import re
import sys

import e2e

SEED = "194"
FIRST_CALL_S = "25"
FIRST_CQ_DEADLINE_S = 180
ARROW = "\u2192"
OWN_CALL = "W1AW"


def receive_text(dorv):
    return "\n".join(row[1:79].rstrip() for row in dorv.receive_window())


def test(build_dir):
    sim = e2e.TonoSim(build_dir, SEED, FIRST_CALL_S)
    dorv = None
    try:
        dorv = e2e.Dorv(build_dir, "sim", sim.path)
        dorv.start_to_main_loop()

        def captured():
            m = re.match(f"F1{ARROW}([A-Z0-9/]+) *$", dorv.pane.at(35, e2e.STATUS_ROW, 15))
            return m.group(1) if m and m.group(1) != "His" else None

        call = e2e.wait_until(captured, "captured call on the status row",
                              timeout=FIRST_CQ_DEADLINE_S, interval=0.5,
                              detail=dorv.pane.dump)
        print(f"captured {call}")
        e2e.check(re.search(f" DE {re.escape(call)}\\b", receive_text(dorv)),
                  f"{call} captured, but no ' DE {call}' in the receive window\n"
                  + dorv.pane.dump())
        # Answer when the CQ is over: its last line ends in K.
        e2e.wait_until(lambda: re.search(f"DE {re.escape(call)}.* K$", receive_text(dorv),
                                         re.M), "end of the CQ", timeout=30,
                       detail=dorv.pane.dump)

        reply = f"{call} DE {OWN_CALL} {OWN_CALL} K"
        dorv.pane.type(reply + " ")
        dorv.pane.keys("F2")
        e2e.wait_until(lambda: reply in receive_text(dorv), "echo of the reply",
                       timeout=60, interval=0.2, detail=dorv.pane.dump)
        dorv.pane.keys("F2")
        e2e.wait_until(lambda: dorv.pane.at(3, e2e.STATUS_ROW, 7) == f"TB{ARROW}Hold",
                       "receive state again", detail=dorv.pane.dump)

        code, _ = dorv.quit()
        e2e.check(code == 0, f"exit code {code}")
        dorv.check_terminal_restored()
    finally:
        if dorv is not None:
            dorv.close()
        sim.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
