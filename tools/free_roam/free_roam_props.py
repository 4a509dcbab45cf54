"""The free-roam park's props: a barn over the road whose doors open as the player comes up,
crates, cones and barrels that break and scatter, a pond and signs with scrolling textures and
a blimp drifting over the park. Also writes the props' templates, materials, textures and the
door's opening clip (make_free_roam_scene.py calls write_assets and objects).
"""
import json
import math
import pathlib
import struct
import sys
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generated  # noqa: E402  writes the files, or checks them (--check)

# Where things stand along the start straight: metres from the start line.
CRATE_AT = 18.0
CONES_AT = 25.0
BARRELS_AT = 31.0
BARN_AT = 56.0          # middle of the barn
BARN_LENGTH = 14.0
BARN_WIDTH = 28.0       # wall to wall, across the road and its barriers
BARN_HEIGHT = 7.0
DOOR_WIDTH = 16.0       # both leaves together
DOOR_HEIGHT = 5.0


# ---- the road's centreline (as src/track/track_geometry.cpp: centripetal Catmull-Rom) ----------

def _lerp(a, b, t0, t1, u):
    return [a[i] * ((t1 - u) / (t1 - t0)) + b[i] * ((u - t0) / (t1 - t0)) for i in range(2)]


def _catmull_rom(p0, p1, p2, p3, t):
    def knot(a, b):
        return max(1e-3, math.sqrt(math.dist(a, b)))
    t0 = 0.0
    t1 = t0 + knot(p0, p1)
    t2 = t1 + knot(p1, p2)
    t3 = t2 + knot(p2, p3)
    u = t1 + (t2 - t1) * t
    a1 = _lerp(p0, p1, t0, t1, u)
    a2 = _lerp(p1, p2, t1, t2, u)
    a3 = _lerp(p2, p3, t2, t3, u)
    b1 = _lerp(a1, a2, t0, t2, u)
    b2 = _lerp(a2, a3, t1, t3, u)
    return _lerp(b1, b2, t1, t2, u)


class Road:
    """The first stretch of the track, sampled finely: place(s, l) is the point s metres along
    the road from its first point and l metres to the right of the centre."""

    def __init__(self, track):
        pts = [(p["x"], p["z"]) for p in track["points"]]
        n = len(pts)
        self.samples = []
        for seg in range(2):
            p0, p1, p2, p3 = (pts[(seg + k - 1) % n] for k in range(4))
            for i in range(200):
                self.samples.append(_catmull_rom(p0, p1, p2, p3, i / 200.0))
        self.dist = [0.0]
        for a, b in zip(self.samples, self.samples[1:]):
            self.dist.append(self.dist[-1] + math.dist(a, b))

    def frame(self, s):
        i = next(k for k, d in enumerate(self.dist) if d >= s)
        i = max(1, i)
        a, b = self.samples[i - 1], self.samples[i]
        f = (s - self.dist[i - 1]) / max(1e-6, self.dist[i] - self.dist[i - 1])
        c = [a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f]
        d = [b[0] - a[0], b[1] - a[1]]
        ln = math.hypot(*d)
        fwd = (d[0] / ln, d[1] / ln)
        right = (fwd[1], -fwd[0])  # +Z forward, +X right: right of (x, z) is (z, -x)
        return c, fwd, right

    def place(self, s, l, y=0.0):
        c, _, right = self.frame(s)
        return [round(c[0] + right[0] * l, 3), round(y, 3), round(c[1] + right[1] * l, 3)]

    def yaw(self, s, turn=0.0):
        _, fwd, _ = self.frame(s)
        return round(math.degrees(math.atan2(fwd[0], fwd[1])) + turn, 2)


# ---- small builders ----------------------------------------------------------------------------

def box(name, position, size, material, rotation=None, collide=True, shadows=True, extra=None):
    comps = [{"type": "MeshFilter", "mesh": "cube"},
             {"type": "MeshRenderer", "materials": [material], "castShadows": shadows}]
    if collide:
        comps.append({"type": "BoxCollider"})
    o = {"name": name, "position": position, "scale": size, "components": comps + (extra or [])}
    if rotation is not None:
        o["rotation"] = rotation
    return o


