#!/usr/bin/env python3
"""Writes assets/scenes/FreeRoam.json: a loop through open parkland with a car to drive.

The car is the first player car; the dashboard and touch controls are the race HUD's (the
race-only panels are left out); Escape or the "Garage" button goes back to the garage. Along
the start straight stand the park's props (free_roam_props.py): a barn over the road whose
doors open as the player comes up, crates, cones and barrels that break, a pond and signs
whose textures scroll, a blimp drifting over. The props' templates, materials, textures and
the door clip are written too.
Run from the repository root: python3 tools/free_roam/make_free_roam_scene.py
"""
import json
import pathlib

import free_roam_props
import generated  # writes the files, or checks them (--check)

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
KEEP = {"Dashboard", "Car Input", "Camera Switch Button", "Lobby Loading Image"}


def strip_ids(obj):
    obj.pop("id", None)
    for child in obj.get("children", []):
        strip_ids(child)


def refs_only_inside(obj, ids):
    """True when every {"ref": n} below obj points at an id inside obj."""
    ok = True

    def visit(v):
        nonlocal ok
        if isinstance(v, dict):
            if "ref" in v and isinstance(v["ref"], int) and v["ref"] not in ids:
                ok = False
            for x in v.values():
                visit(x)
        elif isinstance(v, list):
            for x in v:
                visit(x)
    visit(obj)
    return ok


def collect_ids(obj, out):
    if "id" in obj:
        out.add(obj["id"])
    for c in obj.get("children", []):
        collect_ids(c, out)


def main():
    track = json.loads((ASSETS / "tracks" / "Free Roam Park.json").read_text())
    road = free_roam_props.Road(track)
    free_roam_props.write_assets(ASSETS)
    hud = json.loads((ASSETS / "templates" / "Race HUD.json").read_text())["object"]
    hud["name"] = "Free Roam HUD"
    hud["children"] = [c for c in hud.get("children", []) if c["name"] in KEEP]
    # No race here: nothing for the race's phases (start curtain, finish banner) to stage.
    hud["components"] = [c for c in hud["components"] if c["type"] != "RaceHudPhases"]
    ids = set()
    collect_ids(hud, ids)
    if not refs_only_inside(hud, ids):
        raise SystemExit("the kept HUD objects refer to objects that were left out")
    # A button back to the garage, top left, where the race has its pause button.
    hud["children"].append({
        "name": "Garage Button",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
             "anchoredPosition": [20, -20], "sizeDelta": [160, 64]},
            {"type": "Image", "color": [0.16, 0.42, 0.85, 0.9]},
            {"type": "Button", "onClick": [{"target": {"ref": 9001, "type": "SceneLink"},
                                            "method": "Load"}]},
        ],
        "children": [{
            "name": "Garage Button Label",
            "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                {"type": "Text", "text": "Garage", "fontSize": 30, "alignment": "MiddleCenter",
                 "bold": True, "color": [1, 1, 1, 1]},
            ],
        }],
    })
    # Getting out to walk, a free camera, and back in: keys F and G, or these buttons.
    def find(name):
        return next(c for c in hud["children"] if c["name"] == name)
    car_controls = [{"ref": find(c)["id"]} for c in ("Car Input", "Dashboard", "Camera Switch Button")]

    def viewer_button(name, label, label_id, y, method):
        return {
            "name": name,
            "components": [
                {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
                 "anchoredPosition": [20, y], "sizeDelta": [160, 64]},
                {"type": "Image", "color": [0.12, 0.14, 0.2, 0.85]},
                {"type": "Button", "onClick": [{"target": {"ref": 9001, "type": "ViewerSwitch"}, "method": method}]},
            ],
            "children": [{
                "id": label_id, "name": name + " Label",
                "components": [
                    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                    {"type": "Text", "text": label, "fontSize": 28, "alignment": "MiddleCenter", "bold": True,
                     "color": [1, 1, 1, 1]},
                ],
            }],
        }
    hud["children"].append(viewer_button("Get Out Button", "Get Out", 9101, -96, "ToggleGetOut"))
    hud["children"].append(viewer_button("Free Camera Button", "Free Cam", 9102, -172, "ToggleFreeCamera"))
    walker = {
        "id": 9004, "name": "Walker", "tag": "Player", "active": False,
        "components": [
            {"type": "CharacterController", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            # A trigger body the doors notice (the character capsule itself meets no triggers).
            {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
            {"type": "CapsuleCollider", "isTrigger": True, "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
            {"type": "CharacterControl", "speed": 10, "sensitivity": 100},
        ],
        "children": [{"name": "Camera", "position": [0, 1.65, 0],
                      "components": [{"type": "Camera", "fieldOfView": 65, "nearClipPlane": 0.05,
                                      "farClipPlane": 1500},
                                     {"type": "AudioListener"}]}],
    }
    free_camera = {
        "id": 9005, "name": "Free Camera", "active": False,
        "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 1500},
                       {"type": "AudioListener"},
                       {"type": "CameraMove"}],
    }
    scene = {
        "comment": "Generated by tools/free_roam/make_free_roam_scene.py: drive about freely.",
        "objects": [
            {"name": "Sun", "rotation": [50, 150, 0], "components": [{"type": "Light"}]},
            {"name": "Track", "components": [{"type": "TrackSurface", "track": "Free Roam Park"}]},
            {"id": 9001, "name": "Free Roam", "components": [
                {"type": "SceneLink", "sceneName": "Garage"},
                {"type": "ViewerSwitch", "carCamera": {"ref": 9002}, "walker": {"ref": 9004},
                 "freeCamera": {"ref": 9005},
                 "carControls": car_controls,
                 "getOutLabel": {"ref": 9101, "type": "Text"}, "freeCameraLabel": {"ref": 9102, "type": "Text"}}]},
            # Places the car chosen in the garage at the start and hands it its stored upgrades
            # and its dashboard (the car, a ViewerSwitch without one, drives it).
            {"name": "Player Car Set-up", "components": [
                {"type": "PlayerCarSetup", "playableVehicles": "PlayableVehicles", "spawnPoint": {"ref": 9003},
                 "carName": "Player", "carParts": [{"ref": 9006}]}]},
            {"id": 9003, "name": "Player Start", "position": road.place(0.0, 0.0, 1.0),
             "rotation": [0, road.yaw(0.0), 0]},
            # Doors open for colliders tagged "Player"; the car's own are tagged "Car". Rides on
            # the placed car.
            {"id": 9006, "name": "Player Sensor", "tag": "Player",
             "components": [{"type": "BoxCollider", "isTrigger": True, "center": [0, 0.6, 0], "size": [1.8, 1.0, 4.0]}]},
            {"template": "Race Camera", "id": 9002},
            walker,
            free_camera,
            hud,
        ] + free_roam_props.objects(road),
    }
    out = ASSETS / "scenes" / "FreeRoam.json"
    generated.write(out, json.dumps(scene, indent=1) + "\n")
    generated.finish("python3 tools/free_roam/make_free_roam_scene.py")
    if not generated.CHECK:
        print("wrote", out)


if __name__ == "__main__":
    main()
