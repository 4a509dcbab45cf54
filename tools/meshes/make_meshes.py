#!/usr/bin/env python3
"""Writes the shaped meshes under assets/meshes/ (the format is in src/platform/render/mesh.h):

  Studio Backdrop   the showroom's cyclorama: a round wall with a cove down to the floor,
                    lighter low down, facing inwards
  Guide Arrow       the race's 3-D guide arrow: a bevelled shaft and head pointing along +Z
  Studio Light Ring the glowing band round the showroom turntable's foot

    python3 tools/meshes/make_meshes.py            # writes them
    python3 tools/meshes/make_meshes.py --check    # fails if a file is stale

Winding: a triangle's front is the side from which its corners run clockwise (left-handed
axes, +X right, +Y up, +Z forward); normals point out of the front.
"""
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "meshes")


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(v):
    n = math.sqrt(dot(v, v))
    return [v[0] / n, v[1] / n, v[2] / n] if n > 1e-9 else [0.0, 1.0, 0.0]


class MeshBuilder:
    def __init__(self):
        self.positions, self.normals, self.colors, self.indices = [], [], [], []
        self.sub_meshes = []
        self.part_start = 0

    def vertex(self, p, n, color=(1, 1, 1, 1)):
        self.positions.append([round(c, 4) for c in p])
        self.normals.append([round(c, 4) for c in unit(n)])
        self.colors.append([round(c, 3) for c in color])
        return len(self.positions) - 1

    def triangle(self, a, b, c, facing):
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        if dot(cross(sub(pb, pa), sub(pc, pa)), facing) < 0:
            b, c = c, b
        self.indices += [a, b, c]

    def quad(self, pts, normal=None, color=(1, 1, 1, 1)):
        """A flat quad (or any convex polygon) facing `normal` (or its own winding's way)."""
        n = normal or cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        ids = [self.vertex(p, n, color) for p in pts]
        for i in range(1, len(ids) - 1):
            self.triangle(ids[0], ids[i], ids[i + 1], n)

    def box(self, lo, hi, color=(1, 1, 1, 1), skip=()):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = {
            "+x": ([[x1, y0, z0], [x1, y1, z0], [x1, y1, z1], [x1, y0, z1]], [1, 0, 0]),
            "-x": ([[x0, y0, z0], [x0, y1, z0], [x0, y1, z1], [x0, y0, z1]], [-1, 0, 0]),
            "+y": ([[x0, y1, z0], [x1, y1, z0], [x1, y1, z1], [x0, y1, z1]], [0, 1, 0]),
            "-y": ([[x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1]], [0, -1, 0]),
            "+z": ([[x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1]], [0, 0, 1]),
            "-z": ([[x0, y0, z0], [x1, y0, z0], [x1, y1, z0], [x0, y1, z0]], [0, 0, -1]),
        }
        for key, (pts, n) in faces.items():
            if key not in skip:
                self.quad(pts, n, color)

    def end_part(self):
        self.sub_meshes.append([self.part_start, len(self.indices) - self.part_start])
        self.part_start = len(self.indices)

    def document(self, comment):
        doc = {"positions": self.positions, "normals": self.normals,
               "colors": self.colors, "indices": self.indices}
        if self.sub_meshes:
            doc["subMeshes"] = self.sub_meshes
        return doc


def studio_backdrop():
    """Floor edge at radius 14 curving up (a 3 m cove) into a wall of radius 17, 12 m tall."""
    b = MeshBuilder()
    segments, wall, cove, height = 64, 17.0, 3.0, 12.0
    profile = []  # (radius, y, shade)
    for k in range(9):
        a = -math.pi / 2 + (math.pi / 2) * k / 8  # from the floor round to the wall
        profile.append((wall - cove + cove * math.cos(a), cove + cove * math.sin(a)))
    for y in (5.0, 8.0, height):
        profile.append((wall, y))

    def shade(y):  # lighter low down, dimmer towards the top
        t = min(1.0, y / height)
        v = 1.0 - 0.55 * t ** 0.8
        return (v, v, v * 1.02, 1)

    rings = []
    for i in range(segments + 1):
        t = 2 * math.pi * i / segments
        ring = []
        for r, y in profile:
            p = [r * math.sin(t), y, r * math.cos(t)]
            ring.append(p)
        rings.append(ring)
    # Normals point inwards, towards the middle of the studio.
    for i in range(segments):
        for j in range(len(profile) - 1):
            pts = [rings[i][j], rings[i + 1][j], rings[i + 1][j + 1], rings[i][j + 1]]
            ids = []
            for p, (r, y) in zip(pts, [profile[j], profile[j], profile[j + 1], profile[j + 1]]):
                # The cove's normal: from the cove's centre towards the point, turned inwards.
                inward = [-p[0], 0.0, -p[2]]
                if y < cove and r < wall:
                    cx = p[0] / r * (wall - cove)
                    cz = p[2] / r * (wall - cove)
                    inward = [cx - p[0], cove - y, cz - p[2]]
                ids.append(b.vertex(p, inward, shade(y)))
            facing = unit([-(pts[0][0] + pts[2][0]), 0.5, -(pts[0][2] + pts[2][2])])
            b.triangle(ids[0], ids[1], ids[2], facing)
            b.triangle(ids[0], ids[2], ids[3], facing)
    return b.document("The showroom's cyclorama (tools/meshes/make_meshes.py).")


