#!/usr/bin/env python3
"""The peer scripts' ratio.py gives the figures of bench/Ratio.h: the cases
of RatioTest.cpp, through the Python.
Usage: RatioPyTest.py BENCH_PEERS_DIR"""
import sys

# Nothing written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import ratio  # noqa: E402

CASES = [
    # what, first, second, best over best, median of per-round ratios
    ("odd number of rounds", [6, 12, 8], [12, 8, 4], 1.5, 1.5),
    ("even number of rounds", [10, 30, 5, 40], [10, 10, 10, 20], 0.5, 1.5),
    ("one round", [3], [2], 1.5, 1.5),
    ("a round of the second took no time", [2, 2, 4], [0, 1, 2], 0, 2),
    ("no rounds", [], [], 0, 0),
    # Rounds only the first has are left out of the per-round ratios.
    ("more rounds of the first", [2, 9, 100], [1, 3], 2, 2.5),
]
STATISTICS = [
    ("median, even", ratio.median([4, 1, 3, 9]), 3.5),
    ("median, odd", ratio.median([4, 1, 3]), 3),
    ("median of none", ratio.median([]), 0),
    ("best", ratio.best([4, 1, 3, 9]), 1),
    ("best of none", ratio.best([]), 0),
]

failures = 0
for what, first, second, want_best, want_median in CASES:
    got = ratio.compare_rounds(first, second)
    if abs(got[0] - want_best) > 1e-12 or abs(got[1] - want_median) > 1e-12:
        print(f"FAIL: {what}: got best {got[0]}, median {got[1]}; want {want_best}, {want_median}")
        failures += 1
for what, got, want in STATISTICS:
    if abs(got - want) > 1e-12:
        print(f"FAIL: {what}: got {got}, want {want}")
        failures += 1
if failures:
    sys.exit(1)
print(f"{len(CASES) + len(STATISTICS)} passed, 0 failed")
