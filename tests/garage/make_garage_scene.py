#!/usr/bin/env python3
"""Writes assets/scenes/Garage.json: the showroom (one model per car, painted with
the cars' shared materials), the orbit camera, and the garage's whole UI laid out
on a 1280x720 canvas for landscape phones and desktops, every control bound to
its Vek_GarageManager handler.

    python3 tests/garage/make_garage_scene.py            # writes the scene
    python3 tests/garage/make_garage_scene.py --check    # fails if the file is stale
    python3 tests/garage/make_garage_scene.py --data DIR # cars and races from DIR/data

The cars, races and track outlines come from assets/data and assets/tracks, so
re-run it after adding a car or a race.
"""
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
OUT = os.path.join(ASSETS, "scenes", "Garage.json")

WHITE = [1, 1, 1, 1]
PANEL = [0.05, 0.06, 0.09, 0.88]
DIALOG = [0.08, 0.09, 0.13, 1]
DIM = [0, 0, 0, 0.62]  # the screen behind a dialog
BLUE = [0.16, 0.42, 0.85, 1]
GREEN = [0.15, 0.62, 0.32, 1]
RED = [0.72, 0.18, 0.18, 1]
GREY = [0.28, 0.3, 0.36, 1]
GOLD = [0.95, 0.75, 0.2, 1]
TRACK = [0.16, 0.17, 0.2, 1]


DATA = ASSETS
if "--data" in sys.argv:  # read the data assets from another folder holding data/
    DATA = sys.argv[sys.argv.index("--data") + 1]


def load(*parts):
    with open(os.path.join(DATA, *parts)) as f:
        return json.load(f)


class Ids:
    def __init__(self):
        self.next = 1

    def take(self):
        i = self.next
        self.next += 1
        return i


ids = Ids()
GM = None  # id of the garage manager's object, set below
refs = {}  # GarageSceneReference field -> reference JSON


def ref(obj, type_=None):
    r = {"ref": obj["id"]}
    if type_:
        r["type"] = type_
    return r


def obj(name, components=None, children=None, active=True, **pose):
    o = {"id": ids.take(), "name": name}
    if not active:
        o["active"] = False
    o.update(pose)
    o["components"] = components or []
    if children:
        o["children"] = children
    return o


def rt(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=(0.5, 0.5), stretch=False):
    if stretch:
        return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def image(color, raycast=True):
    c = {"type": "Image", "color": color}
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(value, size=26, align="MiddleCenter", bold=False, color=WHITE):
    c = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
         "raycastTarget": False}
    if bold:
        c["bold"] = True
    return c


def call(method):
    return {"target": {"ref": GM, "type": "Vek_GarageManager"}, "method": method}


def label(name, value, pos, size, field=None, font=26, align="MiddleCenter", bold=False,
          anchor=(0.5, 0.5), pivot=(0.5, 0.5), color=WHITE):
    o = obj(name, [rt(pos, size, anchor, pivot), text(value, font, align, bold, color)])
    if field:
        refs[field] = ref(o, "Text")
    return o


def button(name, caption, method, pos, size=(220, 72), color=BLUE, field=None, label_field=None,
           font=26, anchor=(0.5, 0.5), pivot=(0.5, 0.5), active=True, target=None):
    binding = target if target else call(method)
    cap = obj(name + " Label", [rt(stretch=True), text(caption, font, bold=True)])
    if label_field:
        refs[label_field] = ref(cap, "Text")
    o = obj(name, [rt(pos, size, anchor, pivot), image(color), {"type": "Button", "onClick": [binding]}],
            [cap], active=active)
    if field:
        refs[field] = ref(o)
    return o


def slider(name, pos, size, fill_color, field, whole=False, maximum=1.0, interactable=True,
           anchor=(0.5, 0.5)):
    fill = obj(name + " Fill", [rt(stretch=True), image(fill_color, raycast=False)])
    o = obj(name, [rt(pos, size, anchor), image(TRACK),
                   {"type": "Slider", "minValue": 0, "maxValue": maximum, "wholeNumbers": whole,
                    "value": 0, "interactable": interactable}],
            [fill])
    o["components"].append({"type": "SliderFill", "slider": ref(o, "Slider"), "fill": ref(fill, "Image")})
    refs[field] = ref(o, "Slider")
    return o