def mesh(name, kind, position, scale, material, rotation=None, extra=None, shadows=True):
    o = {"name": name, "position": position, "scale": scale,
         "components": [{"type": "MeshFilter", "mesh": kind},
                        {"type": "MeshRenderer", "materials": [material], "castShadows": shadows}]
         + (extra or [])}
    if rotation is not None:
        o["rotation"] = rotation
    return o


def piece(name, position, size, material, mass, kind="cube", rotation=None):
    """One loose piece of a broken prop: its own body, so the explosion push moves it."""
    o = {"name": name, "position": position, "scale": size,
         "components": [{"type": "MeshFilter", "mesh": kind},
                        {"type": "MeshRenderer", "materials": [material]},
                        {"type": "BoxCollider"},
                        {"type": "Rigidbody", "mass": mass, "drag": 0.1, "angularDrag": 0.2,
                         "continuousCollision": True}]}
    if rotation is not None:
        o["rotation"] = rotation
    return o


# ---- templates -----------------------------------------------------------------------------

def crate_templates():
    whole = {"comment": "A wooden crate that breaks when hit harder than 3 m/s (Break).",
             "object": {"name": "Crate", "components": [
                 {"type": "MeshFilter", "mesh": "cube"},
                 {"type": "MeshRenderer", "materials": ["Crate Wood"]},
                 {"type": "BoxCollider"},
                 {"type": "Rigidbody", "mass": 25, "angularDrag": 0.2},
                 {"type": "Break", "brokenObject": "Crate Broken", "magnitudeCol": 3, "radius": 2.5,
                  "power": 120, "upwards": 0.6}],
                 "children": [box("Crate Band", [0, 0, 0], [1.02, 0.16, 1.02], "Crate Band", collide=False)]}}
    pieces = []
    # Four side planks, a lid and a bottom, and two corner posts: a crate's worth of wood.
    for i, (x, z, sx, sz) in enumerate([(0.45, 0, 0.1, 0.95), (-0.45, 0, 0.1, 0.95),
                                        (0, 0.45, 0.95, 0.1), (0, -0.45, 0.95, 0.1)]):
        pieces.append(piece(f"Plank {i + 1}", [x, 0, z], [sx, 0.9, sz], "Crate Wood", 3))
    pieces.append(piece("Lid", [0, 0.45, 0], [0.95, 0.1, 0.95], "Crate Wood", 3))
    pieces.append(piece("Bottom", [0, -0.45, 0], [0.95, 0.1, 0.95], "Crate Wood", 3))
    pieces.append(piece("Post 1", [0.42, 0, 0.42], [0.14, 0.9, 0.14], "Crate Band", 1))
    pieces.append(piece("Post 2", [-0.42, 0, -0.42], [0.14, 0.9, 0.14], "Crate Band", 1))
    broken = {"comment": "The crate in pieces: planks, lid, bottom and posts, each a body of its own.",
              "object": {"name": "Crate Pieces", "children": pieces}}
    return whole, broken


def cone_templates():
    whole = {"comment": "A traffic cone that breaks when hit harder than 2 m/s (Break).",
             "object": {"name": "Traffic Cone", "components": [
                 {"type": "BoxCollider", "center": [0, 0.35, 0], "size": [0.42, 0.7, 0.42]},
                 {"type": "Rigidbody", "mass": 3},
                 {"type": "Break", "brokenObject": "Traffic Cone Broken", "magnitudeCol": 2,
                  "radius": 1.8, "power": 40, "upwards": 0.4}],
                 "children": [
                     mesh("Cone Base", "cube", [0, 0.03, 0], [0.5, 0.06, 0.5], "Cone Black"),
                     mesh("Cone Body", "cylinder", [0, 0.36, 0], [0.26, 0.3, 0.26], "Cone Orange"),
                     mesh("Cone Stripe", "cylinder", [0, 0.42, 0], [0.24, 0.05, 0.24], "Cone White"),
                     mesh("Cone Tip", "cylinder", [0, 0.68, 0], [0.1, 0.03, 0.1], "Cone Orange")]}}
    broken = {"comment": "The cone knocked apart: base, body and tip fly off on their own.",
              "object": {"name": "Traffic Cone Pieces", "children": [
                  piece("Cone Base", [0, 0.03, 0], [0.5, 0.06, 0.5], "Cone Black", 1),
                  piece("Cone Body", [0, 0.36, 0], [0.26, 0.55, 0.26], "Cone Orange", 1.5),
                  piece("Cone Tip", [0, 0.7, 0], [0.12, 0.1, 0.12], "Cone White", 0.3)]}}
    return whole, broken


