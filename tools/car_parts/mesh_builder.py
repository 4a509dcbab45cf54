"""Low-poly meshes with flat faces and vertex colours, written in the engine's mesh format
(assets/meshes/<name>.json: positions, normals, colors, indices, subMeshes).

Axes as in the game: +X right, +Y up, +Z forward. A face's front is the side its normal
cross(b - a, c - a) points to; every solid below turns its faces away from its centre.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import generated  # noqa: E402  writes the files, or checks them (--check)


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def unit(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 1e-9 else (0.0, 0.0, 0.0)


def centroid(points):
    c = (0.0, 0.0, 0.0)
    for p in points:
        c = add(c, p)
    return mul(c, 1.0 / len(points))


def basis_for(axis):
    """Two unit vectors square to `axis` and to each other."""
    a = unit(axis)
    helper = (0.0, 1.0, 0.0) if abs(a[1]) < 0.9 else (1.0, 0.0, 0.0)
    u = unit(cross(a, helper))
    v = cross(u, a)
    return u, v


def rotate_x(p, degrees):
    """Turns p about +X: a positive angle turns +Z down (the game's pitch)."""
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def rotate_y(p, degrees):
    """Turns p about +Y: a positive angle turns +Z towards +X (the game's yaw)."""
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    return (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)


def rotate_z(p, degrees):
    """Turns p about +Z: a positive angle turns +Y towards -X (the game's roll)."""
    r = math.radians(degrees)
    c, s = math.cos(r), math.sin(r)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


class MeshBuilder:
    def __init__(self, parts=1):
        self.positions = []
        self.normals = []
        self.colors = []
        self.parts = [[] for _ in range(parts)]
        self.transform = None  # optional function applied to every point added

    def _point(self, p):
        return self.transform(p) if self.transform else p

    def poly(self, points, color, outward, part=0):
        """A planar convex polygon, front turned towards `outward` (a direction)."""
        pts = [self._point(p) for p in points]
        if self.transform:
            origin = self._point((0.0, 0.0, 0.0))
            outward = sub(self._point(outward), origin)
        n = cross(sub(pts[1], pts[0]), sub(pts[2], pts[0]))
        if dot(n, outward) < 0:
            pts.reverse()
            n = mul(n, -1)
        if length(n) < 1e-12:
            return
        n = unit(n)
        base = len(self.positions)
        rgba = tuple(color) + ((1.0,) if len(color) == 3 else ())
        for p in pts:
            self.positions.append(p)
            self.normals.append(n)
            self.colors.append(rgba)
        out = self.parts[part]
        for i in range(1, len(pts) - 1):
            out += [base, base + i, base + i + 1]

    def loft(self, rings, color, centre, caps=True, part=0, colors=None):
        """Bands between rings of points of the same size (each a closed loop), and the two
        end caps; faces turned away from `centre` (a point). `colors`, if given, one per band."""
        n = len(rings[0])
        for k in range(len(rings) - 1):
            a, b = rings[k], rings[k + 1]
            band = colors[k] if colors else color
            for i in range(n):
                j = (i + 1) % n
                quad = [a[i], a[j], b[j], b[i]]
                self.poly(quad, band, sub(centroid(quad), centre), part)
        if caps:
            self.poly(rings[0], colors[0] if colors else color, sub(centroid(rings[0]), centre), part)
            self.poly(rings[-1], colors[-1] if colors else color, sub(centroid(rings[-1]), centre), part)

    def box(self, lo, hi, color, part=0):
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        c = mul(add(lo, hi), 0.5)
        bottom = [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]
        top = [(x0, y1, z0), (x1, y1, z0), (x1, y1, z1), (x0, y1, z1)]
        self.loft([bottom, top], color, c, part=part)

    def tapered_box(self, y0, y1, w0, w1, d0, d1, color, z_offset=0.0, part=0):
        """A box standing on y0 up to y1, w and d its full widths (x) and depths (z) at each end."""
        def ring(y, w, d):
            return [(-w / 2, y, z_offset - d / 2), (w / 2, y, z_offset - d / 2),
                    (w / 2, y, z_offset + d / 2), (-w / 2, y, z_offset + d / 2)]
        self.loft([ring(y0, w0, d0), ring(y1, w1, d1)], color, (0, (y0 + y1) / 2, z_offset), part=part)

    def rounded_block(self, centre, size, bevel, color, part=0):
        """A box with its four upright edges cut off: an octagonal prism along Y."""
        cx, cy, cz = centre
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        b = min(bevel, hx * 0.9, hz * 0.9)

        def ring(y):
            return [(cx - hx + b, y, cz - hz), (cx + hx - b, y, cz - hz), (cx + hx, y, cz - hz + b),
                    (cx + hx, y, cz + hz - b), (cx + hx - b, y, cz + hz), (cx - hx + b, y, cz + hz),
                    (cx - hx, y, cz + hz - b), (cx - hx, y, cz - hz + b)]
        self.loft([ring(cy - hy), ring(cy + hy)], color, centre, part=part)

    def cylinder(self, p0, p1, r0, r1, color, segments=8, caps=True, part=0, phase=0.0):
        axis = sub(p1, p0)
        u, v = basis_for(axis)

        def ring(p, r):
            out = []
            for i in range(segments):
                a = 2 * math.pi * (i + phase) / segments
                out.append(add(p, add(mul(u, math.cos(a) * r), mul(v, math.sin(a) * r))))
            return out
        self.loft([ring(p0, r0), ring(p1, r1)], color, mul(add(p0, p1), 0.5), caps, part)

    def ellipsoid(self, centre, radii, color, segments=10, rings=6, part=0, keep=None,
                  colour_of=None):
        """Latitude-longitude ellipsoid. `keep(point)` may drop faces (an open shell);
        `colour_of(point)` may colour faces by where they are."""
        cx, cy, cz = centre
        grid = []
        for r in range(rings + 1):
            lat = math.pi * r / rings - math.pi / 2
            row = []
            for s in range(segments):
                lon = 2 * math.pi * s / segments
                row.append((cx + radii[0] * math.cos(lat) * math.sin(lon), cy + radii[1] * math.sin(lat),
                            cz + radii[2] * math.cos(lat) * math.cos(lon)))
            grid.append(row)
        for r in range(rings):
            for s in range(segments):
                t = (s + 1) % segments
                quad = [grid[r][s], grid[r][t], grid[r + 1][t], grid[r + 1][s]]
                if r == 0:
                    quad = [grid[0][s], grid[1][t], grid[1][s]]
                elif r == rings - 1:
                    quad = [grid[r][s], grid[r][t], grid[r + 1][s]]
                mid = centroid(quad)
                if keep and not keep(mid):
                    continue
                self.poly(quad, colour_of(mid) if colour_of else color, sub(mid, centre), part)

    def torus(self, centre, radius, tube, color, segments=20, sides=6, part=0):
        """A ring in the XY plane round `centre` (the steering wheel's rim)."""
        for s in range(segments):
            a0 = 2 * math.pi * s / segments
            a1 = 2 * math.pi * (s + 1) / segments
            for k in range(sides):
                b0 = 2 * math.pi * k / sides
                b1 = 2 * math.pi * (k + 1) / sides

                def at(a, b):
                    d = (math.sin(a), math.cos(a), 0.0)
                    return add(centre, add(mul(d, radius + tube * math.cos(b)), (0.0, 0.0, tube * math.sin(b))))
                quad = [at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1)]
                mid = centroid(quad)
                ring_mid = add(centre, mul((math.sin((a0 + a1) / 2), math.cos((a0 + a1) / 2), 0.0), radius))
                self.poly(quad, color, sub(mid, ring_mid), part)

    def helix(self, base, axis_len, radius, wire, turns, color, steps_per_turn=8, sides=4, part=0):
        """A coil spring standing on `base` along +Y."""
        steps = int(turns * steps_per_turn)

        def centre_at(i):
            a = 2 * math.pi * i / steps_per_turn
            return (base[0] + math.cos(a) * radius, base[1] + axis_len * i / steps, base[2] + math.sin(a) * radius)
        prev = None
        for i in range(steps + 1):
            c = centre_at(i)
            tangent = unit(sub(centre_at(i + 1), centre_at(i - 1)))
            u, v = basis_for(tangent)
            ring = [add(c, add(mul(u, math.cos(2 * math.pi * k / sides) * wire),
                               mul(v, math.sin(2 * math.pi * k / sides) * wire))) for k in range(sides)]
            if prev is not None:
                pc, pr = prev
                for k in range(sides):
                    j = (k + 1) % sides
                    quad = [pr[k], pr[j], ring[j], ring[k]]
                    self.poly(quad, color, sub(centroid(quad), mul(add(pc, c), 0.5)), part)
            prev = (c, ring)

    def document(self):
        def r(v):
            return round(v, 4)
        indices = []
        sub_meshes = []
        for part in self.parts:
            sub_meshes.append([len(indices), len(part)])
            indices += part
        doc = {"positions": [[r(x) for x in p] for p in self.positions],
               "normals": [[r(x) for x in n] for n in self.normals],
               "colors": [[r(x) for x in c] for c in self.colors],
               "indices": indices}
        if len(self.parts) > 1:
            doc["subMeshes"] = sub_meshes
        return doc


def write_mesh(path, builder):
    generated.write(path, json.dumps(builder.document(), separators=(",", ":")) + "\n")
