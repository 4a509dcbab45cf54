#!/usr/bin/env python3
"""Runs headless autopilot races and prints how close they were, one line per race.

    tools/race_table/race_table.py RACER [--races 0,1,2,3] [--seeds 1] [--racers 12] [--laps 3]
                                         [--asset-dir DIR] [--jobs N]

For every race and seed: whether every car finished, the opponents' fastest and slowest best
lap and their spread (in % of the fastest), the player's best lap and whether it lies within
the opponents' range, and the most put-backs of any car. Exit status 1 when a race breaks
one of the rules we hold races to (all finish, spread within 10 %, put-backs at most 2,
player within the range), 2 when a race could not be run. --jobs runs that many races at once
(the speed-up column then reads lower than on an idle core); a last line counts the races
that kept the rules.
"""
import argparse
import concurrent.futures
import json
import subprocess
import sys
import tempfile
import os


def run(racer, race, seed, racers, laps, asset_dir):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "race.json")
        cmd = [racer, "race", "--race", str(race), "--racers", str(racers), "--laps", str(laps),
               "--seed", str(seed), "--json", out]
        if asset_dir:
            cmd += ["--asset-dir", asset_dir]
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0 or not os.path.exists(out):
            sys.stderr.write(f"race {race} seed {seed}: {' '.join(cmd)} failed: {done.stderr.strip()}\n")
            return None
        with open(out) as f:
            return json.load(f)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("racer")
    p.add_argument("--races", default="0,1,2,3")
    p.add_argument("--seeds", default="1")
    p.add_argument("--racers", type=int, default=12)
    p.add_argument("--laps", type=int, default=3)
    p.add_argument("--asset-dir", default="")
    p.add_argument("--jobs", type=int, default=1)
    a = p.parse_args()
    status = 0
    kept = 0
    runs = [(race, seed) for race in [int(x) for x in a.races.split(",")]
            for seed in [int(x) for x in a.seeds.split(",")]]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(lambda rs: run(a.racer, rs[0], rs[1], a.racers, a.laps, a.asset_dir), runs))
    print(f"{'race':<22}{'seed':>5}{'finished':>10}{'fastest':>9}{'slowest':>9}{'spread':>8}"
          f"{'player':>9}{'in range':>9}{'put-backs':>10}{'speed-up':>9}")
    for (race, seed), result in zip(runs, results):
        if result is None:
            status = 2
            continue
        racers = result["racers"]
        player = next(r for r in racers if r["player"])
        others = [r for r in racers if r is not player]
        laps = [r["best_lap"] for r in others if r["best_lap"]]
        fastest, slowest = min(laps), max(laps)
        spread = 100.0 * (slowest - fastest) / fastest
        finished = sum(1 for r in racers if r["finished"])
        putbacks = max(r["putbacks"] for r in racers)
        best = player["best_lap"] or 0.0
        inside = fastest <= best <= slowest
        ok = finished == len(racers) and spread <= 10.0 and putbacks <= 2 and inside
        kept += ok
        if not ok and status == 0:
            status = 1
        name = result.get("race", str(race))
        print(f"{name:<22}{seed:>5}{finished:>5}/{len(racers):<4}{fastest:>9.2f}{slowest:>9.2f}"
              f"{spread:>7.1f}%{best:>9.2f}{'yes' if inside else 'NO':>9}{putbacks:>10}"
              f"{result['speedup']:>8.0f}x")
    print(f"{kept} of {len(runs)} races kept the rules")
    return status


if __name__ == "__main__":
    sys.exit(main())
