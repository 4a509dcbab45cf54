#!/usr/bin/env python3
"""Writes assets/scenes/Showcase.json: a player's car on a test pad to drive about and look at.

The car is the first player car's body and wheels on a minimal drive (SimpleCarController
with one Wheel record per wheel collider, each posing its wheel mesh); its centre of mass
follows a marker (CenterOfMassRuntimeChanger) that I/K, J/L and U/O or the on-screen arrows
move. The camera (CameraController) orbits it or takes one of four fixed points riding on the
car, picked in its selector at the top of the screen. The on-screen pedals of the race HUD
drive it on a touch screen; Escape or the "Garage" button goes back to the garage.
Run from the repository root: python3 tools/showcase/make_showcase_scene.py
"""
import copy
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1]))
import generated  # noqa: E402  writes the files, or checks them (--check)

ROOT = pathlib.Path(__file__).resolve().parents[2]
ASSETS = ROOT / "assets"
# The race drive comes off; its CarController stays, switched off, for the parts that read it.
DRIVE_ONLY = {"CarUserControl", "CarAIControl", "WaypointProgressTracker", "CarAudio",
              "CarSelfRighting"}
WHEEL_ONLY = {"WheelEffects", "AudioSource"}


def showcase_car():
    car = copy.deepcopy(json.loads((ASSETS / "templates" / "Player Car 0.json").read_text())["object"])
    car["name"] = "Player"
    car["position"] = [0, 0.8, 0]
    car["rotation"] = [0, 30, 0]
    body = next(c for c in car["components"] if c["type"] == "Rigidbody")
    centre = body.get("centerOfMass", [0, 0, 0])
    car["components"] = [c for c in car["components"] if c["type"] not in DRIVE_ONLY]
    for c in car["components"]:
        if c["type"] == "CarController":
            c["enabled"] = False
            c["m_WheelEffects"] = []  # the wheels' skids and smoke come off with the race drive
    car["children"] = [c for c in car["children"] if c["name"] not in ("Tyre Smoke", "Gear Shift Sound")]
    wheels = {}
    meshes = {}
    for child in car["children"]:
        if child["name"].startswith("Wheel Mesh "):
            meshes[child["name"][len("Wheel Mesh "):]] = child["id"]
        elif child["name"].startswith("Wheel "):
            child["components"] = [c for c in child["components"] if c["type"] not in WHEEL_ONLY]
            wheels[child["name"][len("Wheel "):]] = child["id"]
    records = []
    for corner in ("FL", "FR", "RL", "RR"):
        front = corner.startswith("F")
        records.append({"wheelCollider": {"ref": wheels[corner], "type": "WheelCollider"}, "Steering": front,
                        "Motor": not front, "Handbrake": not front, "wheelMesh": {"ref": meshes[corner]}})
    car["components"] += [
        {"type": "SimpleCarController", "Wheels": records, "MotorPower": 1100, "SteeringAngle": 32,
         "BrakingTorque": 2500, "SteeringSpeed": 2.5},
        {"type": "CenterOfMassRuntimeChanger", "Target": {"ref": 120}},
    ]
    car["children"] += [
        {"id": 120, "name": "Center Of Mass", "position": centre, "scale": [0.18, 0.18, 0.18],
         "components": [{"type": "MeshFilter", "mesh": "sphere"},
                        {"type": "MeshRenderer", "materials": ["Marker Yellow"], "castShadows": False},
                        {"type": "MarkerMover", "speed": 0.4, "step": 0.05, "range": [0.7, 0.35, 1.4]}],
         # A pin from the marker up through the roof, so it shows from outside the body.
         "children": [
             {"name": "Marker Pin", "position": [0, 5.5, 0], "scale": [0.12, 5.5, 0.12],
              "components": [{"type": "MeshFilter", "mesh": "cylinder"},
                             {"type": "MeshRenderer", "materials": ["Marker Yellow"], "castShadows": False}]},
             {"name": "Marker Head", "position": [0, 11.2, 0], "scale": [1.6, 1.6, 1.6],
              "components": [{"type": "MeshFilter", "mesh": "sphere"},
                             {"type": "MeshRenderer", "materials": ["Marker Yellow"], "castShadows": False}]}]},
        # The camera's fixed points ride on the car.
        {"id": 121, "name": "Cam Point Front", "position": [0.6, 0.55, 4.6], "rotation": [8, 188, 0]},
        {"id": 122, "name": "Cam Point Rear", "position": [-0.7, 0.8, -5.0], "rotation": [10, 8, 0]},
        {"id": 123, "name": "Cam Point Wheel Front", "position": [-1.9, -0.05, 2.5], "rotation": [4, 145, 0]},
        {"id": 124, "name": "Cam Point Wheel Rear", "position": [-1.9, -0.05, -2.4], "rotation": [4, 35, 0]},
    ]
    return car


