#!/usr/bin/env python3
"""dorvlog-follow against Hamlib's own rigctld (the dummy rig) and a UDP listener that
decodes WSJT-X's Logged ADIF datagram from its published layout (big-endian: magic
0xadbccbda, schema, type 12, then the id and the ADIF text, each a 32-bit length and
its bytes). Then what goes wrong: rigctld stopped, nothing listening at the UDP port, a
write the file system refuses, contacts logged while it was not running, and the end
of the process it follows."""
import os
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

DEADLINE_S = 20.0
failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)
    return condition


def wait_until(predicate, what, timeout=DEADLINE_S):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    failures.append(f"timed out waiting for {what}")
    return None


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode()
    except OSError:
        return ""


def log_line(call, mode="RTTY ", start="1230", end="1245"):
    return f" 12/31/26 - {start} to {end} UTC - {mode} - Call: {call:<12} - Op: JOE\r\n"


def decode_logged_adif(datagram):
    magic, schema, kind = struct.unpack_from(">III", datagram, 0)
    at = 12
    fields = []
    for _ in range(2):
        (length,) = struct.unpack_from(">I", datagram, at)
        fields.append(datagram[at + 4:at + 4 + length].decode("utf-8"))
        at += 4 + length
    return magic, schema, kind, fields[0], fields[1], at == len(datagram)


class Station:
    def __init__(self, work):
        self.dir = os.path.join(work, "station")
        os.makedirs(os.path.join(self.dir, "USERDATA"))
        record = bytearray(63)
        record[2:9] = b"\x06DL1ABC"
        with open(os.path.join(self.dir, "DORV777.CFG"), "wb") as f:
            f.write(record)
        self.log = os.path.join(self.dir, "USERDATA", "DORV.LOG")

    def append(self, line):
        with open(self.log, "ab") as f:
            f.write(line.encode())


class Follower:
    started = 0

    def __init__(self, dist, station, adif, args, fsize=None):
        Follower.started += 1
        self.stderr_path = f"{adif}.stderr{Follower.started}"
        self.err = open(self.stderr_path, "wb")
        limit = (lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, resource.RLIM_INFINITY))) \
            if fsize else None
        self.proc = subprocess.Popen(
            [os.path.join(dist, "dorvlog-follow"), "--adif", adif, *args],
            env=dict(os.environ, DORV_STATION=station.dir), stderr=self.err,
            stdin=subprocess.DEVNULL, preexec_fn=limit)
        # Started once it keeps its position.
        wait_until(lambda: os.path.exists(adif + ".pos") or self.proc.poll() is not None,
                   "the position file")

    def said(self, text):
        return text in read(self.stderr_path)

    def stop(self, signalled=True):
        if signalled and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        code = self.proc.wait(DEADLINE_S)
        self.err.close()
        return code


