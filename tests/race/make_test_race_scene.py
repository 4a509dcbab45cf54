#!/usr/bin/env python3
"""Writes assets/scenes/0TestRace.json, the race scene of the race tests and of the headless
autopilot race: a flat stadium oval with barriers (the layout of the drive model's test oval,
with taller barriers so that the opponent assist's feelers see them), eight checkpoints, a
route for the computer drivers, eight grid slots, the race HUD, its windows and the
dashboard objects.

The oval: two 120 m straights along Z at x = -40 and x = +40 joined by half circles of
40 m radius round (0, 0, +-60), 14 m wall to wall, driven clockwise seen from above (up the
x = -40 straight towards +Z). The start/finish line (checkpoint 8) lies at z = 0 on the
x = -40 straight, the grid behind it.

Run from the repository root: python3 tests/race/make_test_race_scene.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import generated  # noqa: E402  writes the files, or checks them (--check)

STRAIGHT = 120.0
RADIUS = 40.0
LANE = 14.0
WALL_HEIGHT = 2.5
WALL_THICKNESS = 0.5
CHECKPOINTS = 8
ROUTE_SPACING = 10.0
GRID_SLOTS = 8
STANDINGS_ROWS = 12

HALF = STRAIGHT / 2
BEND = math.pi * RADIUS
LENGTH = 2 * STRAIGHT + 2 * BEND


def centreline(s):
    """Position (x, z) and unit direction (dx, dz) at distance s from the start line."""
    s %= LENGTH
    if s < HALF:  # first half of the x = -40 straight, towards +Z
        return (-RADIUS, s), (0.0, 1.0)
    s -= HALF
    if s < BEND:  # north bend round (0, +60)
        a = s / RADIUS
        return (-RADIUS * math.cos(a), HALF + RADIUS * math.sin(a)), (math.sin(a), math.cos(a))
    s -= BEND
    if s < STRAIGHT:  # x = +40 straight, towards -Z
        return (RADIUS, HALF - s), (0.0, -1.0)
    s -= STRAIGHT
    if s < BEND:  # south bend round (0, -60)
        a = s / RADIUS
        return (RADIUS * math.cos(a), -HALF - RADIUS * math.sin(a)), (-math.sin(a), -math.cos(a))
    s -= BEND
    return (-RADIUS, -HALF + s), (0.0, 1.0)  # back up to the start line


def yaw_of(d):
    return round(math.degrees(math.atan2(d[0], d[1])), 3)


def r3(v):
    return [round(x, 3) for x in v]


class Ids:
    def __init__(self):
        self.next = 1

    def __call__(self):
        i = self.next
        self.next += 1
        return i


ids = Ids()


def obj(name, components=None, children=None, **kw):
    o = {"id": ids(), "name": name}
    o.update(kw)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def ref(o, typ=None):
    r = {"ref": o["id"]}
    if typ:
        r["type"] = typ
    return r


def solid_box(name, centre, size, yaw=0.0, tag="Untagged", material="Concrete"):
    """A static box whose object scale is its size: collider and cube mesh match."""
    return obj(name, tag=tag, position=r3(centre), rotation=[0, yaw, 0], scale=r3(size),
               components=[{"type": "BoxCollider", "size": [1, 1, 1]},
                           {"type": "MeshFilter", "mesh": "cube"},
                           {"type": "MeshRenderer", "materials": [material]}])


# ---- Ground and barriers ------------------------------------------------------------------------
def floor():
    tiles = []
    for ix, x in enumerate((-50, 0, 50)):
        for iz, z in enumerate(range(-125, 126, 50)):
            tiles.append(solid_box(f"Floor Tile {ix}-{iz}", (x, -0.5, z), (50, 1, 50), tag="Road",
                                   material="Track Surface"))
    return obj("Floor", children=tiles)


def barriers():
    walls = []
    off = LANE / 2 + WALL_THICKNESS / 2
    for side, x in (("West", -RADIUS), ("East", RADIUS)):
        walls.append(solid_box(f"{side} Outer Wall", (x - off if x < 0 else x + off, WALL_HEIGHT / 2, 0),
                               (WALL_THICKNESS, WALL_HEIGHT, STRAIGHT), tag="Wall"))
        walls.append(solid_box(f"{side} Inner Wall", (x + off if x < 0 else x - off, WALL_HEIGHT / 2, 0),
                               (WALL_THICKNESS, WALL_HEIGHT, STRAIGHT), tag="Wall"))
    pieces = 18
    for bend, cz, sign in (("North", HALF, 1), ("South", -HALF, -1)):
        for ring, r in (("Outer", RADIUS + off), ("Inner", RADIUS - off)):
            step = math.pi / pieces
            for k in range(pieces):
                a = (k + 0.5) * step
                # North bend: from -X over +Z to +X; south bend: from +X over -Z to -X.
                x = -r * math.cos(a) if sign > 0 else r * math.cos(a)
                z = cz + sign * r * math.sin(a)
                tangent = (math.sin(a), math.cos(a)) if sign > 0 else (-math.sin(a), -math.cos(a))
                chord = 2 * r * math.sin(step / 2) + 0.3
                walls.append(solid_box(f"{bend} {ring} Wall {k}", (x, WALL_HEIGHT / 2, z),
                                       (WALL_THICKNESS, WALL_HEIGHT, chord), yaw=yaw_of(tangent),
                                       tag="Wall"))
    return obj("Barriers", children=walls)


# ---- Course ---------------------------------------------------------------------------------------
def route():
    n = int(round(LENGTH / ROUTE_SPACING))
    points = []
    for k in range(n):
        (x, z), d = centreline(k * LENGTH / n)
        points.append(obj(f"Route Point {k}", position=r3((x, 0.5, z)), rotation=[0, yaw_of(d), 0]))
    return obj("Race Route", children=points)


def checkpoints():
    out = []
    for n in range(1, CHECKPOINTS + 1):
        (x, z), d = centreline(n * LENGTH / CHECKPOINTS)
        out.append({"template": "Waypoint", "id": ids(), "name": f"Waypoint {n}",
                    "position": r3((x, 0, z)), "rotation": [0, yaw_of(d), 0],
                    "components": [{"type": "Vek_Waypoint", "waypointNumber": n}]})
    return out


def spawn_points():
    out = []
    for k in range(GRID_SLOTS):
        row, col = divmod(k, 2)
        x = -RADIUS + (3.0 if col else -3.0)
        z = -8.0 - 8.0 * row - 4.0 * col
        mesh = obj("Spawn Mesh", position=[0, -0.68, 0], scale=[2.0, 0.02, 4.4],
                   components=[{"type": "MeshFilter", "mesh": "cube"},
                               {"type": "MeshRenderer", "materials": ["Sign"], "castShadows": False}])
        out.append(obj(f"Spawn Point {k}", position=r3((x, 0.7, z)), rotation=[0, 0, 0],
                       children=[mesh]))
    return out


# ---- UI -----------------------------------------------------------------------------------------------
def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(200, 40), pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def label(name, text, anchor, pos, size=(260, 40), font=24, active=True, align="MiddleCenter"):
    o = obj(name, components=[rect(anchor, pos, size),
                              {"type": "Text", "text": text, "fontSize": font, "alignment": align,
                               "color": [1, 1, 1, 1], "raycastTarget": False}])
    if not active:
        o["active"] = False
    return o


def button(name, text, anchor, pos, manager, method, size=(220, 56), active=True):
    o = obj(name, components=[rect(anchor, pos, size), {"type": "Image", "color": [0.16, 0.42, 0.85, 1]},
                              {"type": "Button",
                               "onClick": [{"target": ref(manager, "Vek_SceneManager"), "method": method}]}],
            children=[label(name + " Label", text, (0.5, 0.5), (0, 0), size, 22)])
    if not active:
        o["active"] = False
    return o


def window(name, children, active):
    o = obj(name, components=[{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                               "sizeDelta": [0, 0]}], children=children)
    o["active"] = active
    return o


def main():
    manager = {"id": ids()}  # filled below; buttons refer to it
    level_manager_id = ids()

    standings_rows = []
    for p in range(1, STANDINGS_ROWS + 1):
        line = label("Text", "", (0.5, 0.5), (0, 0), (220, 30), 20, active=False, align="MiddleLeft")
        standings_rows.append(obj(f"Position {p}", components=[rect((0, 1), (130, 260 - 70 * (p - 1)), (240, 60))],
                                  children=[line]))
    standings = window("Race Position Window", standings_rows, True)

    pause_text = label("Pause Text", "PAUSED", (0.5, 0.5), (0, 120), (400, 80), 48)
    restart = button("Restart Button", "Restart", (0.5, 0.5), (0, -20), manager, "RestartButton")
    pause_window = window("Pause Window", [
        pause_text,
        button("Resume Button", "Resume", (0.5, 0.5), (0, 50), manager, "PauseButton"),
        restart,
        button("Garage Button", "Garage", (0.5, 0.5), (0, -90), manager, "LoadGarageButton"),
    ], False)

    final_standing = label("Final Standing", "", (0.5, 0.5), (0, 130), (500, 50), 36)
    complete_time = label("Complete Time", "", (0.5, 0.5), (0, 80), (500, 50), 30)
    reward_text = label("Reward Text", "", (0.5, 0.5), (0, 30), (500, 50), 30)
    next_level = button("Next Level Button", "Next Race", (0.5, 0.5), (0, -40), manager,
                        "LoadNextLevelButton", active=False)
    complete_window = window("Race Complete Window", [
        final_standing, complete_time, reward_text, next_level,
        button("Results Restart Button", "Restart", (0.5, 0.5), (0, -110), manager, "RestartButton"),
        button("Results Garage Button", "Garage", (0.5, 0.5), (0, -180), manager, "LoadGarageButton"),
    ], False)

    position_text = label("Position Text", "", (1, 1), (-120, -40), font=36)
    lap_text = label("Lap Text", "", (1, 1), (-120, -90), font=28)
    timer_text = label("Timer Text", "", (0.5, 1), (0, -40), font=36)
    wrong_way = label("Wrong Way", "WRONG WAY", (0.5, 0.5), (0, 200), (400, 70), 48, active=False)
    player_arrow = obj("Player Arrow", components=[rect((0.5, 0.5), (0, 0), (16, 16)),
                                                   {"type": "Image", "color": [1, 0.2, 0.2, 1],
                                                    "raycastTarget": False}])
    mini_map = obj("Mini Map", components=[rect((0, 0), (110, 110), (180, 180)),
                                           {"type": "Image", "color": [0.1, 0.1, 0.1, 0.6],
                                            "raycastTarget": False}], children=[player_arrow])
    mini_map_border = obj("Mini Map Border", components=[rect((0, 0), (110, 110), (190, 190)),
                                                         {"type": "Image", "color": [1, 1, 1, 0.3],
                                                          "raycastTarget": False}])
    pause_button = button("Pause Button", "II", (0, 1), (50, -50), manager, "PauseButton", (60, 60))
    camera_switch = obj("Camera Switch Button", components=[rect((0, 1), (130, -50), (60, 60)),
                                                            {"type": "Image", "color": [0.3, 0.3, 0.3, 1]},
                                                            {"type": "Button", "onClick": []}])
    dashboard = obj("Dashboard", components=[{"type": "RectTransform", "anchorMin": [0, 0],
                                              "anchorMax": [1, 1], "sizeDelta": [0, 0]}], children=[
        label("Speed Text", "0", (1, 0), (-140, 120), (160, 60), 44),
        label("MPH Text", "MPH", (1, 0), (-140, 80), (160, 30), 20),
        label("Gear Text", "1", (1, 0), (-60, 120), (60, 60), 36),
        obj("RPM Slider", components=[rect((1, 0), (-140, 50), (220, 16)),
                                      {"type": "Slider", "minValue": 0, "maxValue": 1}]),
        obj("Nitro Slider", components=[rect((1, 0), (-140, 25), (220, 12)),
                                        {"type": "Slider", "minValue": 0, "maxValue": 10}]),
        obj("Nitro Button", components=[rect((1, 0), (-80, 200), (100, 100)),
                                        {"type": "Image", "color": [0.1, 0.6, 1, 0.8]},
                                        {"type": "EventTrigger", "triggers": []}]),
    ])
    car_input = obj("Car Input", components=[{"type": "RectTransform", "anchorMin": [0, 0],
                                              "anchorMax": [1, 1], "sizeDelta": [0, 0]}])
    hud = window("HUD", [position_text, lap_text, timer_text, wrong_way, mini_map_border, mini_map,
                         pause_button, camera_switch, dashboard, car_input], True)
    canvas = obj("Canvas", components=[{"type": "RectTransform"},
                                       {"type": "Canvas", "referenceResolution": [1280, 720],
                                        "matchWidthOrHeight": 0.5}],
                 children=[hud, standings, pause_window, complete_window])

    waypoint_arrow = obj("Waypoint Arrow", position=[-40, 3, -20], components=[
        {"type": "MeshFilter", "mesh": "cube"},
        {"type": "MeshRenderer", "materials": ["Sign"], "castShadows": False}], scale=[0.3, 0.3, 1.2])

    course = route()
    spawns = spawn_points()
    checkpoint_objects = checkpoints()
    manager.update({
        "name": "Race Scene Manager",
        "position": [0, 0, 0],
        "components": [
            {"type": "Vek_SceneManager",
             "raceData": "RaceData", "playableVehicles": "PlayableVehicles",
             "opponentVehicles": "OpponentVehicles", "audioData": "AudioData", "inputData": "InputData",
             "readyTime": 3.0,
             "racerInfo": [{} for _ in range(GRID_SLOTS)],
             "spawnPoints": [ref(s) for s in spawns],
             "managerReference": {
                 "pauseWindow": ref(pause_window), "raceCompleteWindow": ref(complete_window),
                 "racePositionWindow": ref(standings), "nextLevelButton": ref(next_level),
                 "cameraSwitchButton": ref(camera_switch), "pauseButton": ref(pause_button),
                 "wrongWayWarning": ref(wrong_way), "miniMap": ref(mini_map),
                 "miniMapBorder": ref(mini_map_border),
                 "WaypointArrow": ref(waypoint_arrow),
                 "waypointCircut": {"ref": manager["id"], "type": "WaypointCircuit"},
                 "positionText": [ref(r["children"][0], "Text") for r in standings_rows],
                 "positionObject": [ref(r, "RectTransform") for r in standings_rows],
                 "displayPositions": [[130, 260 - 70 * k] for k in range(STANDINGS_ROWS)],
                 "playerPositionText": ref(position_text, "Text"),
                 "playerLapText": ref(lap_text, "Text"),
                 "timerText": ref(timer_text, "Text"),
                 "completeTime": ref(complete_time, "Text"),
                 "finalStanding": ref(final_standing, "Text"),
                 "rewardText": ref(reward_text, "Text"),
             },
             "configureMode": "Off",
             "TotalWaypoints": CHECKPOINTS,
             "Waypoints": [ref(c) for c in checkpoint_objects],
             "waypointScripts": []},
            {"type": "WaypointCircuit", "smoothRoute": True,
             "waypointList": {"items": [ref(p) for p in course["children"]]}},
        ],
        "children": checkpoint_objects,
    })

    open_world = obj("Open World Manager")
    open_world["active"] = False
    level_manager = {"id": level_manager_id, "name": "Level Manager", "components": [
        {"type": "Vek_LevelManager", "openWorldManager": ref(open_world), "pauseText": ref(pause_text),
         "restartButton": ref(restart), "spawnPointMesh": [ref(s["children"][0]) for s in spawns]}]}

    camera = obj("Main Camera", tag="MainCamera", position=[-40, 6, -40], rotation=[12, 0, 0],
                 components=[{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.3,
                              "farClipPlane": 800}, {"type": "AudioListener"}])
    sun = obj("Sun", position=[0, 40, 0], rotation=[40, 30, 0],
              components=[{"type": "Light", "color": [1, 0.95, 0.85], "intensity": 1.4}])

    scene = {
        "comment": "Race test scene, made by tests/race/make_test_race_scene.py: a flat oval with "
                   "barriers, eight checkpoints and eight grid slots. Race 0 of the race tests' data.",
        "objects": [camera, sun, floor(), barriers(), course, manager, *spawns, waypoint_arrow,
                    canvas, open_world, level_manager],
    }
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    path = os.path.join(root, "assets", "scenes", "0TestRace.json")
    generated.write(path, json.dumps(scene, indent=1) + "\n")
    generated.finish("python3 tests/race/make_test_race_scene.py")
    if not generated.CHECK:
        print(f"{path}: oval {LENGTH:.1f} m, {CHECKPOINTS} checkpoints, {len(course['children'])} route points")


if __name__ == "__main__":
    main()
