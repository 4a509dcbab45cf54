#!/usr/bin/env python3
"""Writes assets/templates/Race HUD.json and Race Camera.json: the race screen's layout
(1280x720 reference, big touch targets) and the race camera rig. Run from anywhere."""
import json, os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402  writes the files, or checks them (--check)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "templates")
next_id = [1]

def nid():
    next_id[0] += 1
    return next_id[0] - 1

def rt(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}

def obj(name, rect, comps=(), children=(), active=True, oid=None):
    o = {"id": oid or nid(), "name": name, "components": [rect] + list(comps), "children": list(children)}
    if not active:
        o["active"] = False
    return o

def image(color, **kw):
    d = {"type": "Image", "color": color}
    d.update(kw)
    return d

def text(s, size, color=(1, 1, 1, 1), align="MiddleCenter", bold=False, raycast=False):
    return {"type": "Text", "text": s, "fontSize": size, "color": list(color), "alignment": align,
            "bold": bold, "raycastTarget": raycast}

FULL = rt([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
PANEL = [0.05, 0.06, 0.09, 0.78]
DIALOG = [0.05, 0.06, 0.09, 1]  # a window's panel: nothing of the race shows through it
DIM = [0, 0, 0, 0.62]           # the race behind a window
ACCENT = [0.98, 0.62, 0.10, 1]

def label(name, s, size, amin, pivot, pos, box, **kw):
    return obj(name, rt(amin, amin, pivot, pos, box), [text(s, size, **kw)])

def button(name, caption, amin, pivot, pos, box, color, method, target, size=34, extra=()):
    b = obj(name, rt(amin, amin, pivot, pos, box),
            [image(color), {"type": "Button", "onClick": []}, {"type": "RaceManagerButton", "method": method}] + list(extra),
            [obj(name + " Label", FULL, [text(caption, size, bold=True)])])
    return b

def hud(manager_id):
    """The HUD canvas; `manager_id` is the Race Scene Manager's object id in the scene."""
    m = manager_id
    controls_id = nid()
    # The layout works on any canvas of at least 1280x720 (the canvas expands: taller at 4:3,
    # wider at 21:9): the top row runs along the top edge, the touch controls sit in the bottom
    # corners, the dashboard between them, and the standings in a narrow column on the left
    # between the top row and the steering controls, so the road stays in view.
    # The standings: eight compact rows, one under the other. With nine racers or more the race
    # shows places 1-5 and moves three more rows into the places of rows 6, 7 and 8; rows 9-12
    # wait (hidden) in row 8's place.
    rows = []
    row_step, row_height, row_width = 33, 30, 240
    for p in range(1, 13):
        y = -(min(p, 8) - 1) * row_step
        rows.append(obj(f"Position {p}", rt([0, 1], [0, 1], [0, 1], [0, y], [row_width, row_height]), [image([0.08, 0.09, 0.13, 0.72])],
                        [obj("Text", rt([0, 0], [1, 1], [0.5, 0.5], [8, 0], [-16, 0]), [text(f"{p}   Racer", 20, align="MiddleLeft")], active=False)]))
    standings = obj("Race Position Window", rt([0, 1], [0, 1], [0, 1], [24, -136], [row_width, 7 * row_step + row_height]), [], rows)
    minimap = obj("Mini Map", rt([1, 1], [1, 1], [1, 1], [-30, -30], [230, 230]),
                  [image([0.05, 0.07, 0.10, 0.55]), {"type": "VectorGraphic", "lineColor": [1, 1, 1, 0.9], "lineWidth": 5},
                   {"type": "Minimap"}])
    border = obj("Mini Map Border", rt([1, 1], [1, 1], [1, 1], [-24, -24], [242, 242]), [image([1, 1, 1, 0.35])])
    # The top row: pause, place, lap and clock on the left; the rear-view mirror in the middle;
    # the view buttons and the map on the right. At 1280 wide each keeps 10 px clear of the next.
    mirror = obj("Rear View Mirror", rt([0.5, 1], [0.5, 1], [0.5, 1], [0, -14], [280, 84]),
                 [image([0.02, 0.02, 0.03, 0.92], raycastTarget=False)],
                 [obj("Rear View Mirror Glass", rt([0, 0], [1, 1], [0.5, 0.5], [0, 0], [-10, -10]),
                      [image([1, 1, 1, 1], texture="Rear Mirror", raycastTarget=False)])])
    count_id, go_id = nid(), nid()
    start_signal = obj("Start Signal", FULL,
                       # The count follows the countdown sound: three beeps 2/3 s apart from 2 s before the start.
                       [{"type": "CountdownLabel", "countText": {"ref": count_id, "type": "Text"}, "goLabel": {"ref": go_id},
                         "fromSeconds": 2, "count": 3}],
                       [obj("Countdown Text", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -40], [320, 200]),
                            [text("3", 160, bold=True)], active=False, oid=count_id),
                        obj("Go Text", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -40], [420, 200]),
                            [text("GO!", 160, color=(0.35, 1, 0.45, 1), bold=True), {"type": "Vek_DisableObjectAfter", "waitTime": 1.0}],
                            active=False, oid=go_id)])
    top = [
        # Wide enough for "12/12" in its font.
        label("Position Text", "1/1", 52, [0, 1], [0, 1], [132, -20], [170, 80], bold=True, align="MiddleLeft"),
        label("Lap Text", "Lap     1 / 1", 28, [0, 1], [0, 1], [310, -22], [180, 40], align="MiddleLeft"),
        label("Timer Text", "00:00.000", 28, [0, 1], [0, 1], [310, -62], [180, 40], align="MiddleLeft", color=(1, 0.9, 0.6, 1)),
        mirror,
        obj("Wrong Way", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 140], [520, 110]), [image([0.80, 0.08, 0.06, 0.85])],
            [obj("Wrong Way Label", FULL, [text("WRONG WAY", 64, bold=True)])], active=False),
        border, minimap,
        button("Pause Button", "II", [0, 1], [0, 1], [24, -24], [96, 96], PANEL, "PauseButton", m, 44),
    ]
    dash = obj("Dashboard", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 16], [420, 190]), [image([0.05, 0.06, 0.09, 0.55])], [
        label("Speed Text", "0", 84, [0.5, 1], [0.5, 1], [-40, -4], [220, 96], bold=True, align="MiddleRight"),
        label("MPH Text", "MPH", 28, [0.5, 1], [0, 1], [78, -38], [90, 40], align="MiddleLeft", color=(0.8, 0.85, 0.9, 1)),
        label("Gear Text", "N", 60, [1, 1], [1, 1], [-16, -10], [70, 80], bold=True, color=ACCENT),
        obj("RPM Slider", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 62], [380, 22]), [{"type": "Slider", "minValue": 0, "maxValue": 1, "interactable": False},
            {"type": "SliderStyle", "fill": [0.35, 0.85, 1.0, 1]}]),
        obj("Nitro Slider", rt([0.5, 0], [0.5, 0], [0.5, 0], [0, 22], [380, 22]), [{"type": "Slider", "minValue": 0, "maxValue": 10, "value": 10, "interactable": False},
            {"type": "SliderStyle", "fill": ACCENT}]),
    ])
    car_input = obj("Car Input", FULL, [
        {"type": "TouchControls", "steerLeftButton": {"ref": controls_id + 100}, "steerRightButton": {"ref": controls_id + 101},
         "joystick": {"ref": controls_id + 102}, "joystickKnob": {"ref": controls_id + 103}, "gasPedal": {"ref": controls_id + 104},
         "brakePedal": {"ref": controls_id + 105}, "nitroButton": {"ref": controls_id + 106}, "cameraSwitchButton": {"ref": controls_id + 107}}], [
        # Steering in the bottom-left corner, the pedals and nitro in the bottom-right one.
        obj("Steer Left Button", rt([0, 0], [0, 0], [0, 0], [24, 24], [150, 150]), [image(PANEL)],
            [obj("Steer Left Label", FULL, [text("<", 84, bold=True)])], oid=controls_id + 100),
        obj("Steer Right Button", rt([0, 0], [0, 0], [0, 0], [190, 24], [150, 150]), [image(PANEL)],
            [obj("Steer Right Label", FULL, [text(">", 84, bold=True)])], oid=controls_id + 101),
        obj("Steering Joystick", rt([0, 0], [0, 0], [0.5, 0.5], [170, 160], [240, 240]), [image([0.05, 0.06, 0.09, 0.55])],
            [obj("Joystick Knob", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [100, 100]), [image([1, 1, 1, 0.8], raycastTarget=False)], oid=controls_id + 103)],
            active=False, oid=controls_id + 102),
        obj("Brake Pedal", rt([1, 0], [1, 0], [1, 0], [-190, 24], [140, 150]), [image([0.55, 0.10, 0.10, 0.80])],
            [obj("Brake Label", FULL, [text("BRAKE", 28, bold=True)])], oid=controls_id + 105),
        obj("Gas Pedal", rt([1, 0], [1, 0], [1, 0], [-24, 24], [140, 230]), [image([0.10, 0.50, 0.20, 0.80])],
            [obj("Gas Label", FULL, [text("GAS", 32, bold=True)])], oid=controls_id + 104),
        obj("Nitro Button", rt([1, 0], [1, 0], [1, 0], [-24, 266], [140, 100]), [image([0.95, 0.50, 0.05, 0.85]), {"type": "EventTrigger", "triggers": []}],
            [obj("Nitro Label", FULL, [text("NITRO", 30, bold=True)])], oid=controls_id + 106),
    ], oid=controls_id)
    camera_button = obj("Camera Switch Button", rt([1, 1], [1, 1], [1, 1], [-290, -24], [96, 96]), [image(PANEL), {"type": "EventTrigger", "triggers": []}],
                        [obj("Camera Switch Label", FULL, [text("CAM", 28, bold=True)])], oid=controls_id + 107)
    # The overhead view (the camera rig's OverheadView hooks into its trigger).
    top_button = obj("Top View Button", rt([1, 1], [1, 1], [1, 1], [-396, -24], [84, 96]), [image(PANEL), {"type": "EventTrigger", "triggers": []}],
                     [obj("Top View Label", FULL, [text("TOP", 26, bold=True)])])
    steering_toggle = obj("Joystick Steering Toggle", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -190], [380, 64]),
                          [{"type": "Toggle", "isOn": False, "onValueChanged": [{"target": {"ref": controls_id, "type": "TouchControls"}, "method": "SetJoystickSteering"}]}],
                          [obj("Joystick Steering Label", rt([0, 0], [1, 1], [0.5, 0.5], [40, 0], [-80, 0]), [text("Joystick steering", 30, align="MiddleLeft")])])
    # The windows' opaque panels slide in over a dimmed screen (frame by frame, so also while paused).
    pause = obj("Pause Window", FULL, [image(DIM)], [
        obj("Pause Panel", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [520, 560]),
            [image(DIALOG), {"type": "UI_SlideIn", "slideType": "FromTop", "smooth": 0.3}], [
            label("Pause Text", "PAUSED", 64, [0.5, 0.5], [0.5, 0.5], [0, 210], [480, 90], bold=True),
            # Restart last: outside single player it is hidden, and Resume and Garage stay together.
            button("Resume Button", "RESUME", [0.5, 0.5], [0.5, 0.5], [0, 100], [400, 90], [0.10, 0.50, 0.20, 1], "PauseButton", m),
            button("Restart Button", "RESTART", [0.5, 0.5], [0.5, 0.5], [0, -100], [400, 90], [0.20, 0.30, 0.55, 1], "RestartButton", m),
            button("Garage Button", "GARAGE", [0.5, 0.5], [0.5, 0.5], [0, 0], [400, 90], [0.35, 0.35, 0.40, 1], "LoadGarageButton", m),
            steering_toggle,
        ]),
    ], active=False)
    results = obj("Race Complete Window", FULL, [image(DIM)], [
        obj("Results Panel", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [640, 600]),
            [image(DIALOG), {"type": "UI_SlideIn", "slideType": "FromBottom", "smooth": 0.3}], [
            label("Results Title", "RACE COMPLETE", 56, [0.5, 0.5], [0.5, 0.5], [0, 240], [600, 80], bold=True, color=ACCENT),
            label("Final Standing", "Final Standing: 1", 40, [0.5, 0.5], [0.5, 0.5], [0, 150], [600, 56]),
            label("Complete Time", "Finish Time: 00:00.000", 36, [0.5, 0.5], [0.5, 0.5], [0, 90], [600, 50]),
            label("Reward Text", "", 36, [0.5, 0.5], [0.5, 0.5], [0, 30], [600, 50], color=(1, 0.85, 0.3, 1)),
            button("Next Level Button", "NEXT RACE", [0.5, 0.5], [0.5, 0.5], [0, -70], [420, 88], [0.10, 0.50, 0.20, 1], "LoadNextLevelButton", m),
            button("Results Restart Button", "RESTART", [0.5, 0.5], [0.5, 0.5], [-110, -180], [200, 88], [0.20, 0.30, 0.55, 1], "RestartButton", m),
            button("Results Garage Button", "GARAGE", [0.5, 0.5], [0.5, 0.5], [110, -180], [200, 88], [0.35, 0.35, 0.40, 1], "LoadGarageButton", m),
        ]),
    ], active=False)
    loading = obj("Lobby Loading Image", FULL, [image([0, 0, 0, 1])], active=False)
    # At the finish: a banner with the place, over the race, before the results slide in.
    banner_place_id = nid()
    finish_banner = obj("Finish Banner", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 60], [760, 230]),
                        [image([0.05, 0.06, 0.09, 0.88], raycastTarget=False)], [
        obj("Finish Stripe Top", rt([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 14]), [image(ACCENT, raycastTarget=False)]),
        obj("Finish Stripe Bottom", rt([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 14]), [image(ACCENT, raycastTarget=False)]),
        label("Finish Title", "FINISH", 120, [0.5, 0.5], [0.5, 0.5], [0, 30], [720, 130], bold=True),
        obj("Finish Place Text", rt([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, -62], [720, 56]),
            [text("1st place", 44, color=(1, 0.85, 0.3, 1), bold=True)], oid=banner_place_id),
    ], active=False)
    # Until the race is set up and the camera rides the car nothing shows but this (RaceHudPhases
    # puts it up in a race before the first picture).
    curtain = obj("Start Curtain", FULL, [image([0, 0, 0, 1], raycastTarget=False)], active=False)
    phases = {"type": "RaceHudPhases", "curtain": {"ref": curtain["id"]}, "finishBanner": {"ref": finish_banner["id"]},
              "finishPlaceText": {"ref": banner_place_id, "type": "Text"}, "bannerSeconds": 1.6, "curtainFadeSeconds": 0.25}
    return obj("Race HUD", FULL, [{"type": "Canvas", "referenceResolution": [1280, 720], "screenMatchMode": "Expand"}, phases],
               top + [standings, dash, car_input, camera_button, top_button, start_signal, pause, finish_banner, results,
                      loading, curtain])

