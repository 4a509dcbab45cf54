#!/usr/bin/env python3
"""Writes the parts fitted to the cars and adds them to the car templates:

  assets/meshes/Driver *.json, Cockpit *.json, Nitro Flame.json, Suspension *.json, Mudguard.json
  assets/materials/Driver Suit|Driver Visor|Cockpit Trim|Dash Display|Nitro Flame|Suspension Parts.json
  assets/animations/Driver Idle.json, Nitro Flicker.json

Per car template (assets/templates/Player Car 0..4, Opponent Car 1..11) it ensures:
  player cars  an open cabin (CarBody shape "openCabin": a floor and inner walls under the
               glasshouse), front arches that run on ahead of the tyres ("frontArchOpening":
               the front coil-overs stand in that opening), "Driver Seat" with the jointed driver ("Driver": Animator, ClipPlayer with the
               idle sway, DriverIk and the controls link) and its gaze target; "Steering
               Column" with the turning "Steering Wheel", its eight grips and the hand goals;
               "Cockpit" (tagged Interior: the race camera shows it in the helmet view only)
               with the seat, dashboard, gauges (speed, unit), the gear pod, gear lever and the pedal
               box with its points and the foot goals; "Exhaust Mount" with "Nitro FX"
               (CarController.nitroFX), two flames that flicker, glow and leave a short trail.
  opponents    "Driver Seat" with a one-piece seated figure (no IK).
  every car    "Suspension FL".."RR" (arm, hub, spring and damper following the wheel) and
               "Mudguard FL", "Mudguard FR" (following the wheel and turning with the steering).
Parts are placed on the body's anchors ("Seat Anchor", "Steering Wheel Anchor", "Dashboard
Anchor", "Exhaust Anchor 1|2") by AnchorMount when the car is created, so they fit any body;
the poses written here are offsets from those anchors. Running it again replaces these parts
and leaves everything else untouched. make_car_roster.py calls add_parts() on every car.

Run from the repository root: python3 tools/car_parts/add_car_parts.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402  writes the files, or checks them (--check)
from mesh_builder import (MeshBuilder, add, basis_for, cross, mul, rotate_x, rotate_y, rotate_z, sub,
                          unit, write_mesh)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOL = "Made by tools/car_parts/add_car_parts.py."

# ---- Colours (vertex colours; the materials are white unless said) -----------------------------
SUIT = (0.13, 0.2, 0.5)
SUIT_STRIPE = (0.9, 0.9, 0.92)
GLOVE = (0.08, 0.08, 0.09)
SHOE = (0.1, 0.1, 0.11)
BALACLAVA = (0.16, 0.16, 0.17)
VISOR = (0.04, 0.05, 0.07)
TRIM = (0.11, 0.11, 0.12)
TRIM_LIGHT = (0.22, 0.22, 0.24)
SEAT = (0.15, 0.15, 0.16)
SEAT_INSERT = (0.55, 0.08, 0.08)
METAL = (0.6, 0.6, 0.63)
SPRING = (0.95, 0.8, 0.1)
ARM = (0.55, 0.56, 0.6)
MUDGUARD = (0.3, 0.31, 0.33)

# ---- The driver's proportions (m). Bones sit on their joints; see the rig below. -------------
HIP_WIDTH = 0.1         # hip joint's distance from the middle
SPINE_AT = (0, 0.12, -0.02)
SPINE_LEAN = -8.0       # the back leans back into the seat (degrees of pitch)
CHEST_AT = (0, 0.22, 0)
NECK_AT = (0, 0.27, 0.01)
HEAD_AT = (0, 0.11, 0.01)
SHOULDER = (0.2, 0.19, 0.0)
UPPER_ARM = 0.3
FOREARM = 0.27
THIGH = 0.42
SHIN = 0.4

# ---- The cockpit, as offsets from the anchors --------------------------------------------------
RIM_RADIUS = 0.18
WHEEL_PULL = 0.03                 # the wheel sits this much nearer the driver than its anchor
GAUGES_AT = (0.0, 0.085, 0.17)    # from the steering wheel's centre, in the car's axes
GAUGES_TILT = 18.0                # the gauges' face turned up towards the driver's eyes
# The gear read-out has a pod of its own on the dashboard right of the wheel, clear of the rim,
# the spokes and the hands at every steering angle (inside the rim a spoke or a glove hid it).
GEAR_POD_AT = (0.36, 0.1, 0.17)   # from the steering wheel's centre, in the car's axes
LEVER_AT = (0.31, 0.0, 0.5)       # the sequential lever's foot on the console, from the seat anchor
LEVER_TOP = (-0.05, 0.42, -0.12)  # its knob, from the foot: up beside the wheel, leaning back
PEDALS = {  # from the seat anchor: where the ankle goes, and the foot's pitch
    "Clutch Point": ((-0.13, 0.02, 0.7), 28),
    "Brake Point": ((0.01, 0.02, 0.72), 28),
    "Gas Point": ((0.14, 0.0, 0.74), 32),
    "Left Foot Rest": ((-0.25, -0.04, 0.6), 8),
    "Right Foot Rest": ((0.2, -0.04, 0.6), 8),
}
LOOK_AT = (0.0, 0.72, 4.0)        # the gaze target straight ahead, from the seat anchor
STEERING_LOCK = 150.0             # wheel angle at full steering (degrees)
SPRING_INBOARD = 0.24             # the coil-over's axis inboard of the wheel centre (m)
# Player cars' front arches run on ahead of the tyre (CarBodyShape frontArchOpening), and their
# front coil-overs stand in that opening on a leading arm, leaning back into the arch's roof,
# clear of the tyre and the mudguard at full lock.
FRONT_ARCH_OPENING = 0.16         # (m)
FRONT_SPRING_FOOT = (0.44, -0.08)  # the front coil-over's foot: ahead of, above the wheel centre (m)
FRONT_SPRING_LEAN = -15.0         # its lean: the top back towards the wheel (degrees of pitch)
FRONT_SPRING_LENGTH = 0.36        # its spring, foot to top seat (m)

WHEEL_NAMES = ["FL", "FR", "RL", "RR"]


# ---- Meshes ------------------------------------------------------------------------------------

def limb(builder, length_along, r0, r1, color, axis=(0, -1, 0), cuff=None, segments=8):
    end = mul(axis, length_along)
    if cuff:
        split = mul(axis, length_along - cuff[0])
        builder.cylinder((0, 0, 0), split, r0, r0 + (r1 - r0) * (1 - cuff[0] / length_along), color, segments)
        builder.cylinder(split, end, r1 * 1.12, r1 * 1.12, cuff[1], segments)
    else:
        builder.cylinder((0, 0, 0), end, r0, r1, color, segments)


def glove(builder, side):
    """A gloved hand hanging from the wrist: the fingers along -Y, the palm facing the body."""
    builder.rounded_block((0, -0.05, 0.005), (0.045, 0.1, 0.085), 0.015, GLOVE)
    # Thumb on the front, leaning in.
    builder.cylinder((-side * 0.005, -0.02, 0.04), (-side * 0.02, -0.075, 0.05), 0.014, 0.012, GLOVE, 6)


def helmet(builder, shell_part=0, visor_part=1, centre=(0, 0.02, 0)):
    """The helmet shell (painted) with the visor across its front."""
    radii = (0.135, 0.145, 0.15)

    def in_visor(p):
        d = sub(p, centre)
        return d[2] > 0.06 and -0.035 < d[1] < 0.055 and abs(d[0]) < 0.11
    builder.ellipsoid(centre, radii, (1, 1, 1), 12, 8, shell_part, keep=lambda p: not in_visor(p))
    builder.ellipsoid(centre, (radii[0] * 1.01, radii[1] * 1.01, radii[2] * 1.02), VISOR, 12, 8, visor_part,
                      keep=in_visor)


def torso(builder):
    """From the spine joint up to the shoulders, with the collar and a stripe down each side."""
    rings = []
    for y, w, d in ((-0.24, 0.3, 0.2), (-0.05, 0.33, 0.22), (0.14, 0.4, 0.23), (0.24, 0.36, 0.2)):
        rings.append([(-w / 2, y, -d / 2), (w / 2, y, -d / 2), (w / 2, y, d / 2), (-w / 2, y, d / 2)])
    builder.loft(rings, SUIT, (0, 0, 0))
    builder.cylinder((0, 0.22, 0.01), (0, 0.3, 0.01), 0.06, 0.055, BALACLAVA, 8)
    for side in (-1, 1):
        builder.box((side * 0.2 - 0.012, -0.2, -0.06), (side * 0.2 + 0.012, 0.12, 0.06), SUIT_STRIPE)


def figure_meshes():
    """The jointed driver's parts, each in its bone's axes as it hangs in the rest pose."""
    out = {}
    b = MeshBuilder()
    b.rounded_block((0, 0.03, -0.02), (0.34, 0.18, 0.26), 0.06, SUIT)
    out["Driver Pelvis"] = b
    b = MeshBuilder()
    torso(b)
    out["Driver Torso"] = b
    b = MeshBuilder(2)
    helmet(b)
    out["Driver Helmet"] = b
    b = MeshBuilder()
    b.ellipsoid((0, -0.01, 0), (0.06, 0.06, 0.06), SUIT, 8, 4)
    limb(b, UPPER_ARM, 0.055, 0.046, SUIT)
    out["Driver Upper Arm"] = b
    b = MeshBuilder()
    limb(b, FOREARM, 0.046, 0.037, SUIT, cuff=(0.06, GLOVE))
    out["Driver Forearm"] = b
    for side, name in ((-1, "Driver Glove Left"), (1, "Driver Glove Right")):
        b = MeshBuilder()
        glove(b, side)
        out[name] = b
    b = MeshBuilder()
    limb(b, THIGH, 0.078, 0.06, SUIT, axis=(0, 0, 1))
    out["Driver Thigh"] = b
    b = MeshBuilder()
    b.ellipsoid((0, 0, 0), (0.06, 0.06, 0.06), SUIT, 8, 4)
    limb(b, SHIN, 0.056, 0.045, SUIT)
    out["Driver Shin"] = b
    b = MeshBuilder()
    b.rounded_block((0, -0.025, 0.07), (0.095, 0.08, 0.27), 0.03, SHOE)
    out["Driver Shoe"] = b
    return out


def seated_figure():
    """The computer drivers: one piece, sitting upright with the hands on a wheel ahead.
    Sub-meshes: suit (with visor, gloves and collar), helmet shell (painted)."""
    b = MeshBuilder(2)
    b.rounded_block((0, 0.03, -0.02), (0.34, 0.18, 0.26), 0.06, SUIT)

    def chest_frame(p):
        return add(rotate_x(add(p, CHEST_AT), SPINE_LEAN), SPINE_AT)
    b.transform = chest_frame
    torso(b)
    head_at = add(NECK_AT, HEAD_AT)
    b.transform = lambda p: chest_frame(add(p, head_at))
    helmet(b, shell_part=1, visor_part=0)
    for side in (-1, 1):
        shoulder = chest_frame((side * SHOULDER[0], SHOULDER[1], SHOULDER[2]))
        hands = (side * 0.2, 0.43, 0.45)
        reach = sub(hands, shoulder)
        d = unit(reach)
        b.transform = None
        elbow = add(shoulder, add(mul(d, UPPER_ARM * 0.95), (side * 0.05, -0.06, 0)))
        b.cylinder(shoulder, elbow, 0.055, 0.046, SUIT, 6)
        b.cylinder(elbow, hands, 0.046, 0.04, SUIT, 6)
        b.ellipsoid(hands, (0.04, 0.045, 0.05), GLOVE, 6, 4)
    return b


def steering_wheel():
    b = MeshBuilder()
    b.torus((0, 0, 0), RIM_RADIUS, 0.016, TRIM, 20, 6)
    b.cylinder((0, 0, 0.0), (0, 0, 0.05), 0.045, 0.035, TRIM_LIGHT, 8)
    for a in (90, 270, 180):
        r = math.radians(a)
        tip = (math.sin(r) * (RIM_RADIUS - 0.01), math.cos(r) * (RIM_RADIUS - 0.01), 0.01)
        b.cylinder((0, 0, 0.01), tip, 0.012, 0.01, TRIM, 5)
    # A marker at the top of the rim, so the turn reads at a glance.
    b.box((-0.012, RIM_RADIUS - 0.02, -0.02), (0.012, RIM_RADIUS + 0.02, 0.02), SEAT_INSERT)
    return b


def gauges():
    """The binnacle behind the wheel, its open face towards the driver (-Z)."""
    b = MeshBuilder()
    b.box((-0.17, -0.07, 0.0), (0.17, -0.055, 0.12), TRIM)        # floor
    b.box((-0.17, 0.055, -0.03), (0.17, 0.07, 0.12), TRIM)        # hood
    b.box((-0.17, -0.07, 0.1), (0.17, 0.07, 0.12), (0.03, 0.03, 0.035))  # dark face
    for side in (-1, 1):
        b.box((side * 0.17 - 0.008, -0.07, 0.0), (side * 0.17 + 0.008, 0.07, 0.12), TRIM)
    return b


def gear_pod():
    """A small hooded box for the gear digit, its open face towards the driver (-Z)."""
    b = MeshBuilder()
    b.box((-0.055, -0.06, 0.0), (0.055, -0.048, 0.1), TRIM)      # floor
    b.box((-0.055, 0.048, -0.025), (0.055, 0.06, 0.1), TRIM)     # hood
    b.box((-0.055, -0.06, 0.08), (0.055, 0.06, 0.1), (0.03, 0.03, 0.035))  # dark face
    for side in (-1, 1):
        b.box((side * 0.055 - 0.006, -0.06, 0.0), (side * 0.055 + 0.006, 0.06, 0.1), TRIM)
    return b


def dashboard():
    """A slab across the car under the windscreen, with a lip towards the driver."""
    b = MeshBuilder()
    b.box((-0.66, -0.05, -0.25), (0.66, 0.0, 0.12), TRIM_LIGHT)
    b.box((-0.66, -0.2, -0.27), (0.66, -0.05, -0.2), TRIM)
    b.box((-0.3, -0.2, -0.3), (0.3, -0.02, -0.24), TRIM)  # centre console top
    return b


def seat():
    b = MeshBuilder()
    b.rounded_block((0, -0.05, 0.0), (0.5, 0.1, 0.5), 0.08, SEAT)
    b.rounded_block((0, -0.0, 0.0), (0.3, 0.02, 0.44), 0.05, SEAT_INSERT)
    b.transform = lambda p: add(rotate_x(p, -14), (0, -0.02, -0.25))
    b.rounded_block((0, 0.32, 0), (0.5, 0.66, 0.1), 0.08, SEAT)
    b.rounded_block((0, 0.32, 0.05), (0.28, 0.5, 0.02), 0.05, SEAT_INSERT)
    b.rounded_block((0, 0.73, 0), (0.26, 0.16, 0.09), 0.05, SEAT)
    return b


def gear_lever():
    b = MeshBuilder()
    b.tapered_box(-0.05, 0.06, 0.14, 0.08, 0.2, 0.1, TRIM)
    b.tapered_box(0.06, 0.1, 0.07, 0.05, 0.09, 0.07, TRIM_LIGHT)  # the boot
    b.cylinder((0, 0.08, 0), LEVER_TOP, 0.012, 0.009, METAL, 6)
    b.ellipsoid(add(LEVER_TOP, (0, 0.015, 0)), (0.026, 0.034, 0.026), SEAT_INSERT, 8, 5)
    return b


def pedals():
    b = MeshBuilder()
    for name in ("Clutch Point", "Brake Point", "Gas Point"):
        (x, y, z), _ = PEDALS[name]
        w = 0.05 if name == "Gas Point" else 0.07
        pad_c = (x, y - 0.04, z + 0.13)
        b.transform = lambda p, c=pad_c: add(rotate_x(p, -55), c)
        b.box((-w / 2, -0.006, -0.05), (w / 2, 0.006, 0.05), METAL)
        b.transform = None
        b.cylinder((x, y - 0.04, z + 0.13), (x, y + 0.18, z + 0.2), 0.008, 0.008, TRIM_LIGHT, 5)
    b.box((-0.32, -0.19, 0.5), (0.3, -0.17, 0.95), TRIM)  # the floor mat
    return b


def nitro_flame():
    """A cone along +Z (out of the pipe): white-blue at the pipe, orange and clear at the tip."""
    b = MeshBuilder()
    rings = []
    colours = []
    for z, r, c in ((0.0, 0.07, (0.75, 0.9, 1.0, 1.0)), (0.18, 0.11, (0.25, 0.5, 1.0, 0.9)),
                    (0.55, 0.09, (0.45, 0.3, 1.0, 0.7)), (0.95, 0.05, (1.0, 0.45, 0.1, 0.45)),
                    (1.3, 0.0, (1.0, 0.35, 0.05, 0.0))):
        rings.append([(math.cos(2 * math.pi * i / 8) * r, math.sin(2 * math.pi * i / 8) * r, z) for i in range(8)])
        colours.append(c)
    # A point at the tip: the last ring collapses, so its bands are triangles (skipped when flat).
    b.loft(rings, colours[0], (0, 0, 0.4), caps=False, colors=colours[:-1])
    return b


def suspension(side):
    """One corner's moving parts about the wheel centre: the hub carrier behind the disc, the
    lower wishbone out to the chassis (below the floor, where it shows under the sill), and the
    coil-over standing on it in the wheel well, between the tyre and the well's inner wall
    (CarBodyShape wellDepth)."""
    b = MeshBuilder()
    inward = -side
    hub_x = inward * 0.15
    b.box((min(hub_x, hub_x + inward * 0.05), -0.12, -0.05), (max(hub_x, hub_x + inward * 0.05), 0.1, 0.05), METAL)
    arm_in = inward * 0.55
    for z_in in (0.18, -0.18):
        b.cylinder((hub_x, -0.11, 0.0), (arm_in, -0.09, z_in), 0.018, 0.018, ARM, 6)
    b.box((min(arm_in, arm_in - inward * 0.04), -0.12, -0.2), (max(arm_in, arm_in - inward * 0.04), -0.06, 0.2), ARM)
    spring_x = inward * SPRING_INBOARD
    coil_over(b, spring_x)
    return b


def coil_over(b, x, length=0.32, rod=0.08):
    """A damper and its spring standing on (x, -0.1, 0) along +Y (under b.transform), the
    damper's rod `rod` beyond the top seat, into the body."""
    b.cylinder((x, -0.1, 0.0), (x, length + rod, 0.0), 0.016, 0.016, METAL, 6)
    b.cylinder((x, -0.1, 0.0), (x, 0.02, 0.0), 0.03, 0.03, ARM, 6)
    b.cylinder((x, -0.02, 0.0), (x, 0.0, 0.0), 0.058, 0.058, ARM, 8)  # lower seat
    b.cylinder((x, length, 0.0), (x, length + 0.02, 0.0), 0.058, 0.058, ARM, 8)  # top seat
    b.helix((x, 0.0, 0.0), length, 0.05, 0.008, 5, SPRING, steps_per_turn=8, sides=4)


