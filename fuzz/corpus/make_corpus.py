#!/usr/bin/env python3
"""Writes the fixed corpus of tricky inputs, one folder per fuzz target. The corpus test
of the normal build runs every file through its target's entry; the fuzzers start from
it. Run from anywhere: python3 fuzz/corpus/make_corpus.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes(data))


def pstr(text, room, length=None, filler=b"\0"):
    text = text.encode()
    n = len(text) if length is None else length
    return bytes([n]) + (text + filler * room)[:room]


def record(utc=0, call="", on="", off="", selfec="CQCQ", arq="", tone=b"1",
           switches=(1, 0, 1, 1), mode=2, lengths=None):
    lengths = lengths or {}
    return (struct.pack("<h", utc) + pstr(call, 10, lengths.get("call")) +
            pstr(on, 16, lengths.get("on")) + pstr(off, 16, lengths.get("off")) +
            pstr(selfec, 4, lengths.get("selfec")) + pstr(arq, 4, lengths.get("arq")) +
            tone + bytes(switches) + bytes([mode]))


def setup_file():
    full = record(utc=-5, call="DL1ABC", on="ONCODE", off="OFFCODE", selfec="DLAB",
                  arq="DABC", tone=b"5", switches=(0, 1, 0, 0), mode=3)
    assert len(full) == 63
    write("setup_file", "empty", b"")
    write("setup_file", "one_short", full[:62])
    write("setup_file", "amtor_station", full)
    write("setup_file", "longer_than_a_record", full + b"\xff" * 37)
    write("setup_file", "two_records", full + record())
    write("setup_file", "defaults", record())
    write("setup_file", "call_of_ten", record(call="VE3/K9XYZP"))
    write("setup_file", "lengths_beyond_room",
          record(call="ABCDEFGHIJ", lengths={"call": 255, "on": 17, "off": 200,
                                              "selfec": 5, "arq": 9}))
    write("setup_file", "bytes_beyond_length",
          record(call="K1ABC", lengths={"call": 3}, arq="XYZW", selfec="Q"))
    write("setup_file", "utc_bounds_in", record(utc=-12, tone=b"6", mode=6))
    write("setup_file", "utc_bounds_in_high", record(utc=11, tone=b"1", mode=0))
    write("setup_file", "out_of_range",
          record(utc=12, tone=b"0", switches=(2, 255, 7, 128), mode=7))
    write("setup_file", "out_of_range_low", record(utc=-13, tone=b"7", mode=255))
    write("setup_file", "all_ff", b"\xff" * 63)
    write("setup_file", "all_zero", b"\0" * 63)
    write("setup_file", "escape_in_call", record(call="A\x1bM6", on="ON\x7f", selfec="\x01QQQ"))
    write("setup_file", "escape_beyond_length", record(call="K1\x1bM6", lengths={"call": 2}))


def env(*lines, colours=True):
    return bytes([1 if colours else 0]) + b"\n".join(lines)


def host_env():
    write("host_env", "empty", b"")
    write("host_env", "defaults_mono", env(colours=False))
    write("host_env", "ports", env(b"DORV_COM1=/dev/ttyUSB0", b"DORV_COM2=SIM",
                                   b"DORV_COM3=None", b"DORV_COM4=/dev/serial/by-id/usb-x"))
    write("host_env", "kinds_in_case", env(b"DORV_COM1=Sim", b"DORV_COM2=NONE"))
    write("host_env", "control_bytes", env(b"DORV_DISPLAY=v\x1b[2Jga", b"DORV_MOUSE=o\nn",
                                           b"DORV_SIM_SEED=1\x07"))
    write("host_env", "high_bytes", env(b"DORV_DISPLAY=\xff\xfe", b"DORV_SIM_SEED=\xc3\xa9"))
    write("host_env", "numbers", env(b"DORV_SIM_SEED=4294967296", b"DORV_SIM_FIRST_CALL_S=-1",
                                     b"DORV_SIM_QUIET=1"))
    write("host_env", "shells", env(b"COMSPEC=", b"SHELL=/bin/bash"))
    write("host_env", "shell_variables", env(b"COMSPEC=/bin/dash", b"SHELL=/bin/bash"))
    write("host_env", "drives", env(b"DORV_DRIVE_A=/mnt/a", b"DORV_DRIVE_C=", b"DORV_DRIVE_Z=/"))
    write("host_env", "nul_in_value", env(b"DORV_COM1=/dev/tty\0S0", b"DORV_MOUSE=off\0on"))
    write("host_env", "no_equals", env(b"DORV_COM1", b"=value", b"DORV_DISPLAY=mda=cga"))
    write("host_env", "irqs", env(b"DORV_COM1_IRQ=9", b"DORV_COM2_IRQ=\x1b[31m", b"DORV_COM3_IRQ=5"))


def dos_names():
    def name(text, in_sub=False):
        return bytes([1 if in_sub else 0]) + text

    write("dos_names", "plain", name(b"FILE.TXT"))
    write("dos_names", "climb", name(b"..\\..\\..\\ESCAPE.TXT", in_sub=True))
    write("dos_names", "climb_slashes", name(b"../../ESCAPE.TXT", in_sub=True))
    write("dos_names", "drive_climb", name(b"C:..\\..\\ESCAPE"))
    write("dos_names", "absolute", name(b"\\..\\.\\ESCAPE"))
    write("dos_names", "host_absolute", name(b"/tmp/ESCAPE"))
    write("dos_names", "dots_only", name(b"...\\....\\."))
    write("dos_names", "long", name(b"X" * 300 + b"\\" + b"Y" * 300))
    write("dos_names", "high_bytes", name(b"\x80\xff\xe9.TXT"))
    write("dos_names", "nul", name(b"A\0..\\..\\B"))
    write("dos_names", "other_drive", name(b"D:\\..\\X"))
    write("dos_names", "sub_parent", name(b"SUB\\..\\..\\SUB\\X", in_sub=True))
    write("dos_names", "empty", name(b""))


def renderer():
    # Description, rows, columns, options, then changes of four bytes (cell, char, attr).
    def frames(description, rows, columns, options, changes):
        data = bytes([description, rows - 1, columns - 1, options])
        for cell, char, attr in changes:
            data += struct.pack("<HBB", cell, char, attr)
        return data

    text = [(80 * 2 + i, ord(c), 0x1E) for i, c in enumerate("CQ CQ DE DL1ABC DL1ABC K")]
    frame_box = [(i, 0xCD, 0x1F) for i in range(80)] + [(1999, 0xBC, 0x1F)]
    write("renderer", "xterm_text", frames(0, 25, 80, 0x01, text))
    write("renderer", "xterm_box_utf8", frames(0, 25, 80, 0x01, frame_box))
    write("renderer", "linux_latin", frames(3, 25, 80, 0x00, frame_box + text))
    write("renderer", "vt100_no_colour", frames(4, 24, 80, 0x10, text))
    write("renderer", "too_small", frames(0, 10, 40, 0x01, text))
    write("renderer", "one_cell", frames(1, 1, 1, 0x03, text))
    write("renderer", "large", frames(0, 60, 200, 0x01, frame_box + text))
    write("renderer", "no_region_no_addressing", frames(5, 25, 80, 0x0C, text * 3))
    write("renderer", "mono_blink", frames(2, 25, 80, 0x21, [(i, 65 + i % 26, 0x8F) for i in range(40)]))
    write("renderer", "resize_after_first", frames(6, 20, 70, 0x41, text + frame_box))
    write("renderer", "controls_in_cells", frames(0, 25, 80, 0x01, [(i, i % 32, 0x07) for i in range(64)]))
    write("renderer", "scroll_like", frames(0, 25, 80, 0x03,
                                             [(r * 80 + c, 65 + (r + c) % 26, 0x07)
                                              for r in range(2, 24) for c in range(0, 80, 7)]))


def dispatch():
    # Bytes from an xterm: text, function and cursor keys, Alt forms, strings, a paste.
    f = [b"\x1bOP", b"\x1bOQ", b"\x1bOR", b"\x1bOS"] + [b"\x1b[%d~" % n for n in
                                                      (15, 17, 18, 19, 20, 21, 23, 24)]
    write("dispatch", "typed_text", b"CQ CQ DE K1ABC K1ABC\r")
    write("dispatch", "function_keys", b"".join(f))
    write("dispatch", "shift_ctrl_alt_f", b"".join(k[:-1] + b";2" + k[-1:] if k.startswith(b"\x1b[")
                                                   else b"\x1b[1;5" + k[-1:] for k in f))
    write("dispatch", "alt_letters", b"".join(b"\x1b" + bytes([c]) for c in range(ord("a"), ord("z") + 1)
                                              if c not in (ord("q"), ord("x"))))
    write("dispatch", "quit_yes", b"\x1bqY")
    write("dispatch", "exit_box_enter", b"\x1bx\r")
    write("dispatch", "ctrl_keys", bytes(range(1, 32)))
    write("dispatch", "cursor_keys", b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1b[5~\x1b[6~\x1b[2~\x1b[3~")
    write("dispatch", "esc_prefixed", b"\x1b\x1bOP\x1b1\x1b0\x1b\x1b[A")
    write("dispatch", "strings_and_paste", b"\x1b]0;t\x07\x1bP1$r\x1b\\\x1b[200~paste\x1b[11~\x1b[201~")
    write("dispatch", "mouse", b"\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;40;20M\x1b[<2;40;20m")
    write("dispatch", "utf8_and_high", "äöü€✓".encode() + b"\xff\xfe\x80")
    write("dispatch", "long_line", b"RYRYRYRY " * 40 + b"\r\x7f\x7f\x08")


def line_editor():
    # Field length, the start text up to a zero byte, then bytes from an xterm.
    def edit(length, start, typed):
        return bytes([length]) + start + b"\0" + typed

    write("line_editor", "typed_enter", edit(16, b"", b"k1abc\r"))
    write("line_editor", "escape_keeps", edit(16, b"DL1ABC", b"XYZ\x1b"))
    write("line_editor", "runs_out", edit(16, b"DL1ABC", b"XYZ"))
    write("line_editor", "past_the_length", edit(4, b"", b"ABCDEFGH\r"))
    write("line_editor", "zero_length", edit(0, b"", b"ABC\r"))
    write("line_editor", "start_longer", edit(3, b"ABCDEFG", b"\x7f\x7fX\r"))
    write("line_editor", "backspace_all", edit(10, b"QRZ", b"\x7f\x7f\x7f\x7f\x7fAB\r"))
    write("line_editor", "delete_key", edit(10, b"QRZ", b"\x1b[3~NEW\r"))
    write("line_editor", "function_keys", edit(10, b"", b"A\x1bOPB\x1b[15~C\r"))
    write("line_editor", "high_and_utf8", edit(10, b"", "äé€".encode() + b"\xff\r"))
    write("line_editor", "strings_paste", edit(20, b"", b"\x1b]0;x\x07\x1b[200~cq\x1b[201~\r"))
    write("line_editor", "ctrl_keys", edit(20, b"", bytes(range(1, 13)) + b"\r"))
    write("line_editor", "kill_keys", edit(20, b"", b"\x0b\x1bkAB\r"))


# Options byte of the receive path: mode 0-6, 08h capture off, 10h own call K1ABC,
# 20h menu bar open, 40h/80h/C0h the pump every 7 bytes, every 61, only at the end.
BAUDOT, AMTOR, AMTOR_L = 2, 3, 4


def buffers(*texts, lengths=None, filler=b"\0"):
    texts = list(texts) + [""] * (5 - len(texts))
    lengths = lengths or [None] * 5
    return b"".join(pstr(t, 150, n, filler) for t, n in zip(texts, lengths))


def message_buffers():
    full = buffers("CQ CQ DE DL1ABC\r\n", "", "NAME HR IS JO\r\nQTH BERLIN\r\n",
                   "X" * 150, "73")
    write("message_buffers", "empty", b"")
    write("message_buffers", "one_short", full[:754])
    write("message_buffers", "five_texts", full)
    write("message_buffers", "five_empty", buffers())
    write("message_buffers", "longer_than_a_record", full + b"\xff" * 100)
    write("message_buffers", "lengths_beyond_room",
          buffers("A", "B", "C", "D", "E", lengths=[151, 200, 255, 150, 0]))
    write("message_buffers", "bytes_beyond_length", buffers("AB", "CD", filler=b"\x7f"))
    write("message_buffers", "every_byte_value", bytes(range(256)) * 3)
    write("message_buffers", "all_ff", b"\xff" * 755)
    write("message_buffers", "one_byte", b"\x05")
    write("message_buffers", "two_records", full + full)


def receive_path():
    t = "receive_path"
    write(t, "cq_captured", [BAUDOT] + list(b"\r\nCQ CQ CQ DE K1ABC K1ABC K\r\n"))
    write(t, "cq_pumped_late", [BAUDOT | 0xC0] + list(b"CQ DE W7RTY W7RTY K\r\n" * 3))
    write(t, "own_call_echo", [BAUDOT | 0x10] + list(b"CQ DE K1ABC K1ABC K\r\n"))
    write(t, "menu_bar_open", [BAUDOT | 0x20] + list(b"QRZ DE G4FKX K "))
    write(t, "capture_off", [BAUDOT | 0x08] + list(b"CQ DE G4FKX K "))
    write(t, "de_at_line_end", [BAUDOT] + list(b"CQ CQ DE\r\nK9XYZ K9XYZ K\r\n"))
    write(t, "call_of_twelve", [BAUDOT] + list(b"CQ DE AB1CDEFGHIJK K"))
    write(t, "call_of_thirteen", [BAUDOT] + list(b"CQ DE AB1CDEFGHIJKL K"))
    write(t, "portable_call", [BAUDOT] + list(b"cq de k1abc/mm k1abc/mm k\n"))
    write(t, "switch_off_mid_match",
          [BAUDOT] + list(b"CQ D") + [0xFF, 4] + list(b"E K1ABC ") + [0xFF, 4] +
          list(b"CQ DE W7RTY "))
    write(t, "contact_closed_then_new",
          [BAUDOT | 0x40] + list(b"DE K1ABC ") + [0xFF, 5] + list(b"DE JA1TNO K\r\n"))
    write(t, "line_of_200", [BAUDOT] + list(b"0123456789" * 20))
    write(t, "line_of_78_then_lf", [BAUDOT] + list(b"A" * 78 + b"\n" + b"B" * 79))
    write(t, "amtor_changeovers",
          [AMTOR] + list(b"RYRY +?OWN TEXT HERE +?THEIRS AGAIN\r\n+\r?X"))
    write(t, "amtor_l_changeover_at_79", [AMTOR_L] + list(b"C" * 77 + b"+?" + b"D" * 5))
    write(t, "baudot_plus_query", [BAUDOT] + list(b"+?+?+?"))
    write(t, "every_byte", [BAUDOT] + [b for b in range(256) if b != 0xFF] + [0xFF, 0])
    write(t, "every_byte_amtor", [AMTOR | 0x80] + [b for b in range(256) if b != 0xFF])
    write(t, "line_errors",
          [AMTOR] + [0xFF, 1, ord("A"), 0xFF, 2, ord("+"), ord("+"), 0xFF, 3, ord("?"),
                     ord("?"), 0xFF, 9, ord("Z"), 0xFF])
    write(t, "scroll_many_lines", [0 | 0x40] + list(b"L\n" * 40))


def call_capture():
    t = "call_capture"
    write(t, "cq", [0] + list(b"CQ CQ DE K1ABC K1ABC K"))
    write(t, "two_spaces", [0] + list(b"CQ DE  K9XYZ K"))
    write(t, "no_space", [0] + list(b"CQ DEK9XYZ K"))
    write(t, "three_characters", [0] + list(b"QRZ DE 123 "))
    write(t, "no_digit", [0] + list(b"CQ DE TEST K"))
    write(t, "twelve", [0] + list(b" DE AB1CDEFGHIJK "))
    write(t, "thirteen", [0] + list(b" DE AB1CDEFGHIJKL "))
    write(t, "portable_suffix", [0] + list(b" DE K1ABC/MM "))
    write(t, "own_call_echo", [2] + list(b"CQ DE K1ABC K1ABC K"))
    write(t, "own_portable_call", [4] + list(b" DE DL1ABC/P "))
    write(t, "capture_off", [1] + list(b" DE K1ABC "))
    write(t, "switched_mid_match", [0] + list(b"CQ DE K1A") + [1] + list(b"BC ") + [1] +
          list(b" DE W7RTY "))
    write(t, "closed_and_again", [0] + list(b" DE K1ABC ") + [0] + list(b" DE OH6RT K"))
    write(t, "line_feed_as_space", [0] + list(b"CQ DE\nG4FKX\n"))
    write(t, "lower_case", [0] + list(b"cq de vk3amt k"))
    write(t, "high_bytes", [0] + list(b" DE ") + [0xCB, 0xB1, 0xC1, 0xC2, 0xC3, 0xA0])
    write(t, "selcal_prefix", [0] + list(b"VE3/K9XYZ"))
    write(t, "selcal_tie", [0] + list(b"AB/CD"))
    write(t, "selcal_digits", [0] + list(b"1234"))
    write(t, "selcal_4x4", [0] + list(b"4X4"))
    write(t, "selcal_slashes", [0] + list(b"/A/B//C/"))
    write(t, "selcal_empty", [0])


ESC, TAB, CAN = 27, 9, 24


def gap(ms):
    return [0xFE, ms // 2]


def cmd(text):
    return [ESC] + list(text.encode())


def command_parser():
    t = "command_parser"
    # DORV777's initialisation in AMTOR, with its 125 ms pauses.
    init = ([CAN] + gap(126) + cmd("O1") + gap(126) + cmd("O2") + gap(126) + cmd("K1") +
            cmd("M4") + gap(126) + cmd("T5") + gap(126) + cmd("JEDL1ABC") + [ESC] + gap(126) +
            cmd("L0") + gap(126) + cmd("JCONCODE") + [ESC] + cmd("FDLAB") + cmd("HDABC") +
            cmd("K3") + cmd("K6") + gap(500) + [CAN] + cmd("K1") + cmd("?"))
    write(t, "amtor_initialisation", [0] + init)
    write(t, "store_too_long", [0] + cmd("JE") + list(b"ABCDEFGHIJKLMNOPQRST") + [ESC] +
          list(b"TEXT"))
    write(t, "store_cut_by_control", [0] + cmd("JDCODE") + [13] + list(b"AFTER"))
    write(t, "speeds", [0] + cmd("S045") + cmd("S45.5") + cmd("SA") + cmd("S4") + gap(150) +
          cmd("S") + list(b"X") + cmd("S1.") + [ord(" ")])
    write(t, "selcal_and_selfec", [1] + cmd("CABCD") + cmd("C") + gap(120) + cmd("CAB") +
          gap(120) + cmd("C1"))
    write(t, "selcal_outside_amtor", [0] + cmd("CABCD"))
    write(t, "mode_changes_amtor", [0] + cmd("M4") + cmd("CXYZW") + cmd("M3") + cmd("CXYZW"))
    write(t, "arq_calls", [1] + cmd("AKABC") + cmd("A") + gap(120) + cmd("AK1") +
          cmd("Aab"))
    write(t, "unknown_swallowed", [0] + cmd("Z123") + list(b"ABC") + gap(120) + list(b"DEF"))
    write(t, "double_and_lone_escape", [0] + [ESC, ESC] + list(b"M1") + [ESC] + gap(150) +
          list(b"M1"))
    write(t, "bit_patterns", [0] + cmd("G01010") + cmd("G012") + cmd("G0") + gap(110))
    write(t, "bad_parameters", [0] + cmd("M9") + cmd("K2") + cmd("O3") + cmd("T7") + cmd("LX"))
    write(t, "fixed_codes", [0] + cmd("Fcqcq") + cmd("H") + [0x81] + cmd("HAB") + [9])
    write(t, "tab_can_text", [0] + list(b"RYRY\r\n") + [TAB, CAN] + list(b"K"))
    write(t, "every_byte", [0] + [b for b in range(256) if b != 0xFE] + [0xFE, 0])
    write(t, "every_byte_after_escape",
          [1] + [x for b in range(256) if b != 0xFE for x in (ESC, b)])
    write(t, "gap_escape_at_end", [0] + cmd("S1") + [0xFE])


def program_file(size, at, settings=(0, 5, 3, 0, 15, 7, 14, 1, 1, 2, 60), version=b"8.07",
                 filler=0xAA):
    """size bytes of filler with the block at offset at, cut where the file ends."""
    data = bytearray([filler] * size)
    block = b"ConfigurArray" + bytes(settings) + version
    data[at:at + len(block)] = block[:max(0, size - at)]
    return bytes(data[:size])


def config_block():
    t = "config_block"
    write(t, "empty", b"")
    write(t, "block_alone", program_file(28, 0))
    write(t, "block_at_end", program_file(280, 252))
    write(t, "marker_cut_at_end", program_file(200, 190))
    write(t, "fourteen_behind_marker", program_file(200, 173))
    write(t, "marker_before_scan", program_file(300, 200))
    write(t, "marker_across_scan_start", program_file(300, 265))
    write(t, "other_version", program_file(300, 272, version=b"8.06"))
    two = bytearray(program_file(600, 541))
    two[570:598] = program_file(28, 0, settings=(1,) * 11)
    write(t, "two_markers", bytes(two))
    config = bytearray(program_file(400, 368))
    config[362:368] = b"Config"
    write(t, "behind_config", bytes(config))
    lone_c = bytearray(program_file(300, 272))
    lone_c[271] = ord("C")
    write(t, "behind_lone_c", bytes(lone_c))
    write(t, "out_of_range_values", program_file(300, 272, settings=(255,) * 11))
    # 285 x 0.9 = 256.5: the scan starts at 257, so a block at 256 is not found.
    write(t, "before_rounded_scan_start", program_file(285, 256))
    write(t, "at_rounded_scan_start", program_file(285, 257))
    write(t, "marker_only", b"ConfigurArray")


def log_line(n, call="K9XYZ", name="JOE"):
    return (" 03/03/89 - 2358 to 0007 UTC - RTTY  - Call: %-12s - Op: %s\r\n"
            % (call + str(n), name)).encode()


def log_pages():
    t = "log_pages"
    write(t, "empty", b"")
    write(t, "one_line", log_line(1))
    write(t, "two_full_pages", b"".join(log_line(i) for i in range(44)))
    write(t, "three_pages", b"".join(log_line(i) for i in range(45)))
    write(t, "final_page_blank", b"".join(log_line(i) for i in range(44)) + b"\r\n" * 3)
    write(t, "no_line_ends", b"K9XYZ " * 900)
    write(t, "long_lines", (b"L" * 300 + b"\r\n") * 30 + b"k9xyz")
    write(t, "binary", bytes(range(256)) * 12)
    write(t, "ctrl_z_end", b"".join(log_line(i) for i in range(23)) + b"\x1a" * 40)
    write(t, "lone_line_feeds", b"\n" * 600 + b" K9XYZ")
    write(t, "over_255_pages", b"A\n" * (255 * 22 + 40) + b"A K9XYZ")
    write(t, "page_starts_unprintable", b"x\n" * 22 + b"\x01 K9XYZ\n")


def menu_keys():
    t = "menu_keys"
    BAUDOT, AMTOR, AUTO, EDITOR, BROWSE, MONO = 2, 3, 0, 0x08, 0x10, 0x20
    F10 = [0x80 + 0x44]
    ESC, ENTER, BS, DEL = [27], [13], [8], [0x80 + 0x53]
    UP, DOWN, LEFT, RIGHT = [0x80 + 0x48], [0x80 + 0x50], [0x80 + 0x4B], [0x80 + 0x4D]

    def keys(text):
        return list(text.encode())

    def click(buttons):
        return [0, buttons, 0, 0]

    def move(dx, dy):
        return [0, 4, dx & 0xFF, dy & 0xFF]

    write(t, "every_title", [BAUDOT] + F10 + keys("MSHBEFUIL") + ESC + keys("E"))
    write(t, "every_item_of_every_menu", [AMTOR | EDITOR] + F10 + [
        x for m in "MSHBEFUIL" for x in keys(m) + DOWN * 8 + UP * 8 + RIGHT + LEFT])
    write(t, "walk_without_send_title", [AUTO] + F10 + RIGHT * 10 + LEFT * 10 + keys("e"))
    write(t, "digits_past_the_items", [BAUDOT] + F10 + keys("s0899") + ESC + keys("i9"))
    write(t, "speed_forms", [BAUDOT] + F10 + keys("s2") + keys("45") + ENTER + keys("4.55") +
          ENTER + keys("45,5") + ENTER + keys("4a5") + ENTER + keys("045") + ENTER)
    write(t, "speed_escaped", [BAUDOT] + F10 + keys("s2") + keys("110") + ESC + ESC)
    write(t, "codes_refused_then_escaped", [AMTOR] + F10 + keys("u3") + DEL + keys("ab1") +
          ENTER + keys("cdef") + BS * 6 + keys("q") + ENTER + ESC + keys("5") + keys("abc") +
          ENTER + ESC)
    write(t, "call_then_arq_escape", [AMTOR] + F10 + keys("u4") + DEL + keys("pa3abcdefghij") +
          ENTER + ESC + ESC + ESC)
    write(t, "selcal_too_long", [BAUDOT] + F10 + keys("u1") + keys("x" * 40) + ENTER)
    write(t, "bit_inversion", [BAUDOT] + F10 + keys("m6") + DEL + keys("10201") + ENTER +
          keys("1") + ENTER + DEL + keys("10101") + ENTER)
    write(t, "date_time_zone", [BAUDOT] + F10 + keys("u6") + DEL + keys("02/29/1991") + ENTER +
          DEL + keys("02291992") + ENTER + ESC + ENTER + DEL + keys("24:00:00") + ENTER + DEL +
          keys("23:59:59") + ENTER + DEL + keys("j") + ENTER + ESC + ENTER + DEL + keys("edst") +
          ENTER)
    write(t, "year_out_of_reach", [BAUDOT] + F10 + keys("u6") + DEL + keys("01012150") + ENTER +
          ENTER + ENTER)
    write(t, "save_set_up_keys", [BAUDOT] + F10 + keys("u7") + [0x80 + 0x3C] + LEFT + RIGHT +
          keys("x") + ESC + keys("7n"))
    write(t, "filenames_full", [BAUDOT | BROWSE] + F10 + keys("b2") + keys("z" * 80) + ENTER +
          F10 + keys("e1") + DEL + keys("y" * 80) + ESC)
    write(t, "shortcuts_everywhere", [AMTOR | EDITOR] + F10 + [
        x for m in "MSHBEFUIL" for x in keys(m) + [0x80 + s for s in
        (0x26, 0x53, 0x2E, 0x31, 0x19, 0x23, 0x20, 0x12, 0x10, 0x2D, 0x71, 0x49, 0x4F, 0x70)]
        + ESC])
    write(t, "kill_keys", [BAUDOT] + F10 + [11, 0x80 + 0x25] + keys("s") + [11] + keys("2") +
          [11] + ENTER)
    write(t, "monochrome", [BAUDOT | MONO] + F10 + keys("HIL") + ESC)
    write(t, "mouse_clicks", [BAUDOT] + click(1) + click(3) + click(0) + move(100, 0) +
          move(120, 0) + click(1) + click(0) + move(0, 30) + move(0, -30) + click(2) + click(0))
    write(t, "mouse_huge_motion", [BAUDOT] + F10 + move(127, 127) * 40 + move(-128, -128) * 80 +
          click(4) + click(0) + click(3) + click(1) + click(0))
    write(t, "every_key_in_a_field", [BAUDOT] + F10 + keys("u1") +
          list(range(1, 256)) + ENTER)
    write(t, "every_key_on_the_bar", [BAUDOT] + F10 +
          [b for b in range(1, 256) if b not in (13, 27) and chr(b).upper() not in "MSHBEFUIL"])
    seed = 12345
    burst = []
    for _ in range(1000):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        burst.append(1 + (seed >> 16) % 255)
    write(t, "burst_of_1000", [BAUDOT | EDITOR] + F10 + burst)


# Browse keys as the browse entry reads them (value modulo 13).
UP, DOWN, LEFT, RIGHT, PGUP, PGDN, END, INS, ESC, CLEFT, CRIGHT, ARRIVE, RANGE = range(13)


def arrive(n):
    return ARRIVE + 13 * n


def browse_input(head, unshown, wrapped, text, keys):
    return (struct.pack("<HH", head, unshown) + bytes([1 if wrapped else 0]) + text + b"\0" +
            bytes(keys))


def lines(count, width=8):
    return b"".join((b"LINE %03d" % i).ljust(width, b".")[:width] + b"\n" for i in range(count))


def browse():
    write("browse", "page_back_and_end", browse_input(400, 0, False, lines(40),
                                                      [PGUP, PGUP, PGUP, UP, DOWN, PGDN, END]))
    write("browse", "empty_ring", browse_input(0, 0, False, b"", [PGUP, UP, PGUP, INS, RANGE, END]))
    write("browse", "no_line_feed_anywhere",
          browse_input(5000, 0, True, b"A" * 33000, [PGUP, PGUP, UP, INS, CRIGHT, INS, RANGE]))
    write("browse", "lines_longer_than_a_row",
          browse_input(9000, 0, True, (b"B" * 200 + b"\n") * 50,
                       [PGUP, CRIGHT, INS, PGUP, DOWN, INS, RANGE, PGDN, PGDN, END]))
    write("browse", "own_text_bits",
          browse_input(300, 0, False, bytes(c | 0x80 for c in lines(20)),
                       [PGUP, UP, INS, UP, INS, RANGE, ESC, END]))
    write("browse", "marks_bottom_first",
          browse_input(700, 0, False, lines(30),
                       [PGUP, RIGHT, RIGHT, INS, UP, UP, UP, INS, RANGE, DOWN, ESC, RANGE]))
    write("browse", "same_character_twice",
          browse_input(100, 0, False, b"ABC\nDEF", [PGUP, RIGHT, INS, INS, RANGE, ESC, ESC]))
    write("browse", "mark_on_empty_line",
          browse_input(100, 0, False, b"ONE\n\n\nTWO\n", [PGUP, UP, UP, INS, DOWN, DOWN, INS,
                                                           RANGE, PGUP, PGDN, RANGE]))
    write("browse", "a_ring_of_text_while_browsing",
          browse_input(2000, 0, True, lines(300),
                       [PGUP, UP, INS] + [arrive(18)] * 250 + [PGUP, PGUP, PGDN, RANGE, END]))
    write("browse", "much_not_yet_shown",
          browse_input(30000, 29000, True, lines(3000), [PGUP] * 10 + [RANGE, END]))
    write("browse", "head_at_the_ring_end",
          browse_input(32767, 1, True, lines(4000), [PGUP, CLEFT, UP, INS, PGDN, DOWN, INS, RANGE]))
    write("browse", "keys_while_off", browse_input(50, 0, False, lines(5),
                                                   [UP, DOWN, END, INS, ESC, PGDN, RANGE]))
    write("browse", "control_bytes_in_text",
          browse_input(600, 3, False, bytes(range(1, 256)) * 2, [PGUP, PGUP, INS, PGDN, INS, RANGE]))


def sb(*body):
    return bytes([255, 250, 44, *body, 255, 240])


def com_port():
    t = "com_port"
    opening = bytes([255, 251, 3, 255, 253, 3, 255, 251, 1, 255, 254, 1, 255, 253, 0, 255,
                     251, 0, 255, 253, 44])
    answers = (sb(101, 0, 0, 4, 176) + sb(102, 8) + sb(103, 1) + sb(104, 1) + sb(105, 1) +
               sb(105, 8) + sb(105, 11) + sb(107, 0x30))
    write(t, "empty", b"")
    write(t, "ser2net_whole_bytes", [7] + list(opening + answers) + list(b"hello\xff\xffx"))
    write(t, "ser2net_byte_by_byte", [0] + list(opening + answers + b"text"))
    write(t, "pty_no_modem_lines", [2] + list(opening + sb(107, 0) + sb(101, 0, 0, 4, 176) +
                                              sb(102, 8) + sb(105, 1) + sb(107, 0)))
    write(t, "refused", [3] + [255, 254, 44] + list(b"raw text"))
    write(t, "wrong_speed", [0x13] + list(opening + sb(101, 0, 0, 0x25, 0x80) + sb(102, 7)))
    write(t, "escape_sequence_data", [4] + list(opening + b"\x1b[2J\x1b]0;t\x07" + sb(100) +
                                                b"\x1b[31m"))
    write(t, "signature_with_controls", [5] + list(opening + sb(100, *b"\x1b[2Jbad\n")))
    write(t, "long_subnegotiation", [6] + list(opening) + [255, 250, 44, 100] + [65] * 300 +
          [255, 240, 66])
    write(t, "iac_inside_subnegotiation", [1] + list(opening) + [255, 250, 44, 101, 0, 255, 253,
                                                                 44, 0, 255, 240])
    write(t, "negotiation_storm", [0x28] + [255, 251, 44, 255, 252, 44, 255, 253, 0, 255, 254,
                                            0] * 50)
    write(t, "modem_state_flapping", [0x0B] + list(opening) + (list(sb(107, 0x30)) +
                                                               list(sb(107, 0x20))) * 40)
    write(t, "cut_short", [0x20] + list(opening + answers)[:-1])


if __name__ == "__main__":
    setup_file()
    message_buffers()
    host_env()
    dos_names()
    renderer()
    dispatch()
    line_editor()
    receive_path()
    call_capture()
    command_parser()
    config_block()
    log_pages()
    menu_keys()
    browse()
    com_port()
