#!/usr/bin/env python3
"""Runs headless autopilot races and prints how close they were, one line per race.

    tools/race_table/race_table.py RACER [--races 0,1,2,3] [--seeds 1] [--racers 12] [--laps 3]
                                         [--cars 0,2|all] [--asset-dir DIR] [--jobs N]

For every race, player car and seed: whether every car finished, the opponents' fastest and
slowest best lap and their spread (in % of the fastest), the player's best lap and whether it
lies within the opponents' range, the most put-backs of any car and the lowest any car came
to the road (the height of a car's middle above the road surface, in metres; about 0.6 on its
wheels, below 0 once it has gone through or off the road).

--cars runs each race with each of those player cars (`racer race --car`); "all" means every
car of PlayableVehicles in the asset folder. Without it the player drives the game's default
car. Exit status 1 when a race breaks one of the rules we hold races to (all finish, spread
within 10 %, put-backs at most 2 per car, no car below the road, and for the starting car 0
the player within the opponents' range: the dearer cars are meant to be faster), 2 when a race
could not be run. --jobs runs that many races at once (the speed-up column then reads lower
than on an idle core); the last lines count the races that kept the rules and give the most
put-backs and the lowest height over all of them.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
MAX_SPREAD = 10.0    # % of the fastest best lap
MAX_PUTBACKS = 2     # per car and race
LOWEST_HEIGHT = 0.0  # m: no car's middle below the road surface


def run(racer, race, seed, car, racers, laps, asset_dir):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "race.json")
        cmd = [racer, "race", "--race", str(race), "--racers", str(racers), "--laps", str(laps),
               "--seed", str(seed), "--json", out]
        if car is not None:
            cmd += ["--car", str(car)]
        if asset_dir:
            cmd += ["--asset-dir", asset_dir]
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0 or not os.path.exists(out):
            sys.stderr.write(f"race {race} car {car} seed {seed}: {' '.join(cmd)} failed: "
                             f"{done.stderr.strip()}\n")
            return None
        with open(out) as f:
            return json.load(f)


def player_cars(asset_dir):
    path = os.path.join(asset_dir or os.path.join(ROOT, "assets"), "data", "PlayableVehicles.json")
    try:
        with open(path) as f:
            return list(range(len(json.load(f)["vehicles"])))
    except (OSError, ValueError, KeyError, TypeError) as e:
        sys.exit(f"race_table: cannot read the player cars from {path}: {e}")


def numbers(text, what):
    try:
        return [int(x) for x in text.split(",")]
    except ValueError:
        sys.exit(f"race_table: --{what} wants whole numbers separated by commas, got '{text}'")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("racer")
    p.add_argument("--races", default="0,1,2,3")
    p.add_argument("--seeds", default="1")
    p.add_argument("--racers", type=int, default=12)
    p.add_argument("--laps", type=int, default=3)
    p.add_argument("--cars", default="", help='player cars, e.g. "0,2", or "all"')
    p.add_argument("--asset-dir", default="")
    p.add_argument("--jobs", type=int, default=1)
    a = p.parse_args()
    if a.cars == "all":
        cars = player_cars(a.asset_dir)
    elif a.cars:
        cars = numbers(a.cars, "cars")
    else:
        cars = [None]
    runs = [(race, car, seed) for race in numbers(a.races, "races") for car in cars
            for seed in numbers(a.seeds, "seeds")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(
            lambda r: run(a.racer, r[0], r[2], r[1], a.racers, a.laps, a.asset_dir), runs))

    status = 0
    kept = 0
    most_putbacks = 0
    lowest_of_all = None
    print(f"{'race':<18}{'car':<14}{'seed':>4}{'finished':>10}{'fastest':>9}{'slowest':>9}"
          f"{'spread':>8}{'player':>9}{'in range':>9}{'put-backs':>10}{'lowest':>9}{'speed-up':>9}")
    for (race, car, seed), result in zip(runs, results):
        if result is None:
            status = 2
            continue
        racers = result["racers"]
        player = next(r for r in racers if r["player"])
        others = [r for r in racers if r is not player]
        laps = [r["best_lap"] for r in others if r["best_lap"]]
        fastest, slowest = (min(laps), max(laps)) if laps else (0.0, 0.0)
        spread = 100.0 * (slowest - fastest) / fastest if fastest else 0.0
        finished = sum(1 for r in racers if r["finished"])
        putbacks = max(r["putbacks"] for r in racers)
        heights = [r["lowest_height"] for r in racers if r.get("lowest_height") is not None]
        lowest = min(heights) if heights else None
        best = player["best_lap"] or 0.0
        inside = bool(laps) and fastest <= best <= slowest
        ok = (finished == len(racers) and spread <= MAX_SPREAD and putbacks <= MAX_PUTBACKS
              and (lowest is None or lowest >= LOWEST_HEIGHT) and (inside or car not in (None, 0)))
        kept += ok
        if not ok and status == 0:
            status = 1
        most_putbacks = max(most_putbacks, putbacks)
        if lowest is not None:
            lowest_of_all = lowest if lowest_of_all is None else min(lowest_of_all, lowest)
        name = result.get("race", str(race))
        low = f"{lowest:>9.2f}" if lowest is not None else f"{'-':>9}"
        print(f"{name:<18}{player['car']:<14}{seed:>4}{finished:>5}/{len(racers):<4}{fastest:>9.2f}"
              f"{slowest:>9.2f}{spread:>7.1f}%{best:>9.2f}{'yes' if inside else 'NO':>9}"
              f"{putbacks:>10}{low}{result['speedup']:>8.0f}x")
    print(f"{kept} of {len(runs)} races kept the rules")
    low = f"{lowest_of_all:.2f} m" if lowest_of_all is not None else "not measured"
    print(f"most put-backs of one car in one race: {most_putbacks}; lowest height above the road: {low}")
    return status


if __name__ == "__main__":
    sys.exit(main())