def front_suspension(side):
    """A player car's front corner: the hub carrier and the lower wishbone as at every corner,
    and a leading arm from the carrier forward to a pivot on the body, with the coil-over
    standing on it in the opening ahead of the tyre."""
    b = MeshBuilder()
    inward = -side
    hub_x = inward * 0.15
    b.box((min(hub_x, hub_x + inward * 0.05), -0.12, -0.05), (max(hub_x, hub_x + inward * 0.05), 0.1, 0.05), METAL)
    arm_in = inward * 0.55
    for z_in in (0.18, -0.18):
        b.cylinder((hub_x, -0.11, 0.0), (arm_in, -0.09, z_in), 0.018, 0.018, ARM, 6)
    b.box((min(arm_in, arm_in - inward * 0.04), -0.12, -0.2), (max(arm_in, arm_in - inward * 0.04), -0.06, 0.2), ARM)
    x = inward * SPRING_INBOARD
    foot_z, foot_y = FRONT_SPRING_FOOT
    b.cylinder((inward * 0.2, -0.11, 0.0), (x, -0.11, foot_z), 0.022, 0.022, ARM, 6)  # leading arm
    # On to its pivot, inside the opening (under the bumper it would hang out below the body).
    b.cylinder((x, -0.11, foot_z), (x, -0.11, foot_z + 0.07), 0.022, 0.022, ARM, 6)
    b.box((x - 0.03, -0.13, foot_z + 0.06), (x + 0.03, -0.07, foot_z + 0.1), METAL)
    b.transform = lambda p: add(rotate_x(sub(p, (0, -0.1, 0)), FRONT_SPRING_LEAN), (0, foot_y, foot_z))
    coil_over(b, x, FRONT_SPRING_LENGTH, rod=0.06)
    b.transform = None
    return b


