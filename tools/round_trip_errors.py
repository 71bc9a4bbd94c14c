#!/usr/bin/env python3
"""Round-trip errors of the conventions in docs/functions.md, through the worksheet.

    tools/round_trip_errors.py [--worksheet build/worksheet] [--seed 1] [--draws 100] FILTER...

FILTER is a worksheet expression such as 'coiflet(30)'; add '@i' for the
interval transforms ('symmlet(8)@i'). For each filter it prints:
- unit sample: the largest error of one level forward and back on each unit
  sample of 64 samples;
- worst case: the largest error that data bounded by 1 can meet on that level
  (the largest row sum of |round trip - identity|);
- random: the largest error of three levels forward and back on 256 samples,
  each uniform on [-1, 1] (random.Random(seed).uniform(-1, 1), 256 per draw,
  draw after draw), over the given number of draws.
"""
import argparse
import json
import random
import subprocess


def evaluate(worksheet, expressions):
    run = subprocess.run([worksheet, "--json"], input="".join(e + "\n" for e in expressions),
                         capture_output=True, text=True, check=False)
    answers = [json.loads(line) for line in run.stdout.splitlines()]
    if len(answers) != len(expressions) or any(isinstance(a, dict) for a in answers):
        raise SystemExit("worksheet failed: " + run.stderr.strip()[:300])
    return [[row[0] for row in a] for a in answers]


def column(values):
    return "[" + "; ".join(repr(v) for v in values) + "]"


def round_trip(x, levels, spec):
    filter_expr, interval = spec.split("@")[0], spec.endswith("@i")
    forward, inverse = ("dwti", "idwti") if interval else ("dwt", "idwt")
    return "%s(%s(%s, %d, %s), %d, %s)" % (inverse, forward, column(x), levels, filter_expr,
                                           levels, filter_expr)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--worksheet", default="build/worksheet")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--draws", type=int, default=100)
    parser.add_argument("filters", nargs="+")
    args = parser.parse_args()
    for spec in args.filters:
        units = [[1.0 if i == j else 0.0 for i in range(64)] for j in range(64)]
        back = evaluate(args.worksheet, [round_trip(u, 1, spec) for u in units])
        unit = max(abs(b[i] - u[i]) for u, b in zip(units, back) for i in range(64))
        worst = max(sum(abs(back[j][i] - units[j][i]) for j in range(64)) for i in range(64))
        rng = random.Random(args.seed)
        draws = [[rng.uniform(-1.0, 1.0) for _ in range(256)] for _ in range(args.draws)]
        back = evaluate(args.worksheet, [round_trip(x, 3, spec) for x in draws])
        largest = max(abs(b - v) for x, y in zip(draws, back) for v, b in zip(x, y))
        print("%-16s unit sample %.3g  worst case %.3g  random %.3g" % (spec, unit, worst, largest))


if __name__ == "__main__":
    main()