def stretch_across(rect, edge_y):
    """`rect` stretched across its parent's width, on the parent's bottom (0) or top (1) edge."""
    return dict(rect, anchorMin=[0, edge_y], anchorMax=[1, edge_y], sizeDelta=[0, rect["sizeDelta"][1]])


def window(name, field, pos, size, children, color=PANEL, active=False, anchor=(0.5, 0.5), slide=None,
           across=None):
    """A panel; with `slide` ("FromLeft", "FromBottom", ...) it slides in from that edge and its
    background fades in each time it opens; with `across` (0 bottom, 1 top) it is a bar across
    the parent's whole width."""
    r = rt(pos, size, anchor)
    if across is not None:
        r = stretch_across(r, across)
    o = obj(name, [r, image(color)], children, active=active)
    if slide:
        o["components"] += [{"type": "UI_SlideIn", "slideType": slide, "smooth": 0.3},
                            {"type": "AlphaFade", "alphaImage": ref(o, "Image"), "fillRate": 60}]
    if field:
        refs[field] = ref(o)
    return o


def modal(name, field, panel):
    """A dialog `panel` over the whole screen dimmed behind it; the dimmed screen takes the
    presses meant for what is behind, so only the dialog answers."""
    o = window(name, field, (0, 0), (1280, 720), [panel], color=DIM)
    o["components"][0] = rt(stretch=True)
    return o


def confirm(name, field, question_field, question, accept):
    """A yes/no dialog over the screen's centre."""
    return modal(name, field, window(name + " Panel", None, (0, 20), (560, 300), [
        label(name + " Question", question, (0, 50), (520, 160), question_field, font=28),
        button(name + " Yes", "Yes", accept, (-120, -95), (200, 72), GREEN),
        button(name + " No", "No", "DeclinePurchase", (120, -95), (200, 72), RED),
    ], color=DIALOG, active=True, slide="FromTop"))


# ---- Data --------------------------------------------------------------------------------------

cars = load("data", "PlayableVehicles.json")
races = load("data", "RaceData.json")
n_cars = cars["numberOfCars"]
n_races = races["numberOfRaces"]

# ---- Scene objects --------------------------------------------------------------------------------

objects = []
manager = obj("Garage Manager")
GM = manager["id"]

pivot = obj("Showroom Pivot", position=[0, 0.7, 0])
camera = obj("Main Camera", [
    {"type": "Camera", "fieldOfView": 50, "nearClipPlane": 0.1, "farClipPlane": 300},
    {"type": "AudioListener"},
    {"type": "Vek_RotateAround", "target": ref(pivot), "distance": 6.5, "xSpeed": 250, "ySpeed": 120,
     "yMinLimit": 2, "yMaxLimit": 40, "rotationSpeed": 0.6},
], position=[0, 2.2, -6], rotation=[14, 215, 0])
camera["tag"] = "MainCamera"
objects += [manager, pivot, camera]

# ---- The studio: a soft cyclorama round a glossy floor, a turntable with a light ring under
#      its edge, a key light that casts the car's shadow, a cool rim light from behind and a
#      low fill. Each car's neon lights the floor under it (NeonGlowLight below).
objects.append(obj("Key Light", [{"type": "Light", "color": [1, 0.96, 0.9], "intensity": 1.45, "shadows": True,
                                  "shadowStrength": 0.78, "shadowDistance": 22}],
                   position=[0, 12, 0], rotation=[64, 125, 0]))
objects.append(obj("Rim Light", [{"type": "Light", "color": [0.72, 0.82, 1], "intensity": 1.1,
                                  "shadows": False}], position=[0, 6, -10], rotation=[28, 15, 0]))
objects.append(obj("Fill Light", [{"type": "Light", "color": [0.75, 0.72, 0.7], "intensity": 0.35,
                                   "shadows": False}], position=[-10, 3, 0], rotation=[12, 100, 0]))
objects.append(obj("Environment", [{"type": "RenderEnvironment", "skyTopColor": [0.6, 0.62, 0.68],
                                    "skyHorizonColor": [0.44, 0.45, 0.5], "groundColor": [0.17, 0.17, 0.19],
                                    "ambientIntensity": 0.9, "fog": False, "sunSize": 0}]))
