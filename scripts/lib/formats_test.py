#!/usr/bin/env python3
"""The layouts of formats.py against records the programs' writer makes (the same lines as the
definitions' own tests in formats/)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import formats  # noqa: E402


class Formats(unittest.TestCase):
    def test_records_as_the_programs_write_them(self):
        dpl = formats.record("FLOWAC.DPL", "diversion")
        self.assertEqual(dpl.line(13190100, 0, -1, formats.text("ALDER CANAL", 16)),
                         "  13190100         0 -1  ALDER CANAL     \n")
        rts = formats.record("FLOWAC.RTS", "right")
        self.assertEqual(rts.line(1870, 4, 1, 6.25, 13195000, 0, -2, 30.0, 100, 250),
                         "  1870 4 1          6.250  13195000    0   -2   30.  100  250\n")
        self.assertEqual(formats.record("FLOWAC.HSF", "flow").line(13185000, " ", 2011, 150, 100.0),
                         "13185000 2011150   100.\n")

    def test_values_by_name_columns_and_fields(self):
        rts = formats.record("FLOWAC.RTS", "right")
        self.assertEqual(rts.columns("rightAmount"), (16, 25))
        self.assertEqual(rts.columns("rightSeasonEnd"), (57, 61))
        self.assertEqual(rts.line(year=1870, month=4, day=1, rightAmount=1.0, rightDivNo=13190100),
                         "  1870 4 1          1.000  13190100\n")
        dpl = formats.record("FLOWAC.DPL", "diversion")
        self.assertEqual(dpl.columns("divName"), (26, 41))
        self.assertEqual(dpl.field("divReach", 9), "         9")
        # hand-typed records: a whole number without its point, a blank flag
        self.assertEqual(formats.record("FLOWAC.HSD", "diversion").line(13190100, None, 2011150, 10),
                         "13190100 2011150     10\n")
        self.assertEqual(formats.record("FLOWAC.HSF", "flow").field("flow", 123456789), "*******")

    def test_input_files_of_a_flow_run(self):
        files = formats.flow_input_files()
        self.assertEqual(files[0], "FLOWAC.IND")
        self.assertEqual(len(files), 11)
        # each named by the definitions it holds
        defined = {f for f, r in formats.definitions()}
        self.assertEqual(set(files) - defined, set())
        self.assertNotIn("FLOWAC.NAL", files)

    def test_control_groups(self):
        g1 = formats.record("FLOWAC.IND", "group 1")
        text = g1.line(*range(1, 20))
        self.assertEqual(text.split("\n")[1], "   17   18   19")
        self.assertEqual(g1.columns("keyDiversionCount"), (66, 70))
        self.assertEqual((g1.columns("projectedDays"), g1.line_of("projectedDays")), ((6, 10), 1))
        self.assertEqual(formats.int_group(list(range(17))).count("\n"), 2)
        self.assertEqual(formats.int_group([]), "\n")
        names = formats.name_group(["A", "B", "C", "D"], formats.record("FLOWAC.IND", "group 12"))
        self.assertEqual(names, "A" + " " * 23 + "B" + " " * 23 + "C" + " " * 23 + "\nD" + " " * 23 + "\n")


if __name__ == "__main__":
    unittest.main()