def barrel_templates():
    whole = {"comment": "An oil barrel that bursts when hit harder than 4 m/s (Break).",
             "object": {"name": "Barrel", "components": [
                 {"type": "BoxCollider", "center": [0, 0.45, 0], "size": [0.6, 0.9, 0.6]},
                 {"type": "Rigidbody", "mass": 40},
                 {"type": "Break", "brokenObject": "Barrel Broken", "magnitudeCol": 4, "radius": 2.5,
                  "power": 150, "upwards": 0.5}],
                 "children": [
                     mesh("Barrel Body", "cylinder", [0, 0.45, 0], [0.6, 0.45, 0.6], "Barrel Red"),
                     mesh("Barrel Ring", "cylinder", [0, 0.3, 0], [0.62, 0.02, 0.62], "Barrel Ring"),
                     mesh("Barrel Ring 2", "cylinder", [0, 0.62, 0], [0.62, 0.02, 0.62], "Barrel Ring")]}}
    staves = []
    for i in range(6):
        a = math.radians(i * 60)
        staves.append(piece(f"Stave {i + 1}", [round(0.26 * math.sin(a), 3), 0.45, round(0.26 * math.cos(a), 3)],
                            [0.3, 0.85, 0.06], "Barrel Red", 4, rotation=[0, i * 60, 0]))
    staves.append(piece("Lid", [0, 0.9, 0], [0.55, 0.05, 0.55], "Barrel Ring", 2))
    broken = {"comment": "The barrel burst into staves and its lid.",
              "object": {"name": "Barrel Pieces", "children": staves}}
    return whole, broken


# ---- materials, textures, the door clip --------------------------------------------------------

MATERIALS = {
    "Crate Wood": {"color": [0.62, 0.43, 0.22, 1], "smoothness": 0.2},
    "Crate Band": {"color": [0.28, 0.2, 0.12, 1], "smoothness": 0.2},
    "Cone Orange": {"color": [1.0, 0.36, 0.05, 1], "smoothness": 0.45},
    "Cone White": {"color": [0.95, 0.95, 0.95, 1], "smoothness": 0.5},
    "Cone Black": {"color": [0.06, 0.06, 0.06, 1], "smoothness": 0.3},
    "Barrel Red": {"color": [0.7, 0.08, 0.06, 1], "metallic": 0.4, "smoothness": 0.5},
    "Barrel Ring": {"color": [0.25, 0.25, 0.27, 1], "metallic": 0.7, "smoothness": 0.5},
    "Barn Wall": {"color": [0.55, 0.12, 0.09, 1], "smoothness": 0.15},
    "Barn Trim": {"color": [0.93, 0.9, 0.84, 1], "smoothness": 0.25},
    "Barn Roof": {"color": [0.22, 0.23, 0.26, 1], "metallic": 0.5, "smoothness": 0.35},
    "Barn Door": {"color": [0.74, 0.52, 0.3, 1], "smoothness": 0.2},
    "Pond Water": {"color": [0.45, 0.7, 0.85, 1], "texture": "Water Ripples", "smoothness": 0.9},
    "Pond Edge": {"color": [0.5, 0.48, 0.44, 1], "smoothness": 0.1},
    "Sponsor Board": {"color": [1, 1, 1, 1], "texture": "Sponsor Stripes", "emission": [0.15, 0.15, 0.15],
                      "smoothness": 0.3},
    "Blimp Skin": {"color": [0.86, 0.87, 0.9, 1], "metallic": 0.2, "smoothness": 0.6},
}