objects.append(obj("Studio Backdrop", [{"type": "MeshFilter", "mesh": "Studio Backdrop"},
                                       {"type": "MeshRenderer", "materials": ["Studio Backdrop"],
                                        "castShadows": False}]))
objects.append(obj("Showroom Floor", [{"type": "MeshFilter", "mesh": "plane"},
                                      {"type": "MeshRenderer", "materials": ["Studio Floor"],
                                       "castShadows": False}], scale=[3.6, 1, 3.6]))
objects.append(obj("Turntable", [{"type": "MeshFilter", "mesh": "cylinder"},
                                 {"type": "MeshRenderer", "materials": ["Studio Turntable"]},
                                 {"type": "PlanarReflection", "strength": 0.3, "radius": 6, "height": 0.03}],
                   position=[0, 0.03, 0], scale=[5.2, 0.03, 5.2]))
objects.append(obj("Turntable Light Ring", [{"type": "MeshFilter", "mesh": "Studio Light Ring"},
                                            {"type": "MeshRenderer", "materials": ["Studio Light Ring"],
                                             "castShadows": False}]))


scene_models, scene_glows = [], []
WHEELS = ("FL", "FR", "RL", "RR")  # the drive model's order
for i in range(n_cars):
    # The showroom car is the race car's own body: its template's CarBody with the same shape
    # numbers and materials, on wheel anchors where the template has its wheels.
    template = load("templates", cars["vehicles"][i] + ".json")["object"]
    body = next(c for c in template["components"] if c["type"] == "CarBody")
    wheel_pos = {c["name"]: c.get("position") for c in template.get("children", [])}
    radius = body["shape"].get("wheelRadius", 0.35)
    anchors = [obj("Wheel " + w, position=wheel_pos["Wheel " + w]) for w in WHEELS]
    meshes = [obj("Wheel Mesh " + w, position=wheel_pos["Wheel Mesh " + w]) for w in WHEELS]
    parts = anchors + meshes
    # The front coil-overs and mudguards where the race car has them (drawn only: they stand still).
    for part in template.get("children", []):
        if part["name"] in ("Suspension FL", "Suspension FR", "Mudguard FL", "Mudguard FR"):
            drawn = [c for c in part["components"] if c["type"] in ("MeshFilter", "MeshRenderer")]
            pose = {k: part[k] for k in ("position", "rotation", "scale") if k in part}
            parts.append(obj(part["name"], drawn, **pose))
    body = dict(body, wheelMeshes=[ref(m) for m in meshes], wheelColliders=[ref(a) for a in anchors])
    ground = radius - min(wheel_pos["Wheel " + w][1] for w in WHEELS)  # tyres on the turntable
    glow = obj("Neon Glow", [{"type": "ParticleSystem", "startColor": [0, 0, 0, 0.1], "startSize": 1.6,
                              "startLifetime": 0.5, "startSpeed": 0.15, "emissionRate": 40,
                              "playOnAwake": True, "maxParticles": 30, "additive": True}],
               position=wheel_pos.get("Neon Glow") or [0, 0.15 - ground, 0])
    parts.append(glow)
    # The neon's light on the floor: a point light just under the car in the neon's colour.
    # It sits inside the body, so it lights the floor round the car but none of the car's outside.
    glow_light = obj("Neon Floor Light", [{"type": "Light", "lightType": "Point", "color": [0, 0, 0],
                                           "intensity": 0, "range": 3.4, "shadows": False}],
                     position=[0, 0.55 - ground, 0])
    glow_light["components"].append({"type": "NeonGlowLight", "emitter": ref(glow, "ParticleSystem"),
                                     "light": ref(glow_light, "Light"), "intensity": 14.0})
    parts.append(glow_light)
    model = obj("Showroom Car %d" % i, [body], parts, active=(i == 0), position=[0, 0.06 + ground, 0])
    scene_models.append(ref(model))
    scene_glows.append(ref(glow, "ParticleSystem"))
    objects.append(model)

lobby = obj("Lobby Manager")
objects.append(lobby)