def mudguard():
    """An arc over a unit wheel (radius 1, width 1) from behind the top to the front, short of
    the front coil-over at full lock; the objects are scaled to each car's tyre. Both faces, so
    it shows from above and below."""
    b = MeshBuilder()
    steps = 9
    for k in range(steps):
        a0 = math.radians(-35 + 85 * k / steps)
        a1 = math.radians(-35 + 85 * (k + 1) / steps)
        outer = [(-0.5, math.cos(a0), math.sin(a0)), (0.5, math.cos(a0), math.sin(a0)),
                 (0.5, math.cos(a1), math.sin(a1)), (-0.5, math.cos(a1), math.sin(a1))]
        mid = ((math.cos((a0 + a1) / 2)), math.sin((a0 + a1) / 2))
        out_dir = (0, mid[0], mid[1])
        b.poly(outer, MUDGUARD, out_dir)
        inner = [(x, y * 0.96, z * 0.96) for x, y, z in outer]
        b.poly(inner, MUDGUARD, mul(out_dir, -1))
        for x in (-0.5, 0.5):
            b.poly([(x, math.cos(a0), math.sin(a0)), (x, math.cos(a1), math.sin(a1)),
                    (x, math.cos(a1) * 0.96, math.sin(a1) * 0.96), (x, math.cos(a0) * 0.96, math.sin(a0) * 0.96)],
                   MUDGUARD, (x, 0, 0))
    return b


