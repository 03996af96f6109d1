#!/usr/bin/env python3
"""A contact logged in DORV777 reaches the station's logbooks as it is logged.

The dorv777 launcher, with DORV_RIG naming Hamlib's rigctld (its dummy rig, set to
14.080 MHz with rigctl), DORV_LOG_ADIF a file and DORV_LOG_UDP a listener of the test,
starts dorvlog-follow beside DORV777. A CQ gives the caller's call, Alt-L twice logs the
contact; the ADIF file gets its record with FREQ, BAND and the station call, the
listener the same record in WSJT-X's Logged ADIF datagram (decoded here from the
published layout: big-endian magic 0xadbccbda, schema, type 12, then the id and the
ADIF text as 32-bit lengths and bytes). DORV777 ends as always, and dorvlog-follow with
it; DORV.LOG is only ever written by DORV777.
"""
import os
import shlex
import shutil
import socket
import struct
import subprocess
import sys

import e2e

CQ = "CQ CQ CQ DE K1ABC K1ABC K"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("ascii", "replace")
    except OSError:
        return ""


def followers(adif):
    """The dorvlog-follow processes writing this ADIF file."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and args[0].endswith(b"dorvlog-follow") and adif.encode() in args:
            found.append(int(entry))
    return found


def test(build_dir):
    if not shutil.which("rigctld") or not shutil.which("rigctl"):
        raise e2e.Failure("rigctld and rigctl (libhamlib-utils) are not installed")
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        rig_port = s.getsockname()[1]
    rig = subprocess.Popen(["rigctld", "-m", "1", "-T", "127.0.0.1", "-t", str(rig_port)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    logger.bind(("127.0.0.1", 0))
    logger.settimeout(e2e.DEADLINE_S)
    line = e2e.LinePty()
    dorv = e2e.Dorv(build_dir, "live_log", line.path)
    adif = os.path.join(dorv.workdir, "contacts.adi")
    dorv.env.update(DORV_STATION=dorv.station, DORV_RIG=f"127.0.0.1:{rig_port}",
                    DORV_LOG_ADIF=adif, DORV_LOG_UDP=f"127.0.0.1:{logger.getsockname()[1]}")
    try:
        with e2e.case("live logging", dorv, line):
            e2e.wait_until(lambda: subprocess.run(
                ["rigctl", "-m", "2", "-r", f"127.0.0.1:{rig_port}", "F", "14080000"],
                capture_output=True).returncode == 0, "rigctld taking the frequency")
            assignments = " ".join(f"{k}={shlex.quote(v)}" for k, v in dorv.env.items())
            dorv.start(f"{assignments} {shlex.quote(os.path.join(build_dir, 'launchers', 'dorv777'))}")
            dorv.pass_sign_on()
            dorv.pass_setup_warning()
            dorv.wait_main_screen()
            dorv.wait_main_loop()
            e2e.check(len(followers(adif)) == 1, f"dorvlog-follow running: {followers(adif)}")
            # The station call as "Save Set Up" would keep it; read at each contact.
            record = bytearray(63)
            record[2:9] = b"\x06DL1ABC"
            with open(os.path.join(dorv.station, "DORV777.CFG"), "wb") as f:
                f.write(record)

            line.write_paced(b"\r\n" + CQ.encode() + b"\r\n")
            e2e.wait_until(lambda: "F1\u2192K1ABC" in dorv.status_row(), "the caller's call",
                           detail=dorv.pane.dump)
            dorv.pane.keys("M-l")
            e2e.wait_until(lambda: dorv.pane.at(23, e2e.STATUS_ROW, 3) == "Log", "Log open",
                           detail=dorv.pane.dump)
            dorv.pane.keys("M-l")
            e2e.wait_until(lambda: dorv.pane.at(23, e2e.STATUS_ROW, 3) == "---", "Log shut",
                           detail=dorv.pane.dump)

            log = read(os.path.join(dorv.station, "USERDATA", "DORV.LOG"))
            e2e.check(log.count("\r\n") == 1 and "K1ABC" in log, f"DORV.LOG: {log!r}")
            mmddyy, start, end = log[1:9], log[12:16], log[20:24]
            expected = (f"<QSO_DATE:8>20{mmddyy[6:]}{mmddyy[:2]}{mmddyy[3:5]}"
                        f"<TIME_ON:4>{start}<TIME_OFF:4>{end}")
            tail = ("<CALL:5>K1ABC<MODE:4>RTTY<BAND:3>20m<FREQ:6>14.080"
                    "<STATION_CALLSIGN:6>DL1ABC<EOR>\n")
            e2e.wait_until(lambda: tail in read(adif), "the record in the ADIF file",
                           detail=lambda: read(adif) + read(adif + ".log"))
            text = read(adif)
            e2e.check(text.startswith("DORV.LOG contacts by dorvlog-follow\n") and
                      expected in text, f"the ADIF file: {text}")

            datagram, _ = logger.recvfrom(65536)
            magic, schema, kind = struct.unpack_from(">III", datagram)
            (id_length,) = struct.unpack_from(">I", datagram, 12)
            sender = datagram[16:16 + id_length].decode()
            (text_length,) = struct.unpack_from(">I", datagram, 16 + id_length)
            sent = datagram[20 + id_length:].decode()
            e2e.check((magic, schema, kind, sender) == (0xADBCCBDA, 2, 12, "DORV-777") and
                      len(sent) == text_length and sent.endswith(text[text.index("<QSO_DATE"):]),
                      f"the datagram: {datagram!r}")

            code, _ = dorv.quit()
            e2e.check(code == 0, f"exit code {code}")
            e2e.wait_until(lambda: not followers(adif), "dorvlog-follow's end with DORV777")
            e2e.check(read(adif + ".log") == "", f"its messages: {read(adif + '.log')}")
    finally:
        rig.terminate()
        rig.wait()
        logger.close()


if __name__ == "__main__":
    sys.exit(e2e.main(test, sys.argv))