# ---- UI -----------------------------------------------------------------------------------------------

# Main menu: title, the menu column and, in its place, the settings window.
quality_label = label("Quality Text", "", (0, 10), (420, 60), font=28)
audio_mark = obj("Sound Toggle Mark", [rt((0, 0), (34, 34)), image(GREEN, raycast=False)])
audio_toggle = obj("Sound Toggle", [rt((110, 110), (60, 60)), image(TRACK), {"type": "Toggle", "isOn": True}],
                   [audio_mark])
audio_toggle["components"].append({"type": "ToggleMark", "toggle": ref(audio_toggle, "Toggle"),
                                   "mark": ref(audio_mark, "Image")})
settings_window = window("Settings Menu Window", "settingsMenuWindow", (0, -60), (560, 400), [
    label("Settings Title", "Settings", (0, 160), (500, 60), font=36, bold=True),
    label("Sound Label", "Sound", (-60, 110), (200, 60), font=28, align="MiddleRight"),
    audio_toggle,
    quality_label,
    button("Quality Down Button", "-", None, (-150, -60), (100, 72),
           target={"target": {"ref": 0, "type": "Vek_SettingsManager"}, "method": "QualityDown"}),
    button("Quality Up Button", "+", None, (150, -60), (100, 72),
           target={"target": {"ref": 0, "type": "Vek_SettingsManager"}, "method": "QualityUp"}),
    # Back and Showcase side by side, the pair centred in the window.
    button("Settings Back Button", "Back", "Button_Settings", (-80, -155), (220, 64), GREY),
    button("Showcase Button", "Showcase", None, (115, -155), (150, 64), BLUE, font=24,
           target={"target": {"ref": 0, "type": "SceneLink"}, "method": "Load"}),
], slide="FromBottom")
# The showcase (a car on a test pad to drive and look at) opens from the settings window.
for child in settings_window["children"]:
    if child["name"] == "Showcase Button":
        child["components"].append({"type": "SceneLink", "sceneName": "Showcase", "key": "None"})
        child["components"][2]["onClick"][0]["target"]["ref"] = child["id"]
audio_toggle["components"][2]["onValueChanged"] = [
    {"target": {"ref": settings_window["id"], "type": "Vek_SettingsManager"}, "method": "UpdateAudio"}]
for child in settings_window["children"]:
    if child["name"] in ("Quality Down Button", "Quality Up Button"):
        child["components"][2]["onClick"][0]["target"]["ref"] = settings_window["id"]
settings_window["components"].append({"type": "Vek_SettingsManager", "audioToggle": ref(audio_toggle, "Toggle"),
                                      "qualityText": ref(quality_label, "Text"),
                                      "qualityTextPrefix": "Quality: "})

menu_window = window("Menu Window", "menuWindow", (0, -60), (420, 400), [
    button("Play Button", "Play", "Button_Play", (0, 130), (340, 84), GREEN, font=34),
    button("Settings Button", "Settings", "Button_Settings", (0, 35), (340, 72)),
    button("Review Button", "Rate the Game", "Button_Review", (0, -50), (340, 72)),
    button("More Button", "More Games", "Button_More", (0, -135), (340, 72)),
], color=[0, 0, 0, 0], active=True)
main_menu = window("Main Menu Window", "mainMenuWindow", (0, 0), (1280, 720), [
    label("Game Title", "RACER", (0, 270), (800, 110), font=84, bold=True, color=GOLD),
    menu_window, settings_window,
    button("Quit Button", "Quit", "Button_QuitGame", (-30, 30), (160, 64), RED, anchor=(1, 0), pivot=(1, 0)),
], color=[0, 0, 0, 0], active=True)
main_menu["components"][0] = rt(stretch=True)

# Over the whole menu column, so no menu button peeks out from under it; the rest dimmed.
quit_window = modal("Quit Confirm Window", "quitConfirmWindow", window("Quit Confirm Panel", None, (0, -60), (520, 440), [
    label("Quit Question", "Quit the game?", (0, 60), (480, 100), font=34),
    button("Quit Yes Button", "Quit", "Button_QuitConfirm", (-115, -80), (200, 72), RED),
    button("Quit No Button", "Stay", "Button_QuitGame", (115, -80), (200, 72), GREY),
], color=DIALOG, active=True, slide="FromTop"))

