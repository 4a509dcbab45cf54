#!/usr/bin/env python3
"""Adds the engine sound and the tyre and body effects to car templates.

    tools/car_effects/add_car_effects.py [--engine sports|v8|four] "assets/templates/Player Car.json" ...

Per car template it ensures:
  root      CarAudio (four-channel, engine_<style>_{low,high}_{on,off}), CarSelfRighting
  children  "Tyre Smoke" (the car's one smoke emitter: grey, rising, on demand only; the
            first child, as the wheels take the car's first particle system)
            "Gear Shift Sound" (AudioSource gear_shift; CarAudio.shiftSource points at it;
            it is a child because CarAudio removes every sound source on the root when the
            camera goes out of range)
  wheels    every child with a WheelCollider gets WheelEffects (SkidTrailPrefab "Skid Trail")
            and a looping tyre_screech AudioSource
Running it again updates these parts in place and leaves everything else untouched. The
engine style defaults to sports for player cars and v8 for the others.
"""
import argparse
import json
import sys
import os

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402  writes the files, or checks them (--check)

EFFECT_TYPES = ("CarAudio", "CarSelfRighting")


def max_id(obj):
    best = obj.get("id", 0)
    for child in obj.get("children", []):
        best = max(best, max_id(child))
    return best


def component(obj, type_name):
    for c in obj.get("components", []):
        if c.get("type") == type_name:
            return c
    return None


def put_component(obj, comp):
    """Replaces the component of the same type (keeping its place) or appends it."""
    comps = obj.setdefault("components", [])
    for i, c in enumerate(comps):
        if c.get("type") == comp["type"]:
            merged = dict(c)
            merged.update(comp)
            comps[i] = merged
            return
    comps.append(comp)


def child_named(obj, name, next_id, first=False):
    children = obj.setdefault("children", [])
    for i, child in enumerate(children):
        if child.get("name") == name:
            if first and i != 0:
                children.insert(0, children.pop(i))
            return child, next_id
    child = {"id": next_id, "name": name}
    children.insert(0, child) if first else children.append(child)
    return child, next_id + 1


def wheels(obj):
    for child in obj.get("children", []):
        if component(child, "WheelCollider") is not None:
            yield child
        yield from wheels(child)


def add_effects(doc, style):
    root = doc["object"]
    next_id = max_id(root) + 1

    # First child: the wheels use the first particle system of the car (not, say, an underglow).
    smoke, next_id = child_named(root, "Tyre Smoke", next_id, first=True)
    smoke["rotation"] = [-90, 0, 0]  # particles leave along +Z: straight up
    put_component(smoke, {
        "type": "ParticleSystem",
        "startColor": [0.78, 0.78, 0.76, 0.5],
        "startSize": 0.9,
        "startLifetime": 1.6,
        "startSpeed": 0.7,
        "emissionRate": 0,
        "playOnAwake": False,
        "maxParticles": 240,
    })

    shift, next_id = child_named(root, "Gear Shift Sound", next_id)
    put_component(shift, {
        "type": "AudioSource",
        "clip": "gear_shift",
        "volume": 0.7,
        "loop": False,
        "playOnAwake": False,
        "minDistance": 5,
        "maxDistance": 500,
    })

    clip = "engine_%s_%%s" % style
    put_component(root, {
        "type": "CarAudio",
        "engineSoundStyle": "FourChannel",
        "shiftSource": {"ref": shift["id"]},
        "lowAccelClip": clip % "low_on",
        "lowDecelClip": clip % "low_off",
        "highAccelClip": clip % "high_on",
        "highDecelClip": clip % "high_off",
        "pitchMultiplier": 1.0,
        "lowPitchMin": 1.0,
        "lowPitchMax": 6.0,
        "highPitchMultiplier": 0.25,
        "maxRolloffDistance": 500.0,
        "dopplerLevel": 1.0,
        "useDoppler": True,
    })
    put_component(root, {"type": "CarSelfRighting", "m_WaitTime": 3.0, "m_VelocityThreshold": 1.0})

    for wheel in wheels(root):
        put_component(wheel, {"type": "WheelEffects", "SkidTrailPrefab": "Skid Trail"})
        put_component(wheel, {
            "type": "AudioSource",
            "clip": "tyre_screech",
            "volume": 0.6,
            "loop": True,
            "playOnAwake": False,
            "minDistance": 5,
            "maxDistance": 300,
        })
    return doc


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--engine", choices=["sports", "v8", "four"])
    parser.add_argument("templates", nargs="+")
    args = parser.parse_args()
    for path in args.templates:
        with open(path) as f:
            text = f.read()
        doc = json.loads(text)
        lines = text.splitlines()
        indent = len(lines[1]) - len(lines[1].lstrip(" ")) if len(lines) > 1 else 2
        root = doc.get("object", {})
        if component(root, "CarController") is None:
            print("%s: no CarController on the root; skipped" % path, file=sys.stderr)
            continue
        style = args.engine or ("sports" if root.get("tag") == "Player" else "v8")
        add_effects(doc, style)
        generated.write(path, json.dumps(doc, indent=indent or 2) + "\n")
        if not generated.CHECK:
            print("%s: effects added (engine %s)" % (path, style))
    generated.finish("python3 tools/car_effects/add_car_effects.py " +
                     " ".join('"%s"' % path for path in args.templates))


if __name__ == "__main__":
    main()