def png(width, height, pixel):
    """A small RGB PNG from pixel(x, y) -> (r, g, b)."""
    rows = b"".join(b"\x00" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def water_pixel(x, y):
    # Ripples that tile: whole periods of sines across the 64 px.
    k = 2 * math.pi / 64
    v = (math.sin(k * (2 * x + y)) + math.sin(k * (3 * y - x)) * 0.6 + math.sin(k * 5 * x) * 0.3)
    f = 0.5 + v / 3.8
    return (int(40 + 60 * f), int(110 + 70 * f), int(150 + 80 * f))


def sponsor_pixel(x, y):
    # Bold diagonal bands in the park's colours, tiling across 128 x 32 px.
    band = ((x + y) // 16) % 4
    colours = [(230, 60, 30), (250, 250, 245), (30, 90, 200), (250, 200, 30)]
    if 12 <= y < 20 and (x // 4) % 2 == 0:
        return (20, 20, 25)
    return colours[band]


DOOR_CLIP = {
    "comment": "The barn's doors swing open outwards, the left leaf on its left hinge, the right on its right.",
    "length": 1.2,
    "wrap": "once",
    "curves": [
        {"path": "Left Hinge", "property": "rotation", "interpolation": "smooth",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 105, 0]}]},
        {"path": "Right Hinge", "property": "rotation", "interpolation": "smooth",
         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, -105, 0]}]},
    ],
}


def write_assets(assets):
    def put(path, data):
        if not generated.CHECK:
            path.parent.mkdir(parents=True, exist_ok=True)
        generated.write(path, data if isinstance(data, bytes) else json.dumps(data, indent=1) + "\n")
    for name, (whole, broken) in {"Crate": crate_templates(), "Traffic Cone": cone_templates(),
                                  "Barrel": barrel_templates()}.items():
        put(assets / "templates" / f"{name}.json", whole)
        put(assets / "templates" / f"{name} Broken.json", broken)
    for name, m in MATERIALS.items():
        put(assets / "materials" / f"{name}.json", {"shader": "standard", "metallic": 0, **m})
    put(assets / "textures" / "Water Ripples.png", png(64, 64, water_pixel))
    put(assets / "textures" / "Sponsor Stripes.png", png(128, 32, sponsor_pixel))
    put(assets / "animations" / "Door Open.json", DOOR_CLIP)


# ---- the scene's objects -----------------------------------------------------------------------