# Showroom: money, car name and speed, arrows, and the garage window's options.
options = [("Paint Button", "Paint", "Button_Paint"), ("Neon Button", "Neon", "Button_Glow"),
           ("Tint Button", "Tint", "Button_GlassColor"), ("Brakes Button", "Brakes", "Button_BrakeColor"),
           ("Rims Button", "Rims", "Button_RimColor"), ("Upgrades Button", "Upgrades", "Button_Upgrades"),
           ("Races Button", "Races", "Button_RaceSelection"),
           ("Multiplayer Button", "Online", "Button_MultiplayerGame"),
           ("Free Roam Button", "Free Roam", "LoadOpenWorldButton")]
option_buttons = []
for k, (name, caption, method) in enumerate(options):
    x = -560 + k * 140
    color = GREEN if method == "Button_RaceSelection" else BLUE
    option_buttons.append(button(name, caption, method, (x, 0), (128, 76), color, font=22))
unlocked_options = window("Unlocked Vehicle Options", "unlockedVehicleOptions", (0, 0), (1280, 90),
                          option_buttons, color=[0, 0, 0, 0], active=True)
price_ui = window("Price UI", "priceUI", (-120, 0), (300, 76), [
    label("Select Car Text", "", (0, 0), (280, 70), "selectCarText", font=34, bold=True, color=GOLD),
], color=[0, 0, 0, 0.5])
garage_window = window("Garage Window", "garageWindow", (0, 60), (1280, 110), [
    unlocked_options, price_ui,
    button("Buy Car Button", "Buy", "Button_BuyCar", (150, 0), (220, 76), GREEN, field="buyCarButton",
           font=30, active=False),
    window("Buy Car Confirm Window", "buyCarConfirmWindow", (0, 0), (10, 10), [], color=[0, 0, 0, 0]),
], color=[0, 0, 0, 0.35], active=True, anchor=(0.5, 0))
garage_window["components"][0] = stretch_across(garage_window["components"][0], 0)

colour_windows = []


def colour_window(title, window_field, name, close, select, sliders, price_field):
    rows = []
    for k, (sname, fill, field) in enumerate(sliders):
        y = 95 - k * 62
        rows.append(label(sname + " Label", sname.split()[-1], (-220, y), (90, 50), font=24, align="MiddleLeft"))
        rows.append(slider(sname, (40, y), (380, 40), fill, field))
    bottom = 95 - len(sliders) * 62 - 10
    rows += [
        label(name + " Title", title, (0, 160), (520, 56), font=34, bold=True),
        label(name + " Price", "", (-150, bottom - 10), (200, 60), price_field, font=30, color=GOLD),
        button(name + " Buy Button", "Buy", select, (40, bottom - 10), (150, 68), GREEN),
        button(name + " Close Button", "Close", close, (200, bottom - 10), (150, 68), GREY),
    ]
    # Between the car's information card and the option bar, on a 720-high canvas too.
    return window(name + " Window", window_field, (-340, -28), (560, 420), rows, active=False, slide="FromLeft")


rgb = lambda prefix, lower: [(prefix + " Red", [0.9, 0.2, 0.2, 1], "red" + lower + "Slider"),
                             (prefix + " Green", [0.2, 0.8, 0.3, 1], "green" + lower + "Slider"),
                             (prefix + " Blue", [0.25, 0.45, 0.95, 1], "blue" + lower + "Slider")]
colour_windows.append(colour_window("Paint", "paintWindow", "Paint", "Button_Paint", "SelectPaint",
                                    rgb("Paint", ""), "selectPaintText"))
colour_windows.append(colour_window("Neon Light", "glowWindow", "Glow", "Button_Glow", "SelectGlow",
                                    rgb("Glow", "Glow"), "selectGlowText"))
colour_windows.append(colour_window("Glass Tint", "glassColorWindow", "Glass Color", "Button_GlassColor",
                                    "SelectGlassColor",
                                    rgb("Glass", "Glass") + [("Glass Opacity", [0.85, 0.85, 0.85, 1],
                                                              "alphaGlassSlider")],
                                    "selectGlassTintText"))