def offset_outline(outline, d):
    """The outline (counter-clockwise seen from above, x right, z forward) moved d inwards."""
    n = len(outline)
    out = []
    for i in range(n):
        p0, p1, p2 = outline[i - 1], outline[i], outline[(i + 1) % n]
        # Inward normals of the two edges (the outline runs counter-clockwise in x-z).
        def inward(a, b):
            ex, ez = b[0] - a[0], b[1] - a[1]
            length = math.hypot(ex, ez)
            return (-ez / length, ex / length)
        n0, n1 = inward(p0, p1), inward(p1, p2)
        bx, bz = n0[0] + n1[0], n0[1] + n1[1]
        blen = math.hypot(bx, bz)
        bx, bz = bx / blen, bz / blen
        cos_half = bx * n0[0] + bz * n0[1]
        k = d / max(cos_half, 0.2)
        out.append((p1[0] + bx * k, p1[1] + bz * k))
    return out


def guide_arrow():
    """An arrow 1.5 m long pointing along +Z, 0.84 m across the head, 0.16 m thick, its edges
    bevelled; the pivot in its middle."""
    b = MeshBuilder()
    hw_shaft, hw_head, z_tail, z_neck, z_tip = 0.15, 0.42, -0.75, 0.02, 0.75
    outline = [(hw_shaft, z_tail), (hw_shaft, z_neck), (hw_head, z_neck), (0.0, z_tip),
               (-hw_head, z_neck), (-hw_shaft, z_neck), (-hw_shaft, z_tail)]
    # Counter-clockwise seen from above means: turning left along the outline (x right, z fwd).
    area = sum(outline[i][0] * outline[(i + 1) % len(outline)][1] - outline[(i + 1) % len(outline)][0] * outline[i][1]
               for i in range(len(outline)))
    if area < 0:
        outline.reverse()
    bevel, half = 0.045, 0.08
    inner = offset_outline(outline, bevel)
    top, low = half, half - bevel
    # Convex pieces of the face: the shaft and the head.
    def faces(ring, y, normal):
        idx = {p: i for i, p in enumerate(outline)}
        shaft = [ring[idx[(hw_shaft, z_tail)]], ring[idx[(hw_shaft, z_neck)]],
                 ring[idx[(-hw_shaft, z_neck)]], ring[idx[(-hw_shaft, z_tail)]]]
        head = [ring[idx[(hw_head, z_neck)]], ring[idx[(0.0, z_tip)]], ring[idx[(-hw_head, z_neck)]]]
        for piece in (shaft, head):
            b.quad([[p[0], y, p[1]] for p in piece], normal)
    faces(inner, top, [0, 1, 0])
    faces(inner, -top, [0, -1, 0])
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        a, c = outline[i], outline[j]
        ai, ci = inner[i], inner[j]
        ex, ez = c[0] - a[0], c[1] - a[1]
        length = math.hypot(ex, ez)
        out = [ez / length, 0, -ex / length]  # outward (the outline runs counter-clockwise)
        b.quad([[a[0], low, a[1]], [c[0], low, c[1]], [c[0], -low, c[1]], [a[0], -low, a[1]]], out)
        up_bevel = unit([out[0], 1.0, out[2]])
        down_bevel = unit([out[0], -1.0, out[2]])
        b.quad([[ai[0], top, ai[1]], [ci[0], top, ci[1]], [c[0], low, c[1]], [a[0], low, a[1]]], up_bevel)
        b.quad([[ai[0], -top, ai[1]], [ci[0], -top, ci[1]], [c[0], -low, c[1]], [a[0], -low, a[1]]], down_bevel)
    return b.document("")


def light_ring():
    """A glowing band round the turntable's foot: 2.6 m inside, 2.64 m outside, 2 cm tall."""
    b = MeshBuilder()
    segments, inner, outer, top = 48, 2.6, 2.64, 0.02
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        d0, d1 = (math.sin(a0), math.cos(a0)), (math.sin(a1), math.cos(a1))
        p = lambda d, r, y: [d[0] * r, y, d[1] * r]
        b.quad([p(d0, inner, top), p(d1, inner, top), p(d1, outer, top), p(d0, outer, top)], [0, 1, 0])
        mid = (d0[0] + d1[0], 0, d0[1] + d1[1])
        b.quad([p(d0, outer, 0), p(d1, outer, 0), p(d1, outer, top), p(d0, outer, top)], [mid[0], 0, mid[2]])
    return b.document("")


def main():
    meshes = {"Studio Backdrop": studio_backdrop(), "Guide Arrow": guide_arrow(), "Studio Light Ring": light_ring()}
    stale = []
    os.makedirs(OUT, exist_ok=True)
    for name, doc in meshes.items():
        path = os.path.join(OUT, name + ".json")
        text = json.dumps(doc, separators=(",", ":")) + "\n"
        if "--check" in sys.argv:
            if not os.path.exists(path) or open(path).read() != text:
                stale.append(name)
            continue
        with open(path, "w") as f:
            f.write(text)
        print("wrote", path, len(doc["positions"]), "vertices")
    if stale:
        sys.exit("stale meshes (run tools/meshes/make_meshes.py): " + ", ".join(stale))


if __name__ == "__main__":
    main()