def pad():
    """A concrete pad with a painted turntable ring in the middle and cones round the edge."""
    out = [
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [160, 1, 160],
         "components": [{"type": "MeshFilter", "mesh": "cube"},
                        {"type": "MeshRenderer", "materials": ["Grass"]}, {"type": "BoxCollider"}]},
        {"name": "Test Pad", "position": [0, -0.45, 0], "scale": [70, 1, 70],
         "components": [{"type": "MeshFilter", "mesh": "cube"},
                        {"type": "MeshRenderer", "materials": ["Concrete"]}, {"type": "BoxCollider"}]},
        {"name": "Turntable", "position": [0, 0.052, 0], "scale": [9, 0.002, 9],
         "components": [{"type": "MeshFilter", "mesh": "cylinder"},
                        {"type": "MeshRenderer", "materials": ["Barn Roof"], "castShadows": False}]},
        {"name": "Turntable Ring", "position": [0, 0.051, 0], "scale": [9.6, 0.002, 9.6],
         "components": [{"type": "MeshFilter", "mesh": "cylinder"},
                        {"type": "MeshRenderer", "materials": ["Marker Yellow"], "castShadows": False}]},
    ]
    for i in range(16):
        import math
        a = math.radians(i * 22.5)
        out.append({"template": "Traffic Cone", "name": f"Pad Cone {i + 1}",
                    "position": [round(30 * math.sin(a), 2), 0.05, round(30 * math.cos(a), 2)]})
    return out


def button(name, label, anchor, position, size, target, method, font=26, colour=(0.12, 0.14, 0.2, 0.85)):
    return {
        "name": name,
        "components": [
            {"type": "RectTransform", "anchorMin": anchor, "anchorMax": anchor, "pivot": anchor,
             "anchoredPosition": position, "sizeDelta": size},
            {"type": "Image", "color": list(colour)},
            {"type": "Button", "onClick": [{"target": target, "method": method}]},
        ],
        "children": [{"name": name + " Label", "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            {"type": "Text", "text": label, "fontSize": font, "alignment": "MiddleCenter", "bold": True,
             "color": [1, 1, 1, 1]}]}],
    }


def hud():
    race_hud = json.loads((ASSETS / "templates" / "Race HUD.json").read_text())["object"]
    pedals = next(c for c in race_hud["children"] if c["name"] == "Car Input")
    for c in pedals["components"]:
        if c["type"] == "TouchControls":
            c.pop("cameraSwitchButton", None)  # the showcase has its own camera selector
            c.pop("nitroButton", None)         # and a car without nitro
    pedals["children"] = [c for c in pedals["children"] if c["name"] != "Nitro Button"]
    marker = {"ref": 120, "type": "MarkerMover"}
    arrows = []
    for i, (label, method) in enumerate([("Fwd", "Forward"), ("Back", "Back"), ("Left", "Left"),
                                         ("Right", "Right"), ("Up", "Up"), ("Down", "Down")]):
        arrows.append(button(f"Marker {method} Button", label, [1, 1], [-20 - ((i + 1) % 2) * 96, -96 - (i // 2) * 60],
                             [88, 52], marker, method, font=20))
    help_text = {"name": "Showcase Help", "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "anchoredPosition": [-20, -20], "sizeDelta": [280, 70]},
        {"type": "Text", "text": "Centre of mass\nI K  J L  U O", "fontSize": 20, "alignment": "MiddleCenter",
         "bold": True, "color": [1, 0.9, 0.3, 1]}]}
    return {
        "name": "Showcase HUD",
        "components": [
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
             "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},
            {"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand"},
        ],
        "children": [pedals,
                     button("Garage Button", "Garage", [0, 1], [20, -20], [160, 64],
                            {"ref": 110, "type": "SceneLink"}, "Load", font=30, colour=(0.16, 0.42, 0.85, 0.9)),
                     help_text] + arrows,
    }


def main():
    scene = {
        "comment": "Generated by tools/showcase/make_showcase_scene.py: a car on a test pad, four fixed cameras "
                   "and an orbit, a movable centre of mass.",
        "objects": [
            {"name": "Sun", "rotation": [48, 140, 0], "components": [{"type": "Light"}]},
            {"id": 110, "name": "Showcase", "components": [{"type": "SceneLink", "sceneName": "Garage"}]},
            *pad(),
            showcase_car(),
            {"name": "Showcase Camera", "position": [0, 2.5, -6],
             "components": [
                 {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.05, "farClipPlane": 800},
                 {"type": "AudioListener"},
                 {"type": "CameraController", "target": {"ref": 1}, "FixCamPointFront": {"ref": 121},
                  "FixCamPointRear": {"ref": 122}, "FixCamPointWheelFront": {"ref": 123},
                  "FixCamPointWheelRear": {"ref": 124}, "MouseSpeed": 4, "MouseScrollSpeed": 2,
                  "MinDistance": 6, "MaxDistance": 10}]},
            hud(),
        ],
    }
    generated.write(ASSETS / "materials" / "Marker Yellow.json", json.dumps(
        {"shader": "standard", "color": [1.0, 0.82, 0.1, 1], "emission": [0.5, 0.4, 0.05], "metallic": 0,
         "smoothness": 0.4}, indent=1) + "\n")
    out = ASSETS / "scenes" / "Showcase.json"
    generated.write(out, json.dumps(scene, indent=1) + "\n")
    generated.finish("python3 tools/showcase/make_showcase_scene.py")
    if not generated.CHECK:
        print("wrote", out)


if __name__ == "__main__":
    main()