colour_windows.append(colour_window("Brake Color", "brakeColorWindow", "Brake Color", "Button_BrakeColor",
                                    "SelectBrakeColor", rgb("Brake", "Brake"), "selectBrakeColorText"))
colour_windows.append(colour_window("Rim Color", "rimColorWindow", "Rim Color", "Button_RimColor",
                                    "SelectRimColor", rgb("Rim", "Rim"), "selectRimColorText"))

colour_confirms = [
    confirm("Paint Confirm Window", "paintConfirmWindow", "buyPaintText", "", "AcceptPurchasePaint"),
    confirm("Glow Confirm Window", "glowConfirmWindow", "buyGlowText", "", "AcceptPurchaseGlow"),
    confirm("Glass Color Confirm Window", "glassColorConfirmWindow", "buyGlassTintText", "",
            "AcceptPurchaseGlassColor"),
    confirm("Brake Color Confirm Window", "brakeColorConfirmWindow", "buyBrakeColorText", "",
            "AcceptPurchaseBrakeColor"),
    confirm("Rim Color Confirm Window", "rimColorConfirmWindow", "buyRimColorText", "", "AcceptPurchaseRimColor"),
]

upgrade_rows = [("Top Speed", "topSpeedSlider", "topSpeedPriceText", "Button_TopSpeed", "upgradeTopSpeedButton"),
                ("Acceleration", "accelerationSlider", "accelerationPriceText", "Button_Acceleration",
                 "upgradeAccelerationButton"),
                ("Brake Power", "brakePowerSlider", "brakePowerPriceText", "Button_BrakePower",
                 "upgradeBrakePowerButton"),
                ("Tire Traction", "tireTractionSlider", "tireTractionPriceText", "Button_TireTraction",
                 "upgradeTireTractionButton"),
                ("Steer Sensitivity", "steerSensitivitySlidetr", "steerSensetivityPriceText",
                 "Button_SteerSensitivity", "upgradeSteerSensitivityButton")]
upgrade_children = [label("Upgrades Title", "Upgrades", (0, 172), (600, 56), font=34, bold=True)]
for k, (title, bar, price, method, bfield) in enumerate(upgrade_rows):
    y = 112 - k * 56
    upgrade_children += [
        label(title + " Label", title, (-215, y), (200, 50), font=22, align="MiddleLeft"),
        slider(title + " Bar", (10, y), (230, 30), GOLD, bar, whole=True, maximum=9, interactable=False),
        label(title + " Price", "", (165, y), (110, 50), price, font=22, color=GOLD),
        button(title + " Upgrade Button", "+", method, (265, y), (64, 50), GREEN, field=bfield, font=30),
    ]
upgrade_children.append(button("Upgrades Close Button", "Close", "Button_Upgrades", (0, -172), (200, 60), GREY))
# Between the car's information card and the option bar, like the colour windows.
upgrades_window = window("Upgrades Window", "upgradesWindow", (-300, -28), (640, 420), upgrade_children,
                         slide="FromLeft")
upgrades_confirm = confirm("Upgrades Confirm Window", "upgradesConfirmWindow", "upgradeConfirmText", "",
                           "Button_AcceptUpgrade")
car_confirm = confirm("Car Confirm Window", "carConfirmWindow", "buyCarText", "", "AcceptPurchase")