def camera_rig():
    rig_id, chase_id, helmet_id, mirror_id, top_id = nid(), nid(), nid(), nid(), nid()
    return {"id": rig_id, "name": "Race Camera", "position": [0, 3, -8], "components": [
        {"type": "Vek_CarCamera", "enabled": False, "cameraSwitchKey": "C", "findCameraButton": True,
         "switchCameraEvent": {"eventID": "PointerClick", "callback": [{"target": {"ref": rig_id, "type": "Vek_CarCamera"}, "method": "CycleCamera"}]},
         "cameraType": "CarCamera", "carCamera": {"ref": chase_id}, "helmetCamera": {"ref": helmet_id},
         "distance": 6.5, "height": 2.4, "rotationDamping": 3.5, "heightDamping": 2.5, "zoomRatio": 0.6, "DefaultFOV": 58,
         "max": 0.6, "minPivotMoveSpeed": 1.2, "maxPivotMoveSpeed": 4.0, "pivotMoveSpeed": 1.2, "targetPivotPosition": [0, 0, 0],
         # Two empty interior slots: the third is the Player Arrow, hidden in the helmet view.
         "interiorCameraComponents": [None, None]},
        {"type": "RaceCameraMount", "carTag": "Player"},
        {"type": "OverheadView", "overheadCamera": {"ref": top_id}, "toggleKey": "V"}], "children": [
        {"id": chase_id, "name": "Chase Camera", "tag": "MainCamera", "components": [
            {"type": "Camera", "fieldOfView": 58, "nearClipPlane": 0.2, "farClipPlane": 1500}, {"type": "AudioListener"}]},
        # Above the line of sight to the car, so it points the way without hiding the car.
        {"id": nid(), "name": "Waypoint Arrow", "position": [0, 0.9, 4.5], "scale": [0.6, 0.6, 0.6], "components": [
            {"type": "MeshFilter", "mesh": "Guide Arrow"}, {"type": "MeshRenderer", "materials": ["Guide Arrow"], "castShadows": False}]},
        {"id": nid(), "name": "Player Arrow", "position": [0, -0.2, 6.5], "scale": [0.5, 0.05, 0.5], "rotation": [0, 45, 0], "components": [
            {"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["RenderTest Yellow"], "castShadows": False}]},
        {"id": helmet_id, "name": "Helmet Camera", "active": False, "position": [-0.35, 0.55, 0.1], "components": [
            {"type": "Camera", "fieldOfView": 70, "nearClipPlane": 0.05, "farClipPlane": 1500, "depth": 1}, {"type": "AudioListener"}]},
        # The rear-view mirror: rides on the car looking back, mirrored, into the HUD's mirror.
        {"id": mirror_id, "name": "Rear Mirror Camera", "components": [
            {"type": "Camera", "fieldOfView": 22, "nearClipPlane": 0.3, "farClipPlane": 150, "minimumPixelSize": 4, "targetTexture": "Rear Mirror", "enabled": False},
            {"type": "FlipUV", "_camera": {"ref": mirror_id, "type": "Camera"}},
            {"type": "RearViewMirror", "carTag": "Player", "mirrorName": "Rear View Mirror", "mountPosition": [0, 1.3, -1.0],
             "mountRotation": [4, 180, 0], "resolutionScale": 0.75, "hideInHelmetView": False}]},
        # The overhead view: carried above the car by FollowTarget, north up.
        {"id": top_id, "name": "Overhead Camera", "active": False, "components": [
            {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 1, "farClipPlane": 300, "depth": 2},
            {"type": "FollowTarget", "autoTargetPlayer": True, "offset": [0, 38, 0]}]},
    ]}

if __name__ == "__main__":
    next_id[0] = 1000
    generated.write(os.path.join(ROOT, "Race HUD.json"), json.dumps({"object": hud(1)}, indent=1))
    next_id[0] = 1
    generated.write(os.path.join(ROOT, "Race Camera.json"), json.dumps({"object": camera_rig()}, indent=1))
    generated.finish("python3 tools/race_hud/make_race_hud.py")
