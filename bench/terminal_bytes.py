"""Where a program's terminal bytes go while text streams in: each byte it wrote is
put to one part of the screen's work.

  text    the received characters in the row they stream into, and the moves between them
  scroll  line feeds, reverse index and scrolling regions
  bars    the frame's side bars ('║') drawn on each new line, with their colours and the
          way back to the text
  clock   every other cell drawn (the clock's digits, the status row), there and back
  cursor  showing, hiding and placing the cursor

Escape sequences go with the cell they lead to, or, on the way back to the text from
another part, with that part. The stream's row is the one the '#' line ends are drawn on.
"""
import collections
import re

PARTS = ("text", "scroll", "bars", "clock", "cursor")
_TOKEN = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|\x1b[^\[()]|"
                    rb"[\x00-\x1f\x7f]|[\xc0-\xff][\x80-\xbf]*|[\x20-\x7e\x80-\xbf]")


def _tokens(data):
    for m in _TOKEN.finditer(data):
        yield m.group(0)


def _glyph_rows(data):
    """Each token with the cursor row it is written at (None for controls)."""
    row = col = 0
    saved = (0, 0)
    for tok in _tokens(data):
        at = None
        if tok.startswith(b"\x1b["):
            final, params = tok[-1:], tok[2:-1].lstrip(b"?")
            nums = [int(p) if p else 0 for p in params.split(b";")] if params else []
            n = nums[0] if nums and nums[0] else 1
            if final in (b"H", b"f"):
                row = (nums[0] if nums and nums[0] else 1) - 1
                col = (nums[1] if len(nums) > 1 and nums[1] else 1) - 1
            elif final == b"d":
                row = n - 1
            elif final == b"G":
                col = n - 1
            elif final == b"A":
                row -= n
            elif final == b"B":
                row += n
            elif final == b"C":
                col += n
            elif final == b"D":
                col -= n
            elif final == b"r":
                row = col = 0
        elif tok == b"\x1b7":
            saved = (row, col)
        elif tok == b"\x1b8":
            row, col = saved
        elif tok == b"\r":
            col = 0
        elif tok == b"\b":
            col = max(0, col - 1)
        elif tok == b"\n":
            pass  # at the bottom of the region it scrolls; the row is the same
        elif tok[0] >= 0x20 and tok != b"\x7f":
            at = row
            col += 1
        yield tok, at


def account(data):
    """Bytes per part, as a dict."""
    tokens = list(_glyph_rows(data))
    rows = collections.Counter(r for tok, r in tokens if tok == b"#")
    stream_row = rows.most_common(1)[0][0] if rows else None
    parts = collections.Counter()
    pending = []  # control tokens waiting for the cell they lead to
    last = "text"
    cursor_frame = False

    def part_of(tok, row):
        if tok == "║".encode():
            return "bars"
        return "text" if row == stream_row else "clock"

    for tok, row in tokens:
        if row is None:
            if tok in (b"\n", b"\x1bM") or tok.endswith(b"r"):
                parts["scroll"] += len(tok)
            elif tok.startswith(b"\x1b[?25") or cursor_frame:
                cursor_frame = tok != b"\x1b[?25l"
                parts["cursor"] += len(tok)
            else:
                pending.append(tok)
            continue
        cursor_frame = False
        part = part_of(tok, row)
        # On the way back to the text, the moves belong to where we come from.
        owner = last if part == "text" and last != "text" else part
        parts[owner] += sum(len(t) for t in pending)
        pending.clear()
        parts[part] += len(tok)
        last = part
    parts["cursor"] += sum(len(t) for t in pending)
    return {p: parts[p] for p in PARTS}