# The race picker: one picture (a panel with the track's outline) per race.
def outline_dots(track_name, width, height):
    path = os.path.join(ASSETS, "tracks", track_name + ".json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        pts = [(p["x"], p["z"]) for p in json.load(f)["points"]]
    if len(pts) < 2:
        return []
    xs, zs = [p[0] for p in pts], [p[1] for p in pts]
    span = max(max(xs) - min(xs), max(zs) - min(zs), 1e-3)
    scale = min(width, height) * 0.85 / span
    cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2
    ring = pts + [pts[0]]
    total = sum(math.dist(ring[k], ring[k + 1]) for k in range(len(ring) - 1))
    dots, step, travelled = [], total / 90, 0.0
    for k in range(len(ring) - 1):
        a, b = ring[k], ring[k + 1]
        seg = math.dist(a, b)
        while travelled <= seg and seg > 0:
            t = travelled / seg
            x, z = a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t
            dots.append(obj("Outline %d" % len(dots), [rt((round((x - cx) * scale, 1), round((z - cz) * scale, 1)),
                                                          (7, 7)), image(WHITE, raycast=False)]))
            travelled += step
        travelled -= seg
    return dots


race_images, race_image_objects = [], []
race_colors = [[0.13, 0.34, 0.2, 1], [0.12, 0.24, 0.4, 1], [0.3, 0.24, 0.14, 1], [0.3, 0.14, 0.2, 1]]
for i in range(n_races):
    name = races["raceNames"][i]
    img = obj("Race Image %d" % i, [rt((-300, 40), (400, 280)), image(race_colors[i % len(race_colors)])],
              outline_dots(name, 400, 280), active=(i == 0))
    race_images.append(ref(img))
    race_image_objects.append(img)

race_details = window("Race Details", "raceDetails", (0, 0), (480, 300), [
    label("Lap Text", "", (0, 105), (180, 80), "lapText", font=26),
    button("Lap Decrease Button", "-", "LapDecrease", (-150, 105), (72, 64)),
    button("Lap Increase Button", "+", "LapIncrease", (150, 105), (72, 64)),
    label("Number Of Racers Text", "", (0, 20), (180, 80), "numberOfRacersText", font=26),
    button("Racers Decrease Button", "-", "NumberOfRacersDecrease", (-150, 20), (72, 64)),
    button("Racers Increase Button", "+", "NumberOfRacersIncrease", (150, 20), (72, 64)),
    label("Reward Places", "Rewards\n1st\n2nd\n3rd", (-95, -85), (140, 130), font=22, align="MiddleRight"),
    label("Reward Text", "", (95, -85), (160, 130), "rewardText", font=22, align="MiddleLeft", color=GOLD),
], color=[0, 0, 0, 0], active=True)
race_details_window = window("Race Details Window", "raceDetailsWindow", (270, 40), (500, 320), [race_details],
                             active=True)
races_window = window("Races Window", "racesWindow", (0, -10), (1240, 560), [
    # The pictures come first so everything else draws over them.
    obj("Race Pictures", [rt(stretch=True)], race_image_objects),
    label("Races Title", "Choose a Race", (0, 245), (600, 56), font=36, bold=True),
    label("Race Name Text", "", (-300, 210), (400, 50), "raceNameText", font=30, color=GOLD),
    button("Previous Race Button", "<", "PreviousRace", (-540, 40), (80, 120), GREY, font=40),
    button("Next Race Button", ">", "NextRace", (-60, 40), (80, 120), GREY, font=40),
    race_details_window,
    window("Race Locked Icon", "raceLockedIcon", (-300, 40), (160, 160), [
        label("Race Locked Label", "LOCKED", (0, 0), (160, 60), font=30, bold=True)], color=[0.6, 0.1, 0.1, 0.85]),
    button("Unlock Race Button", "Unlock", "UnlockRaceButton", (-300, -180), (260, 90), GOLD,
           field="unlockRaceButton", label_field="unlockLevelButtonText", font=24),
    button("Select Race Button", "Select Race", "SelectRace", (270, -180), (300, 90), GREEN,
           label_field="selectRaceText", font=30),
    button("Races Back Button", "Back", "Button_RaceSelection", (530, -180), (150, 72), GREY),
], slide="FromBottom")
unlock_confirm = confirm("Unlock Race Confirm Window", "unlockRaceConfirmWindow", "unlockLevelText", "",
                         "AcceptPurchaseUnlockRace")

multiplayer_window = window("Multiplayer Window", "multiplayerWindow", (0, 0), (640, 360), [
    label("Multiplayer Title", "Online Race", (0, 120), (560, 60), font=36, bold=True),
    label("Multiplayer Info", "Online play is not available\nin this version of the game.", (0, 20), (560, 110),
          font=28),
    button("Multiplayer Close Button", "Back", "Button_MultiplayerGame", (0, -110), (240, 72), GREY),
], slide="FromBottom")

garage_ui = window("Garage UI", "garageUI", (0, 0), (1280, 720), [
    window("Top Bar", None, (0, -40), (1280, 80), [
        button("Main Menu Button", "Menu", "Button_Play", (20, 0), (150, 60), GREY, anchor=(0, 0.5),
               pivot=(0, 0.5)),
        label("Currency Text", "", (-30, 0), (360, 60), "currencyText", font=34, bold=True, align="MiddleRight",
              anchor=(1, 0.5), pivot=(1, 0.5), color=GOLD),
        label("Car Name Text", "", (0, 0), (520, 60), "carNameText", font=36, bold=True),
    ], color=[0, 0, 0, 0.45], active=True, anchor=(0.5, 1), across=1),
    # The car's information card, leaning towards the pointer.
    obj("Car Info Panel", [rt((0, -96), (340, 76), (0.5, 1), (0.5, 1)), image([0.05, 0.06, 0.09, 0.6], raycast=False),
                           {"type": "TiltWindow", "range": [8, 6]}], [
        label("Top Speed Caption", "TOP SPEED", (0, 20), (320, 26), font=17, color=GOLD),
        label("Car Speed Text", "", (0, -10), (320, 40), "carSpeedText", font=28),
    ]),
    button("Previous Car Button", "<", "PreviousCar", (30, 30), (90, 140), GREY, field="previousCarButton",
           font=44, anchor=(0, 0.5), pivot=(0, 0.5)),
    button("Next Car Button", ">", "NextCar", (-30, 30), (90, 140), GREY, field="nextCarButton", font=44,
           anchor=(1, 0.5), pivot=(1, 0.5)),
    garage_window,
] + colour_windows + [upgrades_window, races_window, multiplayer_window] + colour_confirms +
    [upgrades_confirm, car_confirm, unlock_confirm], color=[0, 0, 0, 0])
garage_ui["components"][0] = rt(stretch=True)

# Why a purchase cannot be made ("Not enough money"), over everything for a moment.
notice = obj("Purchase Notice", [rt((0, 120), (560, 84)), image([0.55, 0.1, 0.1, 0.95], raycast=False),
                                 text("", 34, bold=True), {"type": "Vek_DisableObjectAfter", "waitTime": 2.0}],
             active=False)
refs["purchaseNoticeText"] = ref(notice, "Text")

loading_window = window("Loading Window", "loadingWindow", (0, 0), (1280, 720), [
    label("Loading Label", "Loading...", (0, 0), (600, 100), font=48, bold=True)], color=[0, 0, 0, 0.92])
loading_window["components"][0] = rt(stretch=True)

# The canvas keeps the whole 1280x720 layout on screen: taller at 4:3, wider at 21:9; the
# bars along the top and the bottom stretch across whatever width it has.
canvas = obj("Garage Canvas", [rt(), {"type": "Canvas", "referenceResolution": [1280, 720],
                                      "screenMatchMode": "Expand"}],
             [main_menu, garage_ui, quit_window, notice, loading_window])
objects.append(canvas)

manager["components"] = [{
    "type": "Vek_GarageManager",
    "raceData": "RaceData", "playableVehicles": "PlayableVehicles", "playerPrefsData": "PlayerPrefsData",
    "audioData": "AudioData", "lobbyManager": ref(lobby),
    "configureRaceSize": "On", "configureCarSize": "On", "purchaseLevelUnlock": "On", "autoUnlockNextRace": "On",
    "lockButtonText": "Locked", "openWorldName": "FreeRoam",
    "uI": dict([("developerAddress", "https://racer.example.com/games"),
                ("reviewAddress", "https://racer.example.com/review")] + sorted(refs.items())),
    "sceneCarGlowLight": scene_glows, "sceneCarModel": scene_models, "raceImage": race_images,
}]

scene = {"comment": "The garage: showroom, orbit camera and menus. Written by tests/garage/make_garage_scene.py.",
         "objects": objects}
text_out = json.dumps(scene, indent=1) + "\n"
if "--check" in sys.argv:
    with open(OUT) as f:
        sys.exit(0 if f.read() == text_out else "Garage.json is stale: run tests/garage/make_garage_scene.py")
with open(OUT, "w") as f:
    f.write(text_out)
print("wrote", OUT, "with", ids.next - 1, "objects")