def barn(road):
    """A barn astride the road: walls beyond the barriers, a roof, an open back, and two door
    leaves on hinges in the front wall. The trigger zone reaches out over the road in front so
    the doors are open by the time a car gets there."""
    half_w, half_l = BARN_WIDTH / 2, BARN_LENGTH / 2
    door_half = DOOR_WIDTH / 2
    side = half_w - door_half
    parts = [
        box("Left Wall", [-half_w, BARN_HEIGHT / 2, 0], [0.4, BARN_HEIGHT, BARN_LENGTH], "Barn Wall"),
        box("Right Wall", [half_w, BARN_HEIGHT / 2, 0], [0.4, BARN_HEIGHT, BARN_LENGTH], "Barn Wall"),
        box("Front Left", [-(door_half + side / 2), BARN_HEIGHT / 2, -half_l], [side, BARN_HEIGHT, 0.4], "Barn Wall"),
        box("Front Right", [door_half + side / 2, BARN_HEIGHT / 2, -half_l], [side, BARN_HEIGHT, 0.4], "Barn Wall"),
        box("Lintel", [0, (BARN_HEIGHT + DOOR_HEIGHT) / 2, -half_l],
            [DOOR_WIDTH, BARN_HEIGHT - DOOR_HEIGHT, 0.4], "Barn Wall"),
        box("Back Lintel", [0, (BARN_HEIGHT + DOOR_HEIGHT) / 2, half_l],
            [DOOR_WIDTH, BARN_HEIGHT - DOOR_HEIGHT, 0.4], "Barn Wall"),
        box("Back Left", [-(door_half + side / 2), BARN_HEIGHT / 2, half_l], [side, BARN_HEIGHT, 0.4], "Barn Wall"),
        box("Back Right", [door_half + side / 2, BARN_HEIGHT / 2, half_l], [side, BARN_HEIGHT, 0.4], "Barn Wall"),
        box("Roof Left", [-half_w / 2, BARN_HEIGHT + 1.3, 0], [half_w + 1.2, 0.25, BARN_LENGTH + 1.0], "Barn Roof",
            rotation=[0, 0, 12], collide=False),
        box("Roof Right", [half_w / 2, BARN_HEIGHT + 1.3, 0], [half_w + 1.2, 0.25, BARN_LENGTH + 1.0], "Barn Roof",
            rotation=[0, 0, -12], collide=False),
        box("Gable", [0, BARN_HEIGHT + 0.9, -half_l], [BARN_WIDTH, 1.8, 0.3], "Barn Wall", collide=False),
        box("Door Frame", [0, DOOR_HEIGHT + 0.1, -half_l - 0.25], [DOOR_WIDTH + 0.4, 0.2, 0.15], "Barn Trim",
            collide=False),
        # The sign over the doors scrolls its stripes (ScrollUV on a copy of its material).
        box("Barn Sign", [0, DOOR_HEIGHT + 1.0, -half_l - 0.3], [8.0, 1.1, 0.1], "Sponsor Board", collide=False,
            shadows=False, extra=[{"type": "ScrollUV", "uvAnimationRate": [0.25, 0]}]),
    ]
    leaf_w = door_half
    for label, x, sign in (("Left", -door_half, 1), ("Right", door_half, -1)):
        parts.append({"name": f"{label} Hinge", "position": [x, 0, -half_l - 0.3], "children": [
            box(f"{label} Leaf", [sign * leaf_w / 2, DOOR_HEIGHT / 2, 0], [leaf_w - 0.05, DOOR_HEIGHT, 0.15],
                "Barn Door", collide=False),
            box(f"{label} Brace", [sign * leaf_w / 2, DOOR_HEIGHT / 2, -0.1], [leaf_w - 0.4, 0.25, 0.05],
                "Barn Trim", rotation=[0, 0, sign * 38], collide=False),
        ]})
    reach = 24.0  # the trigger zone: from 24 m before the doors to the middle of the barn
    return {
        "name": "Barn", "position": road.place(BARN_AT, 0.0), "rotation": [0, road.yaw(BARN_AT), 0],
        "children": parts + [{
            "name": "Barn Doors", "position": [0, 0, -half_l],
            "components": [
                {"type": "BoxCollider", "isTrigger": True, "center": [0, 2, -reach / 2 + half_l / 2],
                 "size": [DOOR_WIDTH + 2, 4, reach + half_l]},
                {"type": "ClipPlayer", "clip": "Door Open", "playOnStart": False},
                {"type": "Door", "AnimSpeed": 1},
            ],
            # The hinges belong to the door's clip player: move them below it.
        }],
    }


