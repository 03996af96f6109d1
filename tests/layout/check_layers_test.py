#!/usr/bin/env python3
"""The layer check on small trees: it passes a tree that follows its table and names
every include that does not, an arrow that points up included, and a table that goes
round."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

TABLE = """
low
mid     low
top     mid
top/main.cpp  top other
other
"""


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


class LayerCheckTest(unittest.TestCase):
    def run_check(self, files, table=TABLE):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, files)
            table_path = os.path.join(root, "layers.txt")
            with open(table_path, "w", encoding="utf-8") as f:
                f.write(table)
            return check_layers.check(root, check_layers.read_table(table_path))

    def test_downward_includes_pass(self):
        errors = self.run_check({
            "low/a.h": "#pragma once\n",
            "mid/b.h": '#include "low/a.h"\n',
            "top/c.cpp": '#include "mid/b.h"\n#include "low/a.h"\n#include <vector>\n',
            "top/main.cpp": '#include "top/c.h"\n#include "other/o.h"\n',
            "top/c.h": "",
            "other/o.h": "",
        })
        self.assertEqual(errors, [])

    def test_each_wrong_arrow_is_named(self):
        errors = self.run_check({
            "low/a.cpp": '#include "mid/b.h"\n',         # up
            "mid/b.h": '#include "other/o.h"\n',         # sideways
            "top/c.cpp": '#include "top/main.cpp"\n',    # into the file above
            "top/main.cpp": "",
            "other/o.h": '#include "gone/x.h"\n',        # a header that is not there
        })
        self.assertEqual(errors, [
            "low/a.cpp: low may not include mid (mid/b.h)",
            "mid/b.h: mid may not include other (other/o.h)",
            "other/o.h: includes gone/x.h, which does not exist",
            "top/c.cpp: top may not include top/main.cpp (top/main.cpp)",
        ])

    def test_a_file_outside_the_table_is_named(self):
        errors = self.run_check({"loose/x.cpp": '#include "low/a.h"\n', "low/a.h": ""})
        self.assertEqual(errors, ["loose/x.cpp: includes low/a.h, outside every folder of the table"])

    def test_a_table_that_goes_round_is_refused(self):
        errors = self.run_check({"low/a.h": ""}, table="low  top\nmid  low\ntop  mid\n")
        self.assertEqual(len(errors), 1)
        self.assertIn("the table goes round", errors[0])


if __name__ == "__main__":
    unittest.main()