def write_meshes():
    folder = os.path.join(ROOT, "assets", "meshes")
    os.makedirs(folder, exist_ok=True)
    meshes = figure_meshes()
    meshes.update({
        "Driver Seated": seated_figure(),
        "Cockpit Steering Wheel": steering_wheel(),
        "Cockpit Gauges": gauges(),
        "Cockpit Dashboard": dashboard(),
        "Cockpit Gear Pod": gear_pod(),
        "Cockpit Seat": seat(),
        "Cockpit Gear Lever": gear_lever(),
        "Cockpit Pedals": pedals(),
        "Nitro Flame": nitro_flame(),
        "Suspension Left": suspension(-1),
        "Suspension Right": suspension(1),
        "Suspension Front Left": front_suspension(-1),
        "Suspension Front Right": front_suspension(1),
        "Mudguard": mudguard(),
    })
    for name, builder in meshes.items():
        write_mesh(os.path.join(folder, name + ".json"), builder)
    return sorted(meshes)


# ---- Materials and clips -----------------------------------------------------------------------

def material(color, shader="standard", metallic=0.0, smoothness=0.3, emission=(0, 0, 0)):
    return {"comment": TOOL, "shader": shader, "color": list(color), "texture": None,
            "emission": list(emission), "metallic": metallic, "smoothness": smoothness}