def objects(road):
    """The props, top-level objects of the free-roam scene."""
    out = []
    barn_obj = barn(road)
    doors = barn_obj["children"][-1]
    hinges = [c for c in barn_obj["children"] if c["name"].endswith("Hinge")]
    barn_obj["children"] = [c for c in barn_obj["children"] if not c["name"].endswith("Hinge")]
    for h in hinges:
        h["position"] = [h["position"][0], 0, -0.3]
    doors["children"] = hinges
    out.append(barn_obj)

    # The crate straight ahead of the start (the one to drive into), more at the road's sides.
    crates = [(CRATE_AT, 0.0, 0.5), (CRATE_AT + 1.5, 4.5, 0.5), (CRATE_AT + 1.5, 4.5, 1.5),
              (CRATE_AT + 2.8, 5.2, 0.5), (CRATE_AT - 1.0, -5.0, 0.5)]
    for i, (s, l, y) in enumerate(crates):
        out.append({"template": "Crate", "name": "Crate" if i == 0 else f"Crate {i + 1}",
                    "position": road.place(s, l, y), "rotation": [0, road.yaw(s, 10 * i), 0]})
    for i in range(6):
        l = -6.0 + i * 1.6
        out.append({"template": "Traffic Cone", "name": f"Traffic Cone {i + 1}",
                    "position": road.place(CONES_AT, l), "rotation": [0, road.yaw(CONES_AT), 0]})
    for i, (s, l) in enumerate([(BARRELS_AT, 3.5), (BARRELS_AT + 0.8, 4.3), (BARRELS_AT, 5.1), (BARRELS_AT + 4, -4.0)]):
        out.append({"template": "Barrel", "name": f"Barrel {i + 1}", "position": road.place(s, l),
                    "rotation": [0, road.yaw(s, 25 * i), 0]})

    # A pond in the infield, its water rippling by (ScrollUV).
    pond_at = road.place(14.0, 30.0, 0.04)
    out.append({"name": "Pond", "position": pond_at, "rotation": [0, road.yaw(14.0), 0], "children": [
        mesh("Pond Water", "plane", [0, 0, 0], [2.4, 1, 1.6], "Pond Water", shadows=False,
             extra=[{"type": "ScrollUV", "uvAnimationRate": [0.04, 0.02]}]),
        box("Pond Edge N", [0, 0.05, 8.2], [24.4, 0.25, 0.4], "Pond Edge", collide=False),
        box("Pond Edge S", [0, 0.05, -8.2], [24.4, 0.25, 0.4], "Pond Edge", collide=False),
        box("Pond Edge E", [12.2, 0.05, 0], [0.4, 0.25, 16.8], "Pond Edge", collide=False),
        box("Pond Edge W", [-12.2, 0.05, 0], [0.4, 0.25, 16.8], "Pond Edge", collide=False),
    ]})

    # A sponsor board by the road beyond the barrier, scrolling.
    out.append({"name": "Sponsor Board", "position": road.place(40.0, -11.0), "rotation": [0, road.yaw(40.0, -90), 0],
                "children": [
                    box("Board Post L", [-3.2, 1.0, 0], [0.15, 2.0, 0.15], "Barrel Ring", collide=False),
                    box("Board Post R", [3.2, 1.0, 0], [0.15, 2.0, 0.15], "Barrel Ring", collide=False),
                    box("Board Face", [0, 1.6, 0], [6.6, 1.2, 0.08], "Sponsor Board", collide=False, shadows=False,
                        extra=[{"type": "ScrollUV", "uvAnimationRate": [-0.2, 0]}]),
                ]})

    # A blimp drifting over the park (Movement), its flank banner scrolling.
    out.append({"name": "Blimp", "position": road.place(70.0, 40.0, 38.0), "rotation": [0, road.yaw(70.0, 90), 0],
                "components": [{"type": "Movement", "movementVector": [-1.2, 0, -0.6]}],
                "children": [
                    mesh("Blimp Envelope", "sphere", [0, 0, 0], [7, 7, 22], "Blimp Skin"),
                    box("Blimp Gondola", [0, -3.8, 1], [1.6, 1.0, 4.0], "Barn Roof", collide=False),
                    box("Blimp Fin", [0, 2.6, -9.5], [0.2, 3.0, 3.0], "Barn Wall", collide=False),
                    box("Blimp Fin Side", [0, 0, -9.5], [6.0, 0.2, 3.0], "Barn Wall", collide=False),
                    box("Blimp Banner L", [-3.52, 0, 0], [0.05, 2.0, 10.0], "Sponsor Board", collide=False,
                        shadows=False, extra=[{"type": "ScrollUV", "uvAnimationRate": [0.15, 0]}]),
                    box("Blimp Banner R", [3.52, 0, 0], [0.05, 2.0, 10.0], "Sponsor Board", collide=False,
                        shadows=False, extra=[{"type": "ScrollUV", "uvAnimationRate": [0.15, 0]}]),
                ]})
    return out
