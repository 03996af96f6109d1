#!/usr/bin/env python3
"""dorvlog2adif as a user runs it: where the log and the station call are found, what
no log is (a directory among them), the options' checks and --version."""
import os
import subprocess
import sys
import tempfile

LINE = b" 07/04/95 - 1230 to 1345 UTC - AMTOR - Call: DL1ABC       - Op: HANS\r\n"
failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def setup_record(call):
    record = bytearray(63)
    record[2] = len(call)
    record[3:3 + len(call)] = call.encode()
    return bytes(record)


def run(tool, args, cwd, station):
    env = dict(os.environ, DORV_STATION=station)
    return subprocess.run([tool, *args], cwd=cwd, env=env, capture_output=True, text=True)


def main(dist):
    tool = os.path.abspath(os.path.join(dist, "dorvlog2adif"))
    work = tempfile.mkdtemp(prefix="dorvlog2adif-")
    station = os.path.join(work, "station")
    elsewhere = os.path.join(work, "elsewhere")
    os.makedirs(os.path.join(station, "USERDATA"))
    os.makedirs(elsewhere)

    # No log anywhere, and directories where the log would be: no log, status 2.
    os.makedirs(os.path.join(elsewhere, "USERDATA", "DORV.LOG"))
    for args in ([], [os.path.join(elsewhere, "USERDATA")]):
        r = run(tool, args, elsewhere, station)
        expect(r.returncode == 2 and r.stdout == "",
               f"{args}: status {r.returncode}, output {r.stdout!r}")
        expect("directory" in r.stderr, f"{args}: the reason: {r.stderr!r}")

    # The station's log and call, found as the launchers find the station.
    with open(os.path.join(station, "USERDATA", "DORV.LOG"), "wb") as f:
        f.write(LINE)
    with open(os.path.join(station, "DORV777.CFG"), "wb") as f:
        f.write(setup_record("K9XYZ"))
    r = run(tool, ["--grid", "jo62", "--freq", "7.0405"], elsewhere, station)
    expect(r.returncode == 0, f"station log: status {r.returncode} {r.stderr}")
    expect("<CALL:6>DL1ABC<NAME:4>HANS<MODE:3>TOR<BAND:3>40m<FREQ:6>7.0405"
           "<STATION_CALLSIGN:5>K9XYZ<MY_GRIDSQUARE:4>JO62<EOR>" in r.stdout, r.stdout)
    expect("SUBMODE" not in r.stdout and "RST" not in r.stdout, r.stdout)
    r = subprocess.run([tool, "--station-call=dl1xyz/p", "--rst", "599", "-"], input=LINE,
                       env=dict(os.environ, DORV_STATION=station), capture_output=True)
    expect(b"<RST_SENT:3>599<RST_RCVD:3>599<STATION_CALLSIGN:8>DL1XYZ/P<EOR>" in r.stdout,
           r.stdout)
    os.remove(os.path.join(station, "DORV777.CFG"))
    r = run(tool, [], elsewhere, station)
    expect(r.returncode == 0 and "STATION_CALLSIGN" not in r.stdout,
           "without DORV777.CFG: " + r.stdout)
    expect("no Station Call" in r.stderr, "without DORV777.CFG: " + r.stderr)

    # Wrong options: status 2, nothing written.
    for args in (["--grid", "SS12"], ["--freq", "11.000"], ["--band", "11m"],
                 ["--band", "20m", "--freq", "7.040"], ["--rst", "699"], ["--freq"],
                 ["--station-call", "NOCALL"], ["--colour"]):
        r = run(tool, args, elsewhere, station)
        expect(r.returncode == 2 and r.stdout == "" and "see --help" in r.stderr,
               f"{args}: status {r.returncode}, {r.stdout!r} {r.stderr!r}")

    r = run(tool, ["--version"], elsewhere, station)
    expect(r.returncode == 0 and r.stdout.startswith("dorvlog2adif (DORV-777) "), r.stdout)
    r = run(tool, ["--help"], elsewhere, station)
    expect("cannot tell" in r.stdout and "ARQ" in r.stdout, "help on AMTOR: " + r.stdout)

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