MATERIALS = {
    "Driver Suit": material([1, 1, 1, 1], smoothness=0.35),
    "Driver Visor": material([0.35, 0.4, 0.5, 0.82], "glass", 0.2, 0.95),
    "Cockpit Trim": material([1, 1, 1, 1], smoothness=0.25),
    "Dash Display": material([0.35, 0.95, 1.0, 1], "unlit"),
    "Nitro Flame": material([1, 1, 1, 1], "unlit transparent"),
    "Suspension Parts": material([1, 1, 1, 1], metallic=0.5, smoothness=0.55),
}


def write_materials():
    folder = os.path.join(ROOT, "assets", "materials")
    for name, m in MATERIALS.items():
        generated.write(os.path.join(folder, name + ".json"), json.dumps(m, indent=1) + "\n")


def euler_key(time, value, interpolation="smooth"):
    return {"time": time, "value": [round(v, 3) for v in value], "interpolation": interpolation}


def write_clips():
    folder = os.path.join(ROOT, "assets", "animations")
    os.makedirs(folder, exist_ok=True)
    idle = {
        "comment": TOOL + " The seated driver breathes and sways a little; the hands, feet and "
                   "head are the IK's.",
        "length": 4.0, "wrap": "loop",
        "curves": [
            {"path": "Hips/Spine", "property": "rotation", "interpolation": "smooth",
             "keys": [euler_key(0, (SPINE_LEAN, 0, 0)), euler_key(1, (SPINE_LEAN + 1.2, 0, 0.8)),
                      euler_key(2, (SPINE_LEAN, 0, 0)), euler_key(3, (SPINE_LEAN + 1.2, 0, -0.8)),
                      euler_key(4, (SPINE_LEAN, 0, 0))]},
            {"path": "Hips/Spine/Chest", "property": "position", "interpolation": "smooth",
             "keys": [euler_key(0, CHEST_AT), euler_key(2, add(CHEST_AT, (0, 0.006, 0))),
                      euler_key(4, CHEST_AT)]},
        ],
    }
    flicker = {
        "comment": TOOL + " The nitro flame's flicker.",
        "length": 0.18, "wrap": "loop",
        "curves": [{"path": "", "property": "scale", "interpolation": "linear",
                    "keys": [euler_key(0, (1, 1, 1), "linear"), euler_key(0.05, (1.15, 1.1, 0.8), "linear"),
                             euler_key(0.11, (0.9, 0.95, 1.25), "linear"), euler_key(0.18, (1, 1, 1), "linear")]}],
    }
    for name, clip in (("Driver Idle", idle), ("Nitro Flicker", flicker)):
        generated.write(os.path.join(folder, name + ".json"), json.dumps(clip, indent=1) + "\n")