def main(dist):
    dist = os.path.abspath(dist)
    if not shutil.which("rigctld") or not shutil.which("rigctl"):
        print("rigctld and rigctl (libhamlib-utils) are not installed")
        return 77
    work = tempfile.mkdtemp(prefix="dorvlog-follow-")
    station = Station(work)
    adif = os.path.join(work, "contacts.adi")
    rig_port = free_port(socket.SOCK_STREAM)
    rig = subprocess.Popen(["rigctld", "-m", "1", "-T", "127.0.0.1", "-t", str(rig_port)],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    logger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    logger.bind(("127.0.0.1", 0))
    logger.settimeout(DEADLINE_S)
    udp = f"127.0.0.1:{logger.getsockname()[1]}"
    watched = subprocess.Popen(["sleep", "600"])
    follower = None
    try:
        wait_until(lambda: subprocess.run(
            ["rigctl", "-m", "2", "-r", f"127.0.0.1:{rig_port}", "F", "14080000"],
            capture_output=True).returncode == 0, "rigctld to take the frequency")
        # Contacts already in the log when following begins are not taken: without a
        # position, following starts at the log's end.
        station.append(log_line("G3OLD"))
        follower = Follower(dist, station, adif,
                            ["--rig", f"127.0.0.1:{rig_port}", "--udp", udp,
                             "--until-pid", str(watched.pid)])

        # A contact logged: the rig's frequency, the band, the station call, in the file
        # and at the logger.
        station.append(log_line("K9XYZ", "AMTOR", "2358", "0007"))
        record = ("<QSO_DATE:8>20261231<TIME_ON:4>2358<TIME_OFF:4>0007"
                  "<QSO_DATE_OFF:8>20270101<CALL:5>K9XYZ<NAME:3>JOE<MODE:3>TOR"
                  "<BAND:3>20m<FREQ:6>14.080<STATION_CALLSIGN:6>DL1ABC<EOR>\n")
        wait_until(lambda: record in read(adif), "the record in the ADIF file")
        text = read(adif)
        expect(text.startswith("DORV.LOG contacts by dorvlog-follow\n<ADIF_VER:5>3.1.4\n"),
               "the file's header: " + text[:120])
        expect("G3OLD" not in text, "a contact from before following began")
        datagram, _ = logger.recvfrom(65536)
        magic, schema, kind, sender, adif_text, whole = decode_logged_adif(datagram)
        expect((magic, schema, kind, sender, whole) == (0xADBCCBDA, 2, 12, "DORV-777", True),
               f"the datagram's framing: {magic:#x} {schema} {kind} {sender!r} {whole}")
        expect("<EOH>" in adif_text and adif_text.endswith(record),
               "the datagram's ADIF: " + adif_text)

        # rigctld stopped: the record comes without a frequency, and it says why.
        rig.terminate()
        rig.wait()
        station.append(log_line("W1AW", "CW   "))
        wait_until(lambda: "<CALL:4>W1AW" in read(adif), "the record without the rig")
        last = read(adif).splitlines()[-1]
        expect("FREQ" not in last and "BAND" not in last, "no rig, yet a frequency: " + last)
        expect(wait_until(lambda: follower.said(f"rig 127.0.0.1:{rig_port}: Connection refused"),
                          "the rig's failure on standard error"), read(follower.stderr_path))
        logger.recvfrom(65536)

        # Nothing listening at the UDP port: the file has it, and it says so.
        logger.close()
        station.append(log_line("DL2XYZ"))
        wait_until(lambda: "<CALL:6>DL2XYZ" in read(adif), "the record with no logger")
        wait_until(lambda: follower.said(f"logger at {udp}: Connection refused"),
                   "the logger's failure on standard error")

        # The log deleted and begun again: its contacts are new ones.
        os.rename(station.log, station.log + ".old")
        station.append(log_line("EA1NEW"))
        wait_until(lambda: "<CALL:6>EA1NEW" in read(adif), "the first record of a new log")
        wait_until(lambda: int(read(adif + ".pos") or 0) == os.path.getsize(station.log),
                   "the position in the new log")

        # The process followed ends: the contact logged just before it is still taken.
        station.append(log_line("OH2BH"))
        watched.kill()
        watched.wait()
        expect(follower.proc.wait(DEADLINE_S) == 0, "the end with the followed process")
        expect("<CALL:5>OH2BH" in read(adif), "the last contact before the end")
        follower.stop()

        # Logged while it was not running: caught up from the kept position, no rig asked,
        # with --freq, nothing taken twice.
        station.append(log_line("VK2AAA"))
        station.append("not a contact line\r\n")
        station.append(log_line("ZL1BBB"))
        follower = Follower(dist, station, adif, ["--udp", "off", "--freq", "7.040", "--once"])
        expect(follower.stop(signalled=False) == 0, "--once")
        text = read(adif)
        for call in ("K9XYZ", "W1AW", "DL2XYZ", "EA1NEW", "OH2BH", "VK2AAA", "ZL1BBB"):
            expect(text.count(f">{call}<") == 1, f"{call} {text.count(call)} times")
        expect("<CALL:6>ZL1BBB<NAME:3>JOE<MODE:4>RTTY<BAND:3>40m<FREQ:5>7.040" in text,
               "a caught-up record: " + text.splitlines()[-1])
        expect(int(read(adif + ".pos")) == os.path.getsize(station.log), "the kept position")
        expect(follower.said("not a contact line"), "the line that is no contact")

        # A write refused (a file-size limit, as a full disk refuses): reported, the file
        # left whole, the record written once the file system takes it.
        before = read(adif)
        follower = Follower(dist, station, adif, ["--udp", "off"], fsize=len(before) + 40)
        station.append(log_line("JA1CCC"))
        wait_until(lambda: follower.said("cannot write"), "the write's failure")
        expect(read(adif) == before, "a half-written record is left in the file")
        expect(int(read(adif + ".pos")) < os.path.getsize(station.log),
               "the position moved past a record not written")
        resource.prlimit(follower.proc.pid, resource.RLIMIT_FSIZE,
                         (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        wait_until(lambda: "<CALL:6>JA1CCC" in read(adif), "the record once written")
        wait_until(lambda: int(read(adif + ".pos") or 0) == os.path.getsize(station.log),
                   "the position after the write")
        expect(follower.stop() == 0, "the end on SIGTERM")
    finally:
        for p in (rig, watched) + ((follower.proc,) if follower else ()):
            if p.poll() is None:
                p.kill()
                p.wait()
    for f in failures:
        print("FAIL:", f)
    if failures:
        for n in range(1, Follower.started + 1):
            print(f"--- standard error {n}:\n" + read(f"{adif}.stderr{n}"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
