#!/usr/bin/env python3
"""Writes the car roster and the shipped data assets:

  assets/templates/Player Car 0..4.json    the cars the player can buy, cheapest first
  assets/templates/Opponent Car 1..11.json the computer-driven racers' cars
  assets/materials/Car N Paint|Brake|Glass|Rim.json, Opponent N ...  one set per car
  assets/materials/Car Tyre|Headlight|Taillight.json                 shared by all cars
  assets/data/*.json                        RaceData, PlayableVehicles, OpponentVehicles,
                                            PlayerPrefsData, AudioData, InputData

Every car is one table row below: drive, speed unit, top speed, torque, brakes, grip, the
computer driver's caution and the body's shape numbers (built into meshes by CarBody when
the car is created). Player cars gain torque, top speed and grip with their price.

Run from the repository root: python3 tools/race_scene/make_car_roster.py
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "car_parts"))
from add_car_parts import add_parts  # noqa: E402  the driver, cockpit, nitro and chassis parts
import generated  # noqa: E402  writes the files, or checks them (--check)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

# ---- Body styles: the visual shape numbers of each kind of body at a reference length; a car
#      of another length has its lengthwise numbers scaled. Visual only: the collider, mass and
#      wheel places come from the car's length, width and wheel radius alone.
STYLES = {
    "Hatch": dict(ref=4.1, floorHeight=-0.42, deckHeight=0.62, noseLength=0.75, noseDrop=0.2,
                  tailLength=0.12, tailDrop=0.05, cabinLength=3.12, cabinOffset=-0.41,
                  cabinHeight=0.5, windscreenRake=0.72, rearRake=0.5, cabinInset=0.1,
                  roofInset=0.14, bevel=0.08, cornerRadius=0.45, archFlare=0.03, rimSpokes=5),
    "Coupe": dict(ref=4.3, floorHeight=-0.45, deckHeight=0.58, noseLength=1.25, noseDrop=0.24,
                  tailLength=0.55, tailDrop=0.08, cabinLength=2.3, cabinOffset=-0.25,
                  cabinHeight=0.42, windscreenRake=0.75, rearRake=0.9, cabinInset=0.12,
                  roofInset=0.16, bevel=0.07, cornerRadius=0.4, archFlare=0.04, rimSpokes=10),
    "OffRoad": dict(ref=4.4, floorHeight=-0.36, deckHeight=0.62, noseLength=0.7, noseDrop=0.12,
                    tailLength=0.1, tailDrop=0.03, cabinLength=3.53, cabinOffset=-0.315,
                    cabinHeight=0.58, windscreenRake=0.45, rearRake=0.1, cabinInset=0.08,
                    roofInset=0.08, bevel=0.06, cornerRadius=0.3, archFlare=0.08, archGap=0.06,
                    rimSpokes=6, wheelWidth=0.32),
    "Muscle": dict(ref=4.5, floorHeight=-0.45, deckHeight=0.62, noseLength=1.55, noseDrop=0.12,
                   tailLength=0.65, tailDrop=0.06, cabinLength=1.9, cabinOffset=-0.25,
                   cabinHeight=0.42, windscreenRake=0.6, rearRake=0.55, cabinInset=0.15,
                   roofInset=0.15, bevel=0.06, cornerRadius=0.25, archFlare=0.05, rimSpokes=5,
                   wheelWidth=0.3),
    "Supercar": dict(ref=4.6, floorHeight=-0.5, deckHeight=0.46, noseLength=1.35, noseDrop=0.14,
                     noseTaper=0.15, tailLength=0.7, tailDrop=0.05, cabinLength=1.85,
                     cabinOffset=-0.075, cabinHeight=0.4, windscreenRake=0.85, rearRake=0.75,
                     cabinInset=0.2, roofInset=0.22, bevel=0.05, cornerRadius=0.45,
                     archFlare=0.06, spoilerHeight=0.3, rimSpokes=10, wheelWidth=0.32),
}
LENGTHWISE = ("noseLength", "tailLength", "cabinLength", "cabinOffset", "windscreenRake", "rearRake")


def body_shape(style, length, width, wheel_radius=None, **extra):
    """The CarBody shape of a car of this style, length and width (m)."""
    preset = dict(STYLES[style])
    k = length / preset.pop("ref")
    shape = {"style": style, "length": length, "width": width}
    for key, value in preset.items():
        shape[key] = round(value * k, 3) if key in LENGTHWISE else value
    if wheel_radius is not None:
        shape["wheelRadius"] = wheel_radius
    shape.update(extra)
    return shape


# ---- Player cars: name, price, drive, unit, top speed (in unit), torque (N m), brake torque,
#      sideways grip, traction control, steer helper, paint colour (and calliper and rim
#      colours where not the usual red and silver), shape. The body grows with the price: a
#      hatch, a coupe, an off-roader, a muscle car and a supercar.
PLAYER_CARS = [
    dict(name="Sprint GT", price=0, drive="FrontWheelDrive", unit="MPH", top=120, torque=2000,
         brake=800, grip=1.00, traction=0.3, helper=0.05, paint=[0.85, 0.1, 0.1],
         shape=body_shape("Hatch", 4.1, 1.78, number=7)),
    dict(name="Apex R", price=4000, drive="RearWheelDrive", unit="MPH", top=128, torque=2250,
         brake=850, grip=1.03, traction=0.32, helper=0.06, paint=[0.1, 0.35, 0.85],
         shape=body_shape("Coupe", 4.3, 1.82, stripe="Side", number=21)),
    dict(name="Kestrel 220", price=25000, drive="FourWheelDrive", unit="KPH", top=215, torque=2500,
         brake=900, grip=1.06, traction=0.34, helper=0.07, paint=[0.95, 0.7, 0.1],
         rim=[0.15, 0.15, 0.16], calliper=[0.2, 0.2, 0.22],
         shape=body_shape("OffRoad", 4.4, 1.86, number=4)),
    dict(name="Vortex RS", price=45000, drive="RearWheelDrive", unit="MPH", top=142, torque=2800,
         brake=950, grip=1.09, traction=0.36, helper=0.08, paint=[0.15, 0.75, 0.35],
         shape=body_shape("Muscle", 4.5, 1.9, stripe="Centre")),
    dict(name="Zenith X", price=75000, drive="FourWheelDrive", unit="MPH", top=152, torque=3100,
         brake=1000, grip=1.12, traction=0.38, helper=0.09, paint=[0.55, 0.15, 0.75],
         rim=[0.28, 0.28, 0.3], calliper=[0.95, 0.75, 0.1],
         shape=body_shape("Supercar", 4.6, 1.95, 0.36, number=1)),
]

# ---- Opponents: racer name, drive, top speed (MPH), torque, grip, caution angle, paint, shape.
#      They drive the player cars' kinds of body in their own sizes, colours and numbers.
OPPONENTS = [
    ("Marco", "FourWheelDrive", 121, 2050, 1.00, 30, [0.9, 0.45, 0.1], body_shape("Coupe", 4.2, 1.8, number=2)),
    ("Lena", "FourWheelDrive", 123, 2100, 1.01, 30, [0.2, 0.6, 0.9], body_shape("Supercar", 4.3, 1.8, number=3, spoilerHeight=0.2)),
    ("Kenji", "FourWheelDrive", 115, 1900, 0.98, 30, [0.95, 0.95, 0.95], body_shape("Hatch", 4.0, 1.8, number=5, stripe="Centre")),
    ("Sofia", "FourWheelDrive", 122, 2080, 1.00, 30, [0.1, 0.1, 0.12], body_shape("Muscle", 4.4, 1.8, number=6)),
    ("Dmitri", "FourWheelDrive", 120, 2020, 1.00, 30, [0.6, 0.0, 0.05], body_shape("OffRoad", 4.2, 1.9, number=8)),
    ("Aisha", "FourWheelDrive", 113, 1860, 0.98, 30, [0.95, 0.8, 0.2], body_shape("Hatch", 3.95, 1.8, number=9)),
    ("Tomas", "FourWheelDrive", 124, 2150, 1.02, 30, [0.3, 0.3, 0.35], body_shape("Supercar", 4.5, 1.8, number=10)),
    ("Yuki", "FourWheelDrive", 121, 2060, 1.01, 30, [0.9, 0.3, 0.6], body_shape("Coupe", 4.2, 1.84, number=11, stripe="Side")),
    ("Rafael", "FourWheelDrive", 116, 1940, 0.99, 30, [0.15, 0.55, 0.25], body_shape("OffRoad", 4.3, 1.8, number=12)),
    ("Ingrid", "FourWheelDrive", 122, 2040, 1.01, 30, [0.55, 0.75, 0.95], body_shape("Muscle", 4.15, 1.8, number=14, stripe="Centre")),
    ("Omar", "FourWheelDrive", 120, 2030, 1.00, 30, [0.45, 0.25, 0.1], body_shape("Coupe", 4.35, 1.8, number=15)),
]

WHEELS = [("FL", -1, 1), ("FR", 1, 1), ("RL", -1, -1), ("RR", 1, -1)]


def material(color, metallic=0.6, smoothness=0.8, shader="standard", emission=(0, 0, 0)):
    return {"shader": shader, "color": color, "texture": None, "emission": list(emission),
            "metallic": metallic, "smoothness": smoothness}


def write(path, value):
    generated.write(os.path.join(ROOT, path), json.dumps(value, indent=1) + "\n")


# Factory colours of the parts the garage can repaint (paint comes with each car).
BRAKE = [0.8, 0.1, 0.1]
RIM = [0.75, 0.75, 0.78]
GLASS = [0.55, 0.62, 0.68, 0.55]


def car_materials(prefix, paint, brake=BRAKE, rim=RIM, glass=GLASS):
    # Paint: a coloured base under a clear coat (mostly diffuse, glossy).
    write(f"assets/materials/{prefix} Paint.json", material(paint + [1], 0.3, 0.86))
    write(f"assets/materials/{prefix} Brake.json", material(brake + [1], 0.3, 0.5))
    write(f"assets/materials/{prefix} Glass.json", material(glass, 0, 0.95, "glass"))
    write(f"assets/materials/{prefix} Rim.json", material(rim + [1], 1, 0.85))


def wheel_collider(grip, radius):
    return {
        "type": "WheelCollider", "radius": radius, "mass": 20.0, "wheelDampingRate": 0.25,
        "rollingResistance": 0.015, "suspensionDistance": 0.2, "forceAppPointDistance": 0.1,
        "center": [0, 0, 0],
        "suspensionSpring": {"spring": 35000.0, "damper": 4500.0, "targetPosition": 0.5},
        "forwardFriction": {"extremumSlip": 0.4, "extremumValue": 1.0, "asymptoteSlip": 0.8,
                            "asymptoteValue": 0.5, "stiffness": 1.0},
        "sidewaysFriction": {"extremumSlip": 0.2, "extremumValue": 1.0, "asymptoteSlip": 0.5,
                             "asymptoteValue": 0.75, "stiffness": round(0.95 * grip, 3)},
        # No tyre grips a wall: a car on its side slides down a barrier instead of driving up it.
        "maxGroundAngle": 60.0,
    }


ENGINES = ["four", "sports", "v8"]


def car_template(name, *, player, number, prefix, drive, unit, top, torque, brake, grip,
                 traction, helper, caution_angle, shape, engine):
    shape = dict(shape)
    length = shape.get("length", 4.2)
    width = shape.get("width", 1.8)
    radius = shape.get("wheelRadius", 0.35)
    half_base = round(0.31 * length, 3)
    half_track = round(width / 2 - 0.1, 3)
    ids = {"root": 1, "body": 2}
    for k, (w, _, _) in enumerate(WHEELS):
        ids["wheel" + w] = 3 + k
        ids["mesh" + w] = 7 + k
    ids["glow"] = 11
    ids["smoke"] = 12
    ids["shift"] = 13

    def ref(key):
        return {"ref": ids[key]}

    controller = {
        "type": "CarController", "vehicleNumber": number, "playerCar": player,
        "nitroTopSpeed": 20.0, "nitroFullTorque": 600.0, "nitroDuration": 10.0,
        "nitroSpendRate": 1.0, "nitroRefillRate": 0.5, "nitroFX": None,
        "nitroON": {"eventID": "PointerDown", "callback": [
            {"target": {"ref": 1, "type": "CarController"}, "method": "NitroOn"}]},
        "nitroOFF": {"eventID": "PointerUp", "callback": [
            {"target": {"ref": 1, "type": "CarController"}, "method": "NitroOff"}]},
        "autoFindSpeedText": player, "autoFindGearText": player, "autoFindRPMSlider": player,
        "autoFindDistanceMetricText": player,
        "m_CarDriveType": drive, "m_SpeedType": unit, "m_Topspeed": float(top),
        "m_FullTorqueOverAllWheels": float(torque), "m_ReverseTorque": 500.0,
        "m_BrakeTorque": brake, "m_Downforce": 30, "m_RevRangeBoundary": 1.0,
        "m_SlipLimit": 0.3, "m_CentreOfMassOffset": [0, -0.45, 0],
        "m_SteerSensitivity": 0.6, "m_MaximumSteerAngle": 30.0, "m_SteerAngleAtMaxSpeed": 8.0,
        "m_SteerHelper": helper, "m_TractionControl": traction,
        "m_WheelColliders": [ref("wheel" + w) for w, _, _ in WHEELS],
        "m_WheelMeshes": [ref("mesh" + w) for w, _, _ in WHEELS],
        "m_WheelEffects": [ref("wheel" + w) for w, _, _ in WHEELS],
    }
    # The assist sets an opponent's cautious speed factor every frame (0.5 on a clear road), so
    # only the player's autopilot uses the authored one. A target 16 m ahead keeps the
    # steering calm at speed; full caution from 25-30 degrees of bend ahead.
    driver = {"type": "CarAIControl", "enabled": False,
              "m_BrakeCondition": "TargetDirectionDifference",
              "m_CautiousSpeedFactor": 0.55 if player else 0.5,
              "m_CautiousMaxAngle": caution_angle}
    tracker = {"type": "WaypointProgressTracker", "enabled": not player,
               "lookAheadForSpeedFactor": 2.0, "lookAheadForTargetOffset": 16,
               "lookAheadForSpeedOffset": 10}
    # Swept contacts: at racing speed a car moves further in a step than a barrier is thick.
    components = [{"type": "Rigidbody", "mass": 1000.0, "drag": 0.0, "angularDrag": 0.05,
                   "canSleep": False, "centerOfMass": [0, -0.45, 0], "continuousCollision": True},
                  controller]
    if player:
        components.append({"type": "CarUserControl"})
    components += [driver, tracker]
    if not player:
      components.append({"type": "Vek_AIHelper", "forwardHitLength": 12.0, "sideHitLength": 3.0,
                       "leftAngleDegree": -25.0, "rightAngleDegree": 25.0,
                       "avoidTagName": "Car", "rotationSpeed": 4.0, "resetAfter": 30.0,
                       "respawnYOffset": 0.0, "opponentNumber": 0, "stuckReset": 3.0})
    components.append({"type": "CarAudio", "engineSoundStyle": "FourChannel",
                       "shiftSource": ref("shift"),
                       "lowAccelClip": f"engine_{engine}_low_on", "lowDecelClip": f"engine_{engine}_low_off",
                       "highAccelClip": f"engine_{engine}_high_on",
                       "highDecelClip": f"engine_{engine}_high_off", "pitchMultiplier": 1.0,
                       "lowPitchMin": 1.0, "lowPitchMax": 6.0, "highPitchMultiplier": 0.25,
                       "maxRolloffDistance": 500.0, "dopplerLevel": 1.0, "useDoppler": True})
    components.append({"type": "CarSelfRighting", "m_WaitTime": 3.0, "m_VelocityThreshold": 1.0})
    components.append({"type": "CarBody", "shape": shape,
                       "paint": f"{prefix} Paint", "glass": f"{prefix} Glass",
                       "rim": f"{prefix} Rim", "brake": f"{prefix} Brake",
                       "wheelMeshes": [ref("mesh" + w) for w, _, _ in WHEELS],
                       "wheelColliders": [ref("wheel" + w) for w, _, _ in WHEELS]})
    children = [{"id": ids["body"], "name": "Body", "tag": "Car", "components": [
        {"type": "BoxCollider", "size": [round(width, 3), 0.6, round(length, 3)]}]}]
    for w, sx, sz in WHEELS:
        pos = [sx * half_track, -0.35, sz * half_base]
        children.append({"id": ids["wheel" + w], "name": "Wheel " + w, "position": pos,
                         "components": [wheel_collider(grip, radius),
                                        {"type": "WheelEffects", "SkidTrailPrefab": "Skid Trail"},
                                        {"type": "AudioSource", "clip": "tyre_screech", "volume": 0.6,
                                         "loop": True, "playOnAwake": False, "minDistance": 5,
                                         "maxDistance": 300}]})
    for w, sx, sz in WHEELS:
        children.append({"id": ids["mesh" + w], "name": "Wheel Mesh " + w,
                         "position": [sx * half_track, -0.35, sz * half_base]})
    children.append({"id": ids["smoke"], "name": "Tyre Smoke", "rotation": [-90, 0, 0], "components": [
        {"type": "ParticleSystem", "startColor": [0.78, 0.78, 0.76, 0.5], "startSize": 0.9,
         "startLifetime": 1.6, "startSpeed": 0.7, "emissionRate": 0, "playOnAwake": False,
         "maxParticles": 240}]})
    children.append({"id": ids["shift"], "name": "Gear Shift Sound", "components": [
        {"type": "AudioSource", "clip": "gear_shift", "volume": 0.7, "loop": False,
         "playOnAwake": False, "minDistance": 5, "maxDistance": 500}]})
    # After the tyre smoke: the effects find the first particle system below the car.
    children.append({"id": ids["glow"], "name": "Neon Glow", "position": [0, -0.55, 0],
                     "rotation": [90, 0, 0], "components": [
                         {"type": "ParticleSystem", "startColor": [0, 0, 0, 0.6], "startSize": 2.6,
                          "startLifetime": 0.4, "startSpeed": 0.0, "emissionRate": 30,
                          "playOnAwake": True, "maxParticles": 16, "additive": True}]})
    root = {"id": 1, "name": name, "tag": "Player" if player else "Opponent",
            "components": components, "children": children}
    return {"comment": "Made by tools/race_scene/make_car_roster.py; edit the table there.",
            "object": root}


def main():
    write("assets/materials/Car Tyre.json", material([0.08, 0.08, 0.09, 1], 0, 0.2))
    write("assets/materials/Car Headlight.json",
          material([1, 0.97, 0.85, 1], 0, 0.9, emission=(1, 0.95, 0.8)))
    write("assets/materials/Car Taillight.json",
          material([0.8, 0.05, 0.05, 1], 0, 0.9, emission=(0.9, 0.05, 0.05)))
    write("assets/materials/Car Trim.json", material([0.05, 0.05, 0.055, 1], 0, 0.35))
    write("assets/materials/Car Decal.json", material([0.95, 0.95, 0.93, 1], 0, 0.7))

    player_templates = []
    for n, car in enumerate(PLAYER_CARS):
        prefix = f"Car {n}"
        car_materials(prefix, car["paint"], car.get("calliper", BRAKE), car.get("rim", RIM))
        name = f"Player Car {n}"
        write(f"assets/templates/{name}.json", add_parts(car_template(
            name, player=True, number=n, prefix=prefix, drive=car["drive"], unit=car["unit"],
            top=car["top"], torque=car["torque"], brake=car["brake"], grip=car["grip"],
            traction=car["traction"], helper=car["helper"], caution_angle=25, shape=car["shape"],
            engine=ENGINES[n % 3])))
        player_templates.append(name)

    opponent_templates = []
    for k, (racer, drive, top, torque, grip, angle, paint, shape) in enumerate(OPPONENTS, start=1):
        prefix = f"Opponent {k}"
        car_materials(prefix, paint)
        name = f"Opponent Car {k}"
        write(f"assets/templates/{name}.json", add_parts(car_template(
            name, player=False, number=0, prefix=prefix, drive=drive, unit="MPH", top=top,
            torque=torque, brake=820, grip=grip, traction=0.3, helper=0.05, caution_angle=angle,
            shape=shape, engine=ENGINES[k % 3])))
        opponent_templates.append(name)

    cars = len(PLAYER_CARS)
    write("assets/data/PlayableVehicles.json", {
        "type": "PlayableVehicles",
        "comment": "Made by tools/race_scene/make_car_roster.py.",
        "startingCurrency": 5000, "paintPrice": 250, "brakeColorPrice": 150, "rimColorPrice": 200,
        "glassColorPrice": 150, "glowPrice": 300, "upgradeSpeedPrice": 500,
        "upgradeAccelerationPrice": 450, "upgradeBrakesPrice": 400, "upgradeTiresPrice": 400,
        "upgradeSteeringPrice": 350, "currentVehicleNumber": 0, "numberOfCars": cars,
        "playerName": "Player",
        "vehicles": player_templates,
        "vehicleNames": [c["name"] for c in PLAYER_CARS],
        "price": [c["price"] for c in PLAYER_CARS],
        "carMaterial": [f"Car {n} Paint" for n in range(cars)],
        "brakeMaterial": [f"Car {n} Brake" for n in range(cars)],
        "glassMaterial": [f"Car {n} Glass" for n in range(cars)],
        "rimMaterial": [f"Car {n} Rim" for n in range(cars)],
        "carGlowLight": [{"template": t, "path": "Neon Glow"} for t in player_templates],
        "carUnlocked": [n == 0 for n in range(cars)],
        "topSpeedLevel": [0] * cars, "torqueLevel": [0] * cars, "brakeTorqueLevel": [0] * cars,
        "tireTractionLevel": [0] * cars, "steerSensitivityLevel": [0] * cars,
    })
    write("assets/data/OpponentVehicles.json", {
        "type": "OpponentVehicles",
        "comment": "Made by tools/race_scene/make_car_roster.py. Opponent k drives entry k - 1.",
        "opponentNames": [o[0] for o in OPPONENTS],
        "vehicles": opponent_templates,
    })
    prefs = {"type": "PlayerPrefsData",
             "comment": "Each car's factory colours (what a new save shows); the garage "
                        "replaces them from the saved progress. Made by "
                        "tools/race_scene/make_car_roster.py."}
    rgb = lambda c, i: [round(float(v[i]), 3) for v in c]
    paints = [c["paint"] for c in PLAYER_CARS]
    brakes = [c.get("calliper", BRAKE) for c in PLAYER_CARS]
    rims = [c.get("rim", RIM) for c in PLAYER_CARS]
    glass = [GLASS] * cars
    for group, colours in (("", paints), ("Brake", brakes), ("Rim", rims), ("Glass", glass)):
        for name, i in (("red", 0), ("green", 1), ("blue", 2)):
            prefs[f"{name}{group}Values"] = rgb(colours, i)
    prefs["alphaGlassValues"] = [GLASS[3]] * cars
    for name in ("red", "blue", "green"):
        prefs[f"{name}GlowValues"] = [0] * cars
    write("assets/data/PlayerPrefsData.json", prefs)
    races = ["Oval Speedway", "Harbour Circuit", "Hill Loop", "Grand Tour"]
    write("assets/data/RaceData.json", {
        "type": "RaceData",
        "comment": "Made by tools/race_scene/make_car_roster.py. The scene of race i is named i "
                   "followed by its name (racer make-race-scene writes them).",
        "numberOfRaces": len(races), "raceNames": races,
        "raceLocked": [i > 0 for i in range(len(races))],
        "unlockAmount": [0, 1000, 2500, 5000],
        "firstPrize": [100, 150, 200, 250], "secondPrize": [50, 75, 100, 125],
        "thirdPrize": [25, 40, 50, 60],
        "raceNumber": 0, "raceLaps": [3, 3, 3, 2], "lapLimit": [10, 10, 8, 6],
        "raceRewards": [0, 0, 0], "numberOfRacers": [4, 4, 5, 6],
        "racerLimit": [12, 12, 12, 12], "vehicleNumber": 0, "bestTime": 9999.99, "currency": 0,
    })
    sounds = os.path.join(ROOT, "assets", "sounds")
    have = lambda n: any(os.path.exists(os.path.join(sounds, n + ext)) for ext in (".ogg", ".wav"))
    write("assets/data/AudioData.json", {
        "type": "AudioData",
        "musicSelection": "ListOrder",
        "music": [m for m in ("music_drive", "music_rock") if have(m)],
        "menuSelect": "menu_select" if have("menu_select") else "sample_beep",
        "menuBack": "menu_back" if have("menu_back") else "sample_beep",
        "currentAudioTrack": 0,
    })
    write("assets/data/InputData.json", {"type": "InputData", "pauseKey": "Escape"})
    generated.finish("python3 tools/race_scene/make_car_roster.py")
    if not generated.CHECK:
        print(f"{cars} player cars, {len(OPPONENTS)} opponents, {len(races)} races")


if __name__ == "__main__":
    main()