# ---- Templates ---------------------------------------------------------------------------------

PART_NAMES = ["Driver Seat", "Steering Column", "Cockpit", "Exhaust Mount"] + \
    ["Suspension " + w for w in WHEEL_NAMES] + ["Mudguard FL", "Mudguard FR"]


class Ids:
    def __init__(self, root):
        self.next = max_id(root) + 1

    def take(self):
        n = self.next
        self.next += 1
        return n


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


def child(obj, name):
    for c in obj.get("children", []):
        if c.get("name") == name:
            return c
    return None


def ref(obj):
    return {"ref": obj["id"]}


def r3(v):
    return [round(x, 4) for x in v]


def node(ids, name, position=(0, 0, 0), rotation=None, components=(), children=(), **extra):
    n = {"id": ids.take(), "name": name}
    if any(position):
        n["position"] = r3(position)
    if rotation and any(rotation):
        n["rotation"] = r3(rotation)
    n.update(extra)
    if components:
        n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n


def shape_of(mesh, *materials, shadows=False):
    """A mesh and its renderer. The parts cast no shadows of their own: they sit inside the
    body or under it, whose shadow already falls on them (and each would cost a draw)."""
    parts = [{"type": "MeshFilter", "mesh": mesh},
             {"type": "MeshRenderer", "materials": list(materials)}]
    if not shadows:
        parts[1]["castShadows"] = False
    return parts


def mount(anchor, hide=False, car_axes=False):
    m = {"type": "AnchorMount", "anchor": anchor}
    if hide:
        m["hideWithoutAnchor"] = True
    if car_axes:
        m["alignWithCar"] = True
    return m


def look_rotation(forward, up):
    """Euler angles [pitch, yaw, roll] (degrees) of the rotation whose +Z is `forward` and +Y
    lies towards `up` (the game's Euler order: roll, then pitch, then yaw)."""
    f = unit(forward)
    r = unit(cross(up, f))
    u = cross(f, r)
    # R = Ry(yaw) Rx(pitch) Rz(roll); columns r, u, f.
    pitch = math.degrees(math.asin(max(-1.0, min(1.0, -f[1]))))
    yaw = math.degrees(math.atan2(f[0], f[2]))
    roll = math.degrees(math.atan2(r[1], u[1]))
    return (pitch, yaw, roll)


def grip_rotation(degrees):
    """The hand's rotation on the rim at `degrees` (N = 0, clockwise towards E), in the wheel's
    axes (rim in XY, +Z down the column): the fingers wrap over the rim away from the driver,
    the knuckles run along the rim."""
    a = math.radians(degrees)
    radial = (math.sin(a), math.cos(a), 0.0)
    along = (math.cos(a), -math.sin(a), 0.0)
    fingers = unit(add(mul((0, 0, 1), 0.75), mul(radial, 0.66)))
    # The hand's -Y runs along the fingers, its +Z along the rim.
    return look_rotation(along, mul(fingers, -1))


def driver_figure(ids, paint):
    """The jointed driver and its rig; returns (figure node, bones by role)."""
    bones = {}

    def bone(role, name, position, mesh=None, materials=(), rotation=None, children=(), tag=None):
        extra = {"tag": tag} if tag else {}
        n = node(ids, name, position, rotation, shape_of(mesh, *materials) if mesh else (), children, **extra)
        bones[role] = n
        return n

    suit = "Driver Suit"
    hands = {}
    arms = []
    for side, word in ((-1, "Left"), (1, "Right")):
        hand = bone(word.lower() + "Hand", word + " Hand", (0, -FOREARM, 0), "Driver Glove " + word, [suit])
        lower = bone(word.lower() + "LowerArm", word + " Lower Arm", (0, -UPPER_ARM, 0), "Driver Forearm", [suit],
                     children=[hand])
        arms.append(bone(word.lower() + "UpperArm", word + " Upper Arm",
                         (side * SHOULDER[0], SHOULDER[1], SHOULDER[2]), "Driver Upper Arm", [suit],
                         children=[lower]))
        hands[word] = hand
    head = bone("head", "Head", HEAD_AT, "Driver Helmet", [paint, "Driver Visor"])
    neck = bone("neck", "Neck", NECK_AT, rotation=(-SPINE_LEAN, 0, 0), children=[head])
    chest = bone("chest", "Chest", CHEST_AT, "Driver Torso", [suit], children=[neck] + arms)
    spine = bone("spine", "Spine", SPINE_AT, rotation=(SPINE_LEAN, 0, 0), children=[chest])
    legs = []
    for side, word in ((-1, "Left"), (1, "Right")):
        foot = bone(word.lower() + "Foot", word + " Foot", (0, -SHIN, 0), "Driver Shoe", [suit])
        shin = bone(word.lower() + "LowerLeg", word + " Lower Leg", (0, 0, THIGH), "Driver Shin", [suit],
                    children=[foot])
        # The legs are inside the body: drawn in the helmet view only.
        legs.append(bone(word.lower() + "UpperLeg", word + " Upper Leg", (side * HIP_WIDTH, 0, 0.02),
                         "Driver Thigh", [suit], children=[shin], tag="Interior"))
    hips = bone("hips", "Hips", (0, 0, 0), "Driver Pelvis", [suit], children=[spine] + legs)
    return hips, bones


def player_parts(root, ids, paint):
    controller = component(root, "CarController")
    # ---- The steering wheel, its grips and the hand goals (they share the wheel's axes).
    grips = {}
    compass = [("N", 0), ("NE", 45), ("E", 90), ("SE", 135), ("S", 180), ("SW", 225), ("W", 270), ("NW", 315)]
    for name, degrees in compass:
        a = math.radians(degrees)
        # The wrist sits a little inside the rim, towards the driver.
        at = (math.sin(a) * (RIM_RADIUS - 0.03), math.cos(a) * (RIM_RADIUS - 0.03), -0.05)
        grips[name] = node(ids, "Grip " + name, at, grip_rotation(degrees))
    left_goal = node(ids, "Left Hand Goal", grips["W"]["position"], grips["W"].get("rotation"))
    right_goal = node(ids, "Right Hand Goal", grips["E"]["position"], grips["E"].get("rotation"))
    wheel = node(ids, "Steering Wheel", components=shape_of("Cockpit Steering Wheel", "Cockpit Trim"),
                 children=[grips[n] for n, _ in compass] + [left_goal, right_goal])
    column = node(ids, "Steering Column", (0, 0, -WHEEL_PULL), components=[mount("Steering Wheel Anchor")],
                  children=[wheel])

    # ---- The cockpit: seen in the helmet view only.
    def display(name, label, chars, dot, at):
        return node(ids, name, at, components=[
            {"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["Dash Display"], "castShadows": False},
            {"type": "DashDisplay", "label": label, "characters": chars, "dotSize": dot}])
    gauges = node(ids, "Gauges", GAUGES_AT, (GAUGES_TILT, 0, 0),
                  components=[mount("Steering Wheel Anchor", car_axes=True)] +
                  shape_of("Cockpit Gauges", "Cockpit Trim"),
                  children=[display("Speed Display", "Speed Text", 3, 0.0065, (0.0, 0.008, 0.095)),
                            display("Unit Display", "MPH Text", 3, 0.0028, (0.0, -0.04, 0.095))])
    gear_pod = node(ids, "Gear Pod", GEAR_POD_AT, (GAUGES_TILT, 0, 0),
                    components=[mount("Steering Wheel Anchor", car_axes=True)] +
                    shape_of("Cockpit Gear Pod", "Cockpit Trim"),
                    children=[display("Gear Display", "Gear Text", 1, 0.011, (0.0, 0.0, 0.075))])
    # Palm down on the knob, the fingers forward and down over it, the knuckles across.
    knob_grip = node(ids, "Gear Knob Grip", add(LEVER_TOP, (0.0, 0.055, -0.02)),
                     look_rotation((1, 0, 0), (0, 0.5, -0.87)))
    lever = node(ids, "Gear Lever", LEVER_AT, components=[mount("Seat Anchor")] +
                 shape_of("Cockpit Gear Lever", "Cockpit Trim"), children=[knob_grip])
    points = {name: node(ids, name, at, (pitch, 0, 0)) for name, (at, pitch) in PEDALS.items()}
    left_foot_goal = node(ids, "Left Foot Goal", PEDALS["Left Foot Rest"][0], (PEDALS["Left Foot Rest"][1], 0, 0))
    right_foot_goal = node(ids, "Right Foot Goal", PEDALS["Right Foot Rest"][0], (PEDALS["Right Foot Rest"][1], 0, 0))
    pedal_box = node(ids, "Pedal Box", components=[mount("Seat Anchor")] + shape_of("Cockpit Pedals", "Cockpit Trim"),
                     children=list(points.values()) + [left_foot_goal, right_foot_goal])
    cockpit = node(ids, "Cockpit", tag="Interior", children=[
        node(ids, "Seat", components=[mount("Seat Anchor")] + shape_of("Cockpit Seat", "Cockpit Trim")),
        node(ids, "Dashboard", components=[mount("Dashboard Anchor")] + shape_of("Cockpit Dashboard", "Cockpit Trim")),
        gauges, gear_pod, lever, pedal_box])

    # ---- The driver.
    hips, bones = driver_figure(ids, paint)
    look = node(ids, "Look Target", LOOK_AT)
    rig = {role: ref(n) for role, n in bones.items()}
    driver_ik = {
        "type": "Vek_IKDriver", "ikActive": True,
        "targetLeftHandIK": ref(left_goal), "targetRightHandIK": ref(right_goal),
        "rightHandTarget": ref(right_goal), "targetLeftFootIK": ref(left_foot_goal),
        "targetRightFootIK": ref(right_foot_goal), "lookObj": ref(look),
        "rightHandObj": ref(grips["E"]), "leftHandObj": ref(grips["W"]),
        "rightFootObj": ref(points["Right Foot Rest"]), "leftFootObj": ref(points["Left Foot Rest"]),
        "shiftObj": ref(knob_grip), "leftFootIdle": ref(points["Left Foot Rest"]),
        "leftFootClutch": ref(points["Clutch Point"]), "rightFootBrake": ref(points["Brake Point"]),
        "rightFootIdle": ref(points["Right Foot Rest"]), "rightFootGas": ref(points["Gas Point"]),
        "steeringWheel": ref(wheel), "steeringWheelRotation": STEERING_LOCK,
        "defaultSteering": [0, 0, 0], "avatarPosition": [0, 0, 0],
        "defaultLookXPos": 0.0, "maxLookRight": 1.4, "maxLookLeft": -1.4,
        "minLookSpeed": 1.5, "maxLookSpeed": 5.0,
    }
    for name, _ in compass:
        driver_ik["steering" + name] = ref(grips[name])
    driver = node(ids, "Driver", components=[
        {"type": "Animator", "rig": rig},
        {"type": "ClipPlayer", "clip": "Driver Idle"},
        {"type": "DriverControlsLink"},
        driver_ik], children=[hips])
    seat = node(ids, "Driver Seat", components=[mount("Seat Anchor")], children=[driver, look])

    # ---- Nitro: flames from the exhausts, shown by the car while nitro runs.
    def flame(name, anchor, hide):
        return node(ids, name, components=([mount(anchor, hide)] if anchor else []) + shape_of("Nitro Flame", "Nitro Flame", shadows=False) + [
            {"type": "ClipPlayer", "clip": "Nitro Flicker"},
            {"type": "ParticleSystem", "startColor": [0.3, 0.5, 1.0, 0.75], "startSize": 0.6,
             "startLifetime": 0.22, "startSpeed": 8.0, "emissionRate": 80, "playOnAwake": True,
             "maxParticles": 30, "additive": True},
            {"type": "TrailRenderer", "time": 0.35, "width": 0.32, "startColor": [0.4, 0.6, 1.0, 0.6],
             "endColor": [0.6, 0.3, 1.0, 0.0], "minVertexDistance": 0.25, "alignment": "View"}])
    # The mount is always on, so the first flame is in place before nitro first shows it.
    nitro = node(ids, "Nitro FX", active=False,
                 children=[flame("Nitro Flame 1", None, False),
                           flame("Nitro Flame 2", "Exhaust Anchor 2", True)])
    exhaust = node(ids, "Exhaust Mount", components=[mount("Exhaust Anchor 1")], children=[nitro])
    controller["nitroFX"] = ref(nitro)
    return [seat, column, cockpit, exhaust]


def opponent_parts(ids, paint):
    figure = node(ids, "Driver", components=shape_of("Driver Seated", "Driver Suit", paint))
    return [node(ids, "Driver Seat", components=[mount("Seat Anchor")], children=[figure])]


def chassis_parts(root, ids):
    """Suspension on every wheel and mudguards on the front ones, at the wheels' places."""
    body = component(root, "CarBody") or {}
    shape = body.get("shape", {})
    radius = shape.get("wheelRadius", 0.35)
    width = shape.get("wheelWidth", 0.26)
    controller = ref(root)
    controller["type"] = "CarController"
    out = []
    for w in WHEEL_NAMES:
        wheel = child(root, "Wheel Mesh " + w)
        if wheel is None:
            continue
        at = wheel.get("position", [0, 0, 0])
        side = 1 if at[0] > 0 else -1
        kind = "Suspension Front " if w in ("FL", "FR") and shape.get("frontArchOpening", 0) > 0 else "Suspension "
        out.append(node(ids, "Suspension " + w, at, components=[
            {"type": "Suspension", "wheel": ref(wheel)}] +
            shape_of(kind + ("Right" if side > 0 else "Left"), "Suspension Parts", shadows=False)))
        if w in ("FL", "FR"):
            out.append(node(ids, "Mudguard " + w, at, scale=r3((width + 0.05, radius + 0.04, radius + 0.04)),
                            components=[{"type": "Suspension", "wheel": ref(wheel)},
                                        {"type": "Mudguard", "carController": dict(controller)}] +
                            shape_of("Mudguard", "Cockpit Trim", shadows=False)))
    return out


def add_parts(doc):
    """Adds (or replaces) the fitted parts on one car template document; returns it."""
    root = doc["object"]
    controller = component(root, "CarController")
    body = component(root, "CarBody")
    if controller is None or body is None:
        return doc
    root["children"] = [c for c in root.get("children", []) if c.get("name") not in PART_NAMES]
    ids = Ids(root)
    paint = body.get("paint") or "Car 0 Paint"
    if controller.get("playerCar"):
        body.setdefault("shape", {})["openCabin"] = 1  # hollow inside: the cockpit is seen
        body["shape"]["frontArchOpening"] = FRONT_ARCH_OPENING  # the front suspension is seen
        root["children"] += player_parts(root, ids, paint)
    else:
        body.get("shape", {}).pop("openCabin", None)
        body.get("shape", {}).pop("frontArchOpening", None)
        controller["nitroFX"] = None
        root["children"] += opponent_parts(ids, paint)
    root["children"] += chassis_parts(root, ids)
    return doc


def car_templates():
    folder = os.path.join(ROOT, "assets", "templates")
    for name in sorted(os.listdir(folder)):
        stem = name[:-5]
        if stem.startswith("Player Car ") or stem.startswith("Opponent Car "):
            yield os.path.join(folder, name)


def main():
    meshes = write_meshes()
    write_materials()
    write_clips()
    for path in car_templates():
        with open(path) as f:
            doc = json.load(f)
        add_parts(doc)
        generated.write(path, json.dumps(doc, indent=1) + "\n")
        if not generated.CHECK:
            print("%s: parts fitted" % os.path.relpath(path, ROOT))
    generated.finish("python3 tools/car_parts/add_car_parts.py")
    if not generated.CHECK:
        print("%d meshes, %d materials, 2 clips" % (len(meshes), len(MATERIALS)))


if __name__ == "__main__":
    main()
