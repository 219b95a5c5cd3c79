#!/usr/bin/env python3
"""Builds the game's low-poly 3D models and writes them as binary glTF (.glb) into assets/meshes/.

Standard library only. Run from anywhere:
    python3 tools/models/make_models.py            # writes every model
    python3 tools/models/make_models.py --list     # prints each file with its meshes, nodes and bounds

Shapes are authored in the game's own frame (x right, y up, z forward, metres; a player is about 1.6 m
tall) and mirrored in x on the way out, because glTF is right-handed and the game's loader mirrors x
back. Every face gets its own vertices and normal (flat shading) and every colour is one primitive with
a base colour material; the same colour is also written per vertex so a single vertex-colour material
can draw a whole mesh in one call. Colours are picked in sRGB below and stored linear, as glTF wants.
Empty named nodes mark the points a template needs (where the player stands, where the label floats,
the muzzle, the key slots). The output is deterministic: running the tool again rewrites identical files.
"""
import json
import math
import os
import random
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "meshes")

# One palette for everything, in sRGB 0..255: bright, slightly cool, casual.
PALETTE = {
    "Snow": (240, 247, 255),
    "SnowShade": (205, 224, 246),
    "Ice": (150, 222, 250),
    "Rock": (128, 134, 156),
    "RockDark": (96, 100, 124),
    "Wood": (204, 136, 78),
    "WoodDark": (150, 92, 50),
    "Teal": (28, 184, 176),
    "TealDark": (16, 128, 134),
    "Coral": (255, 112, 96),
    "Yellow": (255, 208, 64),
    "Gold": (255, 190, 40),
    "GoldDark": (214, 140, 24),
    "Magenta": (236, 56, 170),
    "Cyan": (52, 220, 244),
    "Purple": (140, 96, 220),
    "Steel": (160, 172, 188),
    "SteelDark": (92, 102, 120),
    "Skin": (255, 208, 172),
    "Cheek": (255, 150, 150),
    "Ink": (34, 32, 48),
    "Cream": (255, 244, 220),
    "Red": (232, 64, 56),
    "Blue": (64, 124, 232),
    "Ember": (255, 140, 30),
    "Ground": (150, 166, 190),
    "GroundEdge": (112, 124, 150),
    "Highlight": (255, 255, 255),
}


def srgb_to_linear(c):
    c /= 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def colour(name):
    r, g, b = PALETTE[name]
    return (srgb_to_linear(r), srgb_to_linear(g), srgb_to_linear(b), 1.0)


# --- vector helpers -------------------------------------------------------------------------------

def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length) if length > 1e-12 else (0.0, 1.0, 0.0)


def centroid(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


def rotation(euler):
    """3x3 matrix of Euler degrees applied about z, then x, then y (the game's order)."""
    rx, ry, rz = (math.radians(a) for a in euler)
    cx, sx, cy, sy, cz, sz = math.cos(rx), math.sin(rx), math.cos(ry), math.sin(ry), math.cos(rz), math.sin(rz)
    mz = ((cz, -sz, 0), (sz, cz, 0), (0, 0, 1))
    mx = ((1, 0, 0), (0, cx, -sx), (0, sx, cx))
    my = ((cy, 0, sy), (0, 1, 0), (-sy, 0, cy))

    def mm(a, b):
        return tuple(tuple(sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)) for i in range(3))
    return mm(my, mm(mx, mz))


def apply(m, p):
    return (m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2],
            m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
            m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2])


def place(points, pos=(0, 0, 0), rot=(0, 0, 0)):
    m = rotation(rot)
    return [add(apply(m, p), pos) for p in points]


# --- meshes ---------------------------------------------------------------------------------------

class Mesh:
    """Triangles grouped by palette colour; every triangle carries its own normal."""

    def __init__(self, name):
        self.name = name
        self.groups = {}  # colour name -> list of (corners, normal, uvs or None)
        self.uv_box = None  # (min x, min z, max x, max z): planar uvs over the ground plane when set

    def tri(self, colour_name, a, b, c, normal=None):
        n = normal or normalize(cross(sub(b, a), sub(c, a)))
        self.groups.setdefault(colour_name, []).append(((a, b, c), n))

    def poly(self, colour_name, points, away_from=None):
        """A planar-ish polygon as a fan; turned to face away from `away_from` when given."""
        pts = [p for i, p in enumerate(points) if i == 0 or p != points[i - 1]]
        if len(pts) > 1 and pts[0] == pts[-1]:
            pts.pop()
        if len(pts) < 3:
            return
        n = (0.0, 0.0, 0.0)
        for i in range(len(pts)):  # Newell's normal: robust for slightly bent quads
            a, b = pts[i], pts[(i + 1) % len(pts)]
            n = add(n, ((a[1] - b[1]) * (a[2] + b[2]), (a[2] - b[2]) * (a[0] + b[0]), (a[0] - b[0]) * (a[1] + b[1])))
        if away_from is not None and dot(n, sub(centroid(pts), away_from)) < 0:
            pts.reverse()
        for i in range(1, len(pts) - 1):
            a, b, c = pts[0], pts[i], pts[i + 1]
            if dot(cross(sub(b, a), sub(c, a)), cross(sub(b, a), sub(c, a))) > 1e-14:
                self.tri(colour_name, a, b, c)

    def bounds(self):
        pts = [p for tris in self.groups.values() for t in tris for p in t[0]]
        lo = tuple(min(p[i] for p in pts) for i in range(3))
        hi = tuple(max(p[i] for p in pts) for i in range(3))
        return lo, hi


def loft(mesh, colour_name, rings, cap_bottom=True, cap_top=True, centre=None, side_colour=None,
         cap_colour=None):
    """Closed solid through rings of points (same count each, or a single apex point); faces are turned
    outward from the solid's centre, which suits convex and star-shaped pieces."""
    pts = [p for ring in rings for p in ring]
    mid = centre or centroid(pts)
    side = side_colour or colour_name
    for r0, r1 in zip(rings, rings[1:]):
        n = max(len(r0), len(r1))
        for i in range(n):
            j = (i + 1) % n
            quad = [r0[i % len(r0)], r0[j % len(r0)], r1[j % len(r1)], r1[i % len(r1)]]
            mesh.poly(side, quad, mid)
    if cap_bottom and len(rings[0]) > 2:
        mesh.poly(cap_colour or colour_name, list(rings[0]), mid)
    if cap_top and len(rings[-1]) > 2:
        mesh.poly(cap_colour or colour_name, list(rings[-1]), mid)


def ring(radius, y, sides, phase=0.0, rx=None):
    rz = radius
    rx = radius if rx is None else rx
    return [(rx * math.sin(phase + 2 * math.pi * i / sides), y, rz * math.cos(phase + 2 * math.pi * i / sides))
            for i in range(sides)]


def box(mesh, colour_name, centre, size, rot=(0, 0, 0), top_scale=(1.0, 1.0), top_colour=None):
    """A box (optionally tapered towards its top) centred at `centre`."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    tx, tz = hx * top_scale[0], hz * top_scale[1]
    bottom = [(-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz), (-hx, -hy, hz)]
    top = [(-tx, hy, -tz), (tx, hy, -tz), (tx, hy, tz), (-tx, hy, tz)]
    bottom, top = place(bottom, centre, rot), place(top, centre, rot)
    mid = centroid(bottom + top)
    for i in range(4):
        j = (i + 1) % 4
        mesh.poly(colour_name, [bottom[i], bottom[j], top[j], top[i]], mid)
    mesh.poly(colour_name, bottom, mid)
    mesh.poly(top_colour or colour_name, top, mid)


def cylinder(mesh, colour_name, base, radius, height, sides=10, rot=(0, 0, 0), top_radius=None,
             cap_colour=None, phase=None):
    """A prism or frustum along the local y axis from `base` (after `rot`)."""
    ph = math.pi / sides if phase is None else phase
    r0 = place(ring(radius, 0.0, sides, ph), base, rot)
    r1 = place(ring(radius if top_radius is None else top_radius, height, sides, ph), base, rot)
    loft(mesh, colour_name, [r0, r1], cap_colour=cap_colour)


def rock(mesh, colour_name, centre, size, seed, flat_bottom=True):
    """A lumpy low-poly boulder: a jittered icosahedron, squashed to `size` and cut flat at its base."""
    rnd = random.Random(seed)
    t = (1 + math.sqrt(5)) / 2
    verts = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
             (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    pts = []
    for v in verts:
        n = normalize(v)
        k = 0.82 + 0.3 * rnd.random()
        p = (n[0] * k * size[0] / 2, n[1] * k * size[1] / 2, n[2] * k * size[2] / 2)
        if flat_bottom:
            p = (p[0], max(p[1], -size[1] * 0.18), p[2])
        pts.append(add(p, centre))
    for f in faces:
        mesh.poly(colour_name, [pts[f[0]], pts[f[1]], pts[f[2]]], centre)


def snow_cap(mesh, centre, size, seed, sides=7):
    """A soft heap of snow: a low dome of two rings and a top."""
    rnd = random.Random(seed)
    rx, h, rz = size[0] / 2, size[1], size[2] / 2
    base, mid = [], []
    for i in range(sides):
        a = 2 * math.pi * i / sides + 0.3
        k = 0.9 + 0.2 * rnd.random()
        base.append(add(centre, (rx * k * math.sin(a), 0.0, rz * k * math.cos(a))))
        mid.append(add(centre, (rx * 0.75 * k * math.sin(a + 0.2), h * 0.65, rz * 0.75 * k * math.cos(a + 0.2))))
    top = [add(centre, (0.0, h, 0.0))]
    loft(mesh, "Snow", [base, mid, top], centre=add(centre, (0, h * 0.2, 0)))


def gem(mesh, colour_name, centre, radius, height, sides=8, table=0.55, crown=0.32, facet_colour=None):
    """A brilliant cut around the local y axis: a table, a crown, the girdle and a pointed pavilion."""
    girdle_y = height * (0.5 - crown)
    bottom = [add(centre, (0.0, -height / 2, 0.0))]
    girdle = [add(centre, p) for p in ring(radius, girdle_y - height * 0.04, sides, math.pi / sides)]
    girdle2 = [add(centre, p) for p in ring(radius, girdle_y + height * 0.04, sides, math.pi / sides)]
    top = [add(centre, p) for p in ring(radius * table, height / 2, sides, 0.0)]
    mid = centre
    for i in range(sides):  # pavilion
        j = (i + 1) % sides
        mesh.poly(colour_name, [bottom[0], girdle[i], girdle[j]], mid)
        mesh.poly(facet_colour or colour_name, [girdle[i], girdle[j], girdle2[j], girdle2[i]], mid)
    for i in range(sides):  # crown: kite facets between the girdle and the table
        j = (i + 1) % sides
        mesh.poly(facet_colour or colour_name, [girdle2[i], girdle2[j], top[j]], mid)
        mesh.poly(colour_name, [girdle2[i], top[j], top[i]], mid)
    mesh.poly(facet_colour or colour_name, top, mid)


class Model:
    """One .glb file: meshes and a node tree (nodes may carry a mesh or just mark a point)."""

    def __init__(self, name):
        self.name = name
        self.meshes = []
        self.nodes = []  # dicts: name, mesh (index or None), translation, rotation (xyzw), parent

    def mesh(self, name):
        m = Mesh(name)
        self.meshes.append(m)
        return m

    def node(self, name, mesh=None, at=(0, 0, 0), parent=None, euler=None):
        q = None
        if euler is not None:
            q = quaternion(euler)
        self.nodes.append({"name": name, "mesh": None if mesh is None else self.meshes.index(mesh),
                           "translation": at, "rotation": q, "parent": parent})
        return len(self.nodes) - 1

    def single(self, mesh):
        """The common case: one mesh on one root node, plus point nodes added later."""
        return self.node(mesh.name, mesh)


def quaternion(euler):
    """Euler degrees (z, then x, then y) as a quaternion (x, y, z, w) in the game's frame."""
    def axis(angle, i):
        h = math.radians(angle) / 2
        q = [0.0, 0.0, 0.0, math.cos(h)]
        q[i] = math.sin(h)
        return q

    def qmul(a, b):
        ax, ay, az, aw = a
        bx, by, bz, bw = b
        return [aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz]
    return qmul(axis(euler[1], 1), qmul(axis(euler[0], 0), axis(euler[2], 2)))


# --- GLB writer -----------------------------------------------------------------------------------

def to_gltf(p):
    return (-p[0], p[1], p[2])


def write_glb(model, path):
    bin_data = bytearray()
    views, accessors, materials, gltf_meshes = [], [], [], []
    material_index = {}

    def blob(data, target):
        while len(bin_data) % 4:
            bin_data.append(0)
        views.append({"buffer": 0, "byteOffset": len(bin_data), "byteLength": len(data), "target": target})
        bin_data.extend(data)
        return len(views) - 1

    for mesh in model.meshes:
        primitives = []
        for colour_name in sorted(mesh.groups):
            pos, nrm, col, uvs, idx = [], [], [], [], []
            seen = {}
            rgba = colour(colour_name)
            for corners, n in mesh.groups[colour_name]:
                a, b, c = (to_gltf(p) for p in corners)
                ng = to_gltf(n)
                # glTF front faces wind counter-clockwise: after the mirror the order must flip.
                if dot(cross(sub(b, a), sub(c, a)), ng) < 0:
                    b, c = c, b
                for p in (a, b, c):
                    # Corners of one flat face share a vertex; faces that meet at an edge do not,
                    # because their normals differ.
                    key = tuple(round(x, 5) for x in p + ng)
                    if key not in seen:
                        seen[key] = len(pos)
                        pos.append(p)
                        nrm.append(ng)
                        col.append(rgba)
                        if mesh.uv_box:
                            x0, z0, x1, z1 = mesh.uv_box
                            # u follows the game's x (the mirrored glTF -x); v runs down the image from +z.
                            uvs.append(((-p[0] - x0) / (x1 - x0), 1.0 - (p[2] - z0) / (z1 - z0)))
                    idx.append(seen[key])
            if len(pos) > 65535:
                raise SystemExit(f"{model.name}/{mesh.name}: too many vertices for 16-bit indices")
            attributes = {}
            v = blob(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
            lo = [min(p[i] for p in pos) for i in range(3)]
            hi = [max(p[i] for p in pos) for i in range(3)]
            accessors.append({"bufferView": v, "componentType": 5126, "count": len(pos), "type": "VEC3",
                              "min": lo, "max": hi})
            attributes["POSITION"] = len(accessors) - 1
            v = blob(b"".join(struct.pack("<3f", *n) for n in nrm), 34962)
            accessors.append({"bufferView": v, "componentType": 5126, "count": len(nrm), "type": "VEC3"})
            attributes["NORMAL"] = len(accessors) - 1
            v = blob(b"".join(struct.pack("<4f", *c) for c in col), 34962)
            accessors.append({"bufferView": v, "componentType": 5126, "count": len(col), "type": "VEC4"})
            attributes["COLOR_0"] = len(accessors) - 1
            if uvs:
                v = blob(b"".join(struct.pack("<2f", *t) for t in uvs), 34962)
                accessors.append({"bufferView": v, "componentType": 5126, "count": len(uvs), "type": "VEC2"})
                attributes["TEXCOORD_0"] = len(accessors) - 1
            v = blob(b"".join(struct.pack("<H", i) for i in idx), 34963)
            accessors.append({"bufferView": v, "componentType": 5123, "count": len(idx), "type": "SCALAR"})
            if colour_name not in material_index:
                material_index[colour_name] = len(materials)
                materials.append({"name": colour_name, "pbrMetallicRoughness": {
                    "baseColorFactor": [round(x, 6) for x in rgba], "metallicFactor": 0.0,
                    "roughnessFactor": 0.85}})
            primitives.append({"attributes": attributes, "indices": len(accessors) - 1,
                               "material": material_index[colour_name], "mode": 4})
        gltf_meshes.append({"name": mesh.name, "primitives": primitives})

    nodes = []
    for n in model.nodes:
        node = {"name": n["name"]}
        if n["mesh"] is not None:
            node["mesh"] = n["mesh"]
        t = n["translation"]
        if any(abs(x) > 0 for x in t):
            node["translation"] = [round(x, 6) for x in to_gltf(t)]
        if n["rotation"] is not None:
            x, y, z, w = n["rotation"]
            # Mirroring x keeps a rotation's x component and negates y and z.
            node["rotation"] = [round(x, 7), round(-y, 7), round(-z, 7), round(w, 7)]
        nodes.append(node)
    for i, n in enumerate(model.nodes):
        if n["parent"] is not None:
            nodes[n["parent"]].setdefault("children", []).append(i)
    roots = [i for i, n in enumerate(model.nodes) if n["parent"] is None]

    doc = {
        "asset": {"version": "2.0", "generator": "Pellow tools/models/make_models.py"},
        "scene": 0,
        "scenes": [{"name": model.name, "nodes": roots}],
        "nodes": nodes,
        "meshes": gltf_meshes,
        "materials": materials,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(bin_data)}],
    }
    js = json.dumps(doc, separators=(",", ":"), sort_keys=False).encode("utf-8")
    js += b" " * ((4 - len(js) % 4) % 4)
    while len(bin_data) % 4:
        bin_data.append(0)
    total = 12 + 8 + len(js) + 8 + len(bin_data)
    with open(path, "wb") as out:
        out.write(struct.pack("<III", 0x46546C67, 2, total))
        out.write(struct.pack("<II", len(js), 0x4E4F534A) + js)
        out.write(struct.pack("<II", len(bin_data), 0x004E4942) + bytes(bin_data))


# --- the player figure ------------------------------------------------------------------------------
# Each rig part is its own mesh with its origin at its joint, so the animator turns it about that joint.
HIP_Y, NECK_Y, SHOULDER_Y = 0.58, 1.10, 1.02
HIP_X, SHOULDER_X = 0.12, 0.31


def build_player():
    model = Model("Player")
    body = model.mesh("Body")  # from the hips up to the neck
    box(body, "Coral", (0, 0.28, 0), (0.48, 0.46, 0.32), top_scale=(0.9, 0.9))
    box(body, "WoodDark", (0, 0.05, 0), (0.5, 0.1, 0.34))  # belt
    box(body, "Gold", (0, 0.05, 0.175), (0.1, 0.07, 0.02))  # buckle
    box(body, "Cream", (0, 0.3, 0.155), (0.05, 0.36, 0.02))  # zip
    box(body, "Yellow", (0, 0.5, 0), (0.44, 0.08, 0.3))  # scarf
    box(body, "Yellow", (0.12, 0.33, 0.17), (0.1, 0.26, 0.03), rot=(-8, 0, 6))  # scarf end

    head = model.mesh("Head")  # from the neck up: a rounded block with a beanie
    rings = [place(ring(0.16, 0.02, 8, math.pi / 8, 0.19), (0, 0, 0)),
             place(ring(0.19, 0.10, 8, math.pi / 8, 0.21), (0, 0, 0)),
             place(ring(0.19, 0.26, 8, math.pi / 8, 0.21), (0, 0, 0)),
             place(ring(0.16, 0.32, 8, math.pi / 8, 0.18), (0, 0, 0))]
    loft(head, "Skin", rings)
    loft(head, "Teal", [ring(0.205, 0.25, 8, math.pi / 8, 0.225), ring(0.205, 0.32, 8, math.pi / 8, 0.225),
                        ring(0.15, 0.42, 8, math.pi / 8, 0.16), ring(0.06, 0.46, 8, math.pi / 8, 0.06)])
    rock(head, "Snow", (0, 0.49, 0), (0.11, 0.1, 0.11), seed=7, flat_bottom=False)  # pom-pom
    face_z = 0.19 * math.cos(math.pi / 8)  # the flat front of the octagonal head
    for side in (-1, 1):
        box(head, "Ink", (side * 0.075, 0.17, face_z + 0.005), (0.045, 0.065, 0.03))  # eyes
        box(head, "Snow", (side * 0.068, 0.185, face_z + 0.022), (0.015, 0.018, 0.005))  # glints
        box(head, "Cheek", (side * 0.125, 0.11, face_z - 0.005), (0.05, 0.03, 0.02))
    box(head, "Coral", (0, 0.125, face_z + 0.015), (0.035, 0.03, 0.03))  # nose

    def arm(name, side):
        m = model.mesh(name)
        box(m, "Coral", (side * 0.01, -0.17, 0), (0.14, 0.38, 0.15), top_scale=(1.1, 1.1))
        box(m, "Cream", (side * 0.01, -0.37, 0), (0.135, 0.05, 0.14))  # cuff
        box(m, "Yellow", (side * 0.01, -0.45, 0.01), (0.13, 0.12, 0.14))  # mitten
        return m

    def leg(name):
        m = model.mesh(name)
        box(m, "Blue", (0, -0.24, 0), (0.18, 0.42, 0.2))
        box(m, "Ink", (0, -0.52, 0.03), (0.2, 0.12, 0.28))  # boot
        box(m, "Cream", (0, -0.455, 0.0), (0.205, 0.04, 0.21))  # boot cuff
        return m

    arm_l, arm_r, leg_l, leg_r = arm("ArmL", -1), arm("ArmR", 1), leg("LegL"), leg("LegR")

    bag = model.mesh("Bag")  # the basket on the back; its origin is the tray floor, where gems stack
    box(bag, "WoodDark", (0, -0.03, 0), (0.46, 0.06, 0.3))  # tray
    for x in (-0.22, 0.22):
        box(bag, "Wood", (x, 0.03, 0), (0.04, 0.1, 0.3))
    box(bag, "Wood", (0, 0.03, -0.14), (0.46, 0.1, 0.03))  # lip
    box(bag, "Wood", (0, 0.26, 0.16), (0.42, 0.58, 0.04))  # back board
    box(bag, "Teal", (0, 0.18, 0.2), (0.32, 0.3, 0.05))  # pad against the jacket
    for x in (-0.19, 0.19):  # straps over the shoulders
        box(bag, "TealDark", (x, 0.43, 0.3), (0.05, 0.04, 0.18))

    figure = model.node("Figure")
    model.node("Body", body, (0, HIP_Y, 0), figure)
    model.node("Head", head, (0, NECK_Y, 0), figure)
    model.node("ArmL", arm_l, (-SHOULDER_X, SHOULDER_Y, 0), figure)
    model.node("ArmR", arm_r, (SHOULDER_X, SHOULDER_Y, 0), figure)
    model.node("LegL", leg_l, (-HIP_X, HIP_Y, 0), figure)
    model.node("LegR", leg_r, (HIP_X, HIP_Y, 0), figure)
    model.node("WeaponRoot", None, (0.3, 0.78, 0.28), figure)  # the right mitten held forward
    bag_root = model.node("BagRoot", None, (0, 0.7, -0.38))
    model.node("Bag", bag, (0, 0, 0), bag_root)
    return model


# --- guns: origin on the barrel axis above the grip, muzzle at +z -------------------------------------

def aim(model, root, z):
    # The fire leaves along the aim's up axis, so the point is turned to put its up on +z.
    model.node("Aim", None, (0, 0, z), root, euler=(90, 0, 0))


def build_flamer():
    model = Model("Flamer")
    m = model.mesh("Flamer")
    box(m, "Teal", (0, 0, 0.02), (0.12, 0.12, 0.3))
    box(m, "WoodDark", (0, -0.1, -0.02), (0.07, 0.16, 0.08), rot=(-12, 0, 0))  # grip
    cylinder(m, "Red", (0, -0.02, -0.14), 0.065, 0.2, sides=8, rot=(90, 0, 0), cap_colour="Coral")  # tank
    cylinder(m, "Steel", (0, 0, 0.17), 0.03, 0.3, sides=8, rot=(90, 0, 0))
    cylinder(m, "SteelDark", (0, 0, 0.45), 0.035, 0.08, sides=8, rot=(90, 0, 0), top_radius=0.05)
    box(m, "Yellow", (0, 0.075, 0.05), (0.03, 0.03, 0.16))  # sight
    root = model.single(m)
    aim(model, root, 0.53)
    return model


def build_torch():
    model = Model("Torch")
    m = model.mesh("Torch")
    box(m, "Coral", (0, 0, 0.05), (0.15, 0.15, 0.42))
    box(m, "WoodDark", (0, -0.12, -0.04), (0.08, 0.18, 0.09), rot=(-12, 0, 0))
    box(m, "WoodDark", (0, -0.09, 0.2), (0.06, 0.12, 0.07))  # fore grip
    cylinder(m, "Yellow", (0, 0.14, -0.2), 0.075, 0.4, sides=8, rot=(90, 0, 0), cap_colour="GoldDark")
    for z in (-0.12, 0.12):
        box(m, "SteelDark", (0, 0.085, z), (0.05, 0.04, 0.04))  # tank clamps
    cylinder(m, "Steel", (0, 0, 0.26), 0.04, 0.4, sides=8, rot=(90, 0, 0))
    for z in (0.38, 0.5):
        cylinder(m, "SteelDark", (0, 0, z), 0.05, 0.03, sides=8, rot=(90, 0, 0))  # cooling rings
    cylinder(m, "SteelDark", (0, 0, 0.66), 0.045, 0.1, sides=8, rot=(90, 0, 0), top_radius=0.075)
    root = model.single(m)
    aim(model, root, 0.76)
    return model


def build_inferno():
    model = Model("Inferno")
    m = model.mesh("Inferno")
    box(m, "Purple", (0, 0, 0.05), (0.24, 0.18, 0.46))
    box(m, "Gold", (0, 0.095, 0.05), (0.18, 0.02, 0.3))
    box(m, "WoodDark", (0, -0.15, -0.06), (0.09, 0.2, 0.1), rot=(-12, 0, 0))
    box(m, "WoodDark", (0, -0.12, 0.22), (0.07, 0.14, 0.08))
    for x in (-0.075, 0.075):  # twin tanks on the back and twin barrels
        cylinder(m, "Red", (x, 0.04, -0.42), 0.07, 0.3, sides=8, rot=(90, 0, 0), cap_colour="Coral")
        cylinder(m, "Steel", (x, 0, 0.28), 0.042, 0.46, sides=8, rot=(90, 0, 0))
        cylinder(m, "SteelDark", (x, 0, 0.5), 0.052, 0.04, sides=8, rot=(90, 0, 0))
        cylinder(m, "SteelDark", (x, 0, 0.72), 0.048, 0.1, sides=8, rot=(90, 0, 0), top_radius=0.07)
    box(m, "SteelDark", (0, 0, 0.62), (0.2, 0.05, 0.05))  # barrel brace
    root = model.single(m)
    aim(model, root, 0.82)
    return model


# --- camp buildings: front (counter, label) towards -z, the player stands on the -x side --------------

def camp_points(model, root, item=None):
    if item is not None:
        model.node("ItemPoint", None, item, root)
    model.node("PlayerPoint", None, (-1.6, 0, 0), root)
    model.node("WorldUIPoint", None, (0, 0, -1.5), root)


def striped_awning(m, colours, width, depth, y_back, y_front, z_back, stripes=6, thickness=0.05):
    """A sloping cloth roof of alternating stripes running front to back, with a scalloped front edge."""
    w = width / stripes
    for i in range(stripes):
        x0 = -width / 2 + i * w
        c = colours[i % len(colours)]
        back_lo, front_lo = (y_back, z_back), (y_front, z_back - depth)
        pts_bottom = [(x0, back_lo[0], back_lo[1]), (x0 + w, back_lo[0], back_lo[1]),
                      (x0 + w, front_lo[0], front_lo[1]), (x0, front_lo[0], front_lo[1])]
        pts_top = [add(p, (0, thickness, 0)) for p in pts_bottom]
        loft(m, c, [pts_bottom, pts_top])
        # A flap hanging from the front edge.
        flap = [(x0, y_front, z_back - depth), (x0 + w, y_front, z_back - depth),
                (x0 + w * 0.5, y_front - 0.16, z_back - depth)]
        loft(m, c, [flap, [add(p, (0, 0, 0.02)) for p in flap]])


def build_gems_exchanger():
    model = Model("GemsToGoldExchanger")
    m = model.mesh("GemsToGoldExchanger")  # a market stall: wooden counter, striped awning, gem sign
    box(m, "Wood", (0, 0.45, -0.2), (2.0, 0.9, 0.7), top_colour="WoodDark")
    box(m, "Cream", (0, 0.93, -0.2), (2.06, 0.06, 0.76))  # counter top
    for x in (-0.6, 0.0, 0.6):
        box(m, "WoodDark", (x, 0.45, -0.56), (0.05, 0.8, 0.02))  # planks of the front
    box(m, "WoodDark", (0, 0.9, 0.55), (2.0, 1.8, 0.12))  # back wall
    for x in (-0.97, 0.97):
        box(m, "WoodDark", (x, 1.15, -0.52), (0.1, 2.3, 0.1))  # front posts
        box(m, "WoodDark", (x, 1.3, 0.5), (0.1, 2.6, 0.1))  # back posts
    striped_awning(m, ["Magenta", "Cream"], 2.3, 1.35, 2.62, 2.22, 0.62)
    # Wares: a bowl of gems on the counter and a sack of coins.
    cylinder(m, "WoodDark", (-0.5, 0.96, -0.25), 0.26, 0.1, sides=8, top_radius=0.32)
    for i, (x, z) in enumerate([(-0.58, -0.3), (-0.42, -0.2), (-0.5, -0.12), (-0.46, -0.34)]):
        gem(m, "Magenta" if i % 2 else "Purple", (x, 1.1, z), 0.07, 0.1, sides=6)
    cylinder(m, "Gold", (0.5, 0.96, -0.22), 0.18, 0.1, sides=8)
    cylinder(m, "GoldDark", (0.5, 1.06, -0.22), 0.16, 0.04, sides=8)
    # Sign on the roof: a gem turning into a coin.
    box(m, "Cream", (0, 2.9, 0.45), (1.1, 0.5, 0.08))
    gem(m, "Magenta", (-0.3, 2.9, 0.39), 0.14, 0.22, sides=6)
    box(m, "Ink", (0, 2.9, 0.4), (0.16, 0.05, 0.02))
    box(m, "Ink", (0.06, 2.9, 0.4), (0.06, 0.12, 0.02), rot=(0, 0, 45))
    cylinder(m, "Gold", (0.3, 2.9, 0.41), 0.14, 0.04, sides=10, rot=(-90, 0, 0))
    root = model.single(m)
    camp_points(model, root, item=(0, 1.1, -0.3))
    return model


def build_gears_exchanger():
    model = Model("GoldToGearsExchanger")
    m = model.mesh("GoldToGearsExchanger")  # a machine: steel cabinet, hopper on top, a big gear
    box(m, "Teal", (0, 0.7, 0.05), (1.7, 1.4, 1.2), top_colour="TealDark")
    box(m, "SteelDark", (0, 0.06, 0.05), (1.8, 0.12, 1.3))  # plinth
    box(m, "Steel", (0, 0.85, -0.57), (1.3, 0.9, 0.06))  # front panel
    box(m, "Ink", (0.35, 0.5, -0.61), (0.5, 0.22, 0.04))  # output slot
    box(m, "SteelDark", (0.35, 0.36, -0.72), (0.56, 0.05, 0.26), rot=(-15, 0, 0))  # chute
    cylinder(m, "SteelDark", (0, 1.4, 0.1), 0.32, 0.2, sides=8)  # hopper neck
    cylinder(m, "Steel", (0, 1.6, 0.1), 0.3, 0.45, sides=8, top_radius=0.55, cap_colour="Ink")  # hopper
    cylinder(m, "Gold", (0, 2.05, 0.1), 0.56, 0.06, sides=8)  # hopper rim
    # The big gear on the front and two pipes on the side.
    gear_shape(m, (-0.3, 0.95, -0.63), 0.3, 0.06, teeth=8, body="Yellow", hub="GoldDark")
    for z in (-0.2, 0.3):
        cylinder(m, "Steel", (0.85, 0.4, z), 0.07, 1.6, sides=6)
        cylinder(m, "Coral", (0.85, 2.0, z), 0.09, 0.12, sides=6)
    box(m, "Red", (-0.55, 1.3, -0.61), (0.12, 0.12, 0.04))  # lamp
    box(m, "Yellow", (-0.35, 1.3, -0.61), (0.12, 0.12, 0.04))
    root = model.single(m)
    camp_points(model, root, item=(0, 1.95, 0.1))
    return model


def gear_shape(m, centre, radius, thickness, teeth=8, body="Steel", hub="SteelDark", rot=(-90, 0, 0)):
    """A cog with square teeth and a raised hub; built around y, then turned by `rot` (the default
    stands it up facing -z)."""
    part = Mesh("cog")
    cylinder(part, body, (0, -thickness / 2, 0), radius * 0.8, thickness, sides=teeth * 2)
    for i in range(teeth):
        a = 360.0 * i / teeth
        tip = apply(rotation((0, a, 0)), (0, 0, radius * 0.86))
        box(part, body, tip, (radius * 0.34, thickness, radius * 0.32), rot=(0, a, 0), top_scale=(1.0, 1.0))
    cylinder(part, hub, (0, -thickness * 0.75, 0), radius * 0.32, thickness * 1.5, sides=8)
    cylinder(part, "Ink", (0, -thickness * 0.8, 0), radius * 0.12, thickness * 1.6, sides=6)
    merge(m, part, centre, rot)


def merge(dst, src, pos=(0, 0, 0), rot=(0, 0, 0)):
    """Copies every triangle of `src` into `dst`, turned by `rot` and moved by `pos`."""
    r = rotation(rot)
    for colour_name, tris in src.groups.items():
        for corners, n in tris:
            a, b, c = (add(apply(r, p), pos) for p in corners)
            dst.tri(colour_name, a, b, c, normalize(apply(r, n)))


def hut(m, wall, roof, trim, width=2.2, depth=1.8, wall_h=1.7, roof_h=0.8):
    """Walls with a serving window in the front and a pitched roof with gables along x."""
    box(m, wall, (0, wall_h / 2, 0), (width, wall_h, depth))
    box(m, trim, (0, 0.06, 0), (width + 0.08, 0.12, depth + 0.08))  # footing
    box(m, "Ink", (0, 1.15, -depth / 2 - 0.005), (1.2, 0.6, 0.02))  # window opening
    box(m, trim, (0, 0.83, -depth / 2 - 0.1), (1.4, 0.07, 0.24))  # sill / counter
    for x in (-0.62, 0.62):
        box(m, trim, (x, 1.15, -depth / 2 - 0.02), (0.08, 0.7, 0.04))
    # Roof: two slopes meeting at a ridge along x, overhanging a little.
    ov = 0.15
    hx, hz = width / 2 + ov, depth / 2 + ov
    y0, y1 = wall_h, wall_h + roof_h
    for sgn in (-1, 1):
        slab = [(-hx, y0 - 0.05, sgn * hz), (hx, y0 - 0.05, sgn * hz), (hx, y1, 0), (-hx, y1, 0)]
        loft(m, roof, [slab, [add(p, (0, 0.1, 0)) for p in slab]])
    for x in (-width / 2, width / 2):  # gables
        gable = [(x, y0, -depth / 2), (x, y0, depth / 2), (x, y1 - 0.02, 0)]
        loft(m, wall, [gable, [add(p, (-0.01 if x < 0 else 0.01, 0, 0)) for p in gable]])


def build_bonus_shop():
    model = Model("BonusShop")
    m = model.mesh("BonusShop")
    hut(m, "Cream", "Coral", "Wood")
    striped_awning(m, ["Yellow", "Coral"], 1.7, 0.6, 1.68, 1.5, -0.9, stripes=5)
    # Sign on the ridge: a yellow star in a coral badge.
    cylinder(m, "Coral", (0, 2.95, 0.02), 0.36, 0.08, sides=10, rot=(-90, 0, 0))
    star = Mesh("star")
    outline = []
    for i in range(10):
        r = 0.28 if i % 2 == 0 else 0.12
        a = math.pi * i / 5
        outline.append((r * math.sin(a), r * math.cos(a), 0.0))
    for i in range(10):  # a star as ten thin wedges around its centre (each convex)
        j = (i + 1) % 10
        loft(star, "Yellow", [[(0, 0, 0), outline[i], outline[j]],
                              [(0, 0, -0.04), add(outline[i], (0, 0, -0.04)), add(outline[j], (0, 0, -0.04))]])
    merge(m, star, (0, 2.95, -0.06))
    box(m, "Wood", (0, 2.62, 0.0), (0.08, 0.3, 0.08))  # sign post
    # Crates of boosts beside the hut.
    box(m, "Wood", (1.35, 0.22, -0.55), (0.44, 0.44, 0.44), top_colour="WoodDark")
    box(m, "Teal", (1.35, 0.5, -0.55), (0.22, 0.12, 0.22))
    root = model.single(m)
    camp_points(model, root, item=(0, 1.0, -1.0))
    return model


def build_gun_shop():
    model = Model("GunShop")
    m = model.mesh("GunShop")
    hut(m, "Wood", "TealDark", "WoodDark")
    striped_awning(m, ["Teal", "Cream"], 1.7, 0.6, 1.68, 1.5, -0.9, stripes=5)
    # Sign: a flame on a steel plate.
    box(m, "Steel", (0, 2.95, 0.02), (0.9, 0.5, 0.08))
    box(m, "WoodDark", (0, 2.62, 0.02), (0.08, 0.3, 0.08))
    flame = Mesh("flame")
    cylinder(flame, "Ember", (0, -0.2, 0), 0.15, 0.42, sides=6, top_radius=0.0)
    cylinder(flame, "Yellow", (0, -0.2, -0.04), 0.08, 0.26, sides=6, top_radius=0.0)
    merge(m, flame, (0, 2.95, -0.1))
    # A display flamer on the counter and a barrel of fuel.
    box(m, "SteelDark", (0.1, 0.95, -1.0), (0.5, 0.1, 0.1))
    box(m, "Red", (-0.2, 0.97, -1.0), (0.16, 0.14, 0.14))
    cylinder(m, "Red", (1.4, 0, -0.5), 0.25, 0.7, sides=8, cap_colour="SteelDark")
    cylinder(m, "Yellow", (1.4, 0.3, -0.5), 0.26, 0.08, sides=8)
    root = model.single(m)
    camp_points(model, root, item=(0, 1.0, -1.0))
    return model


def build_sleep_tent():
    model = Model("SleepTent")
    tent = model.mesh("Tent")  # an A-frame tent open towards -z, with a bedroll and pillow inside
    w, d, h = 1.9, 2.2, 1.45
    for sgn in (-1, 1):
        panel = [(sgn * w / 2, 0.0, -d / 2), (sgn * w / 2, 0.0, d / 2), (0, h, d / 2), (0, h, -d / 2)]
        loft(tent, "Teal", [panel, [add(p, (sgn * 0.05, 0.03, 0)) for p in panel]])
    back = [(-w / 2, 0.0, d / 2), (w / 2, 0.0, d / 2), (0, h, d / 2)]
    loft(tent, "TealDark", [back, [add(p, (0, 0, 0.04)) for p in back]])
    for sgn in (-1, 1):  # door flaps folded back
        flap = [(sgn * w / 2, 0.0, -d / 2), (sgn * 0.2, 0.0, -d / 2 - 0.12), (sgn * 0.12, h * 0.8, -d / 2)]
        loft(tent, "Yellow", [flap, [add(p, (0, 0, 0.03)) for p in flap]])
    box(tent, "WoodDark", (0, h + 0.05, 0), (0.08, 0.08, d + 0.3))  # ridge pole
    for z in (-d / 2 - 0.1, d / 2 + 0.1):
        box(tent, "WoodDark", (0, (h + 0.1) / 2, z), (0.06, h + 0.1, 0.06))
    box(tent, "Blue", (0, 0.08, -0.05), (0.8, 0.12, 1.7))  # bedroll
    box(tent, "Cream", (0, 0.15, -0.45), (0.78, 0.06, 0.9))  # sheet folded back
    box(tent, "Snow", (0, 0.2, 0.6), (0.6, 0.14, 0.34), top_scale=(0.85, 0.8))  # pillow
    tent_root = model.single(tent)

    fire = model.mesh("Campfire")  # a ring of stones with crossed logs and a small flame
    for i in range(7):
        a = 2 * math.pi * i / 7
        rock(fire, "Rock" if i % 2 else "RockDark", (0.38 * math.sin(a), 0.07, 0.38 * math.cos(a)),
             (0.2, 0.16, 0.18), seed=40 + i)
    for yaw in (30, -30, 90):
        box(fire, "WoodDark", (0, 0.07, 0), (0.1, 0.1, 0.6), rot=(0, yaw, 0))
    cylinder(fire, "Ember", (0, 0.1, 0), 0.16, 0.45, sides=5, top_radius=0.0)
    cylinder(fire, "Yellow", (0.02, 0.1, -0.05), 0.09, 0.3, sides=5, top_radius=0.0)
    model.node("Campfire", fire, (1.6, 0, -1.5))
    camp_points(model, tent_root)
    return model


# --- the level-end teleport ------------------------------------------------------------------------
TELEPORT_KEY_RADIUS = 1.2
# The platform stands on a plinth as high as full snow, so the melted ring round it never hides it.
TELEPORT_LIFT = 0.5
TELEPORT_KEY_HEIGHT = 0.72 + TELEPORT_LIFT


def build_teleport():
    model = Model("LevelEndTeleport")
    m = model.mesh("LevelEndTeleport")
    L = TELEPORT_LIFT
    cylinder(m, "RockDark", (0, 0, 0), 1.62, L, sides=16, top_radius=1.58)  # plinth
    cylinder(m, "SteelDark", (0, L, 0), 1.6, 0.12, sides=16)
    cylinder(m, "Teal", (0, L + 0.12, 0), 1.5, 0.1, sides=16, top_radius=1.45)
    cylinder(m, "Cyan", (0, L + 0.22, 0), 0.95, 0.03, sides=16)  # glowing pad
    cylinder(m, "Snow", (0, L + 0.22, 0), 0.55, 0.045, sides=16)
    for i in range(4):  # key pedestals, 90 degrees apart starting at +z
        yaw = 90.0 * i
        p = apply(rotation((0, yaw, 0)), (0, 0, TELEPORT_KEY_RADIUS))
        cylinder(m, "Cream", add(p, (0, L + 0.22, 0)), 0.16, 0.36, sides=6, top_radius=0.12)
        cylinder(m, "Gold", add(p, (0, L + 0.58, 0)), 0.1, 0.06, sides=6, top_radius=0.15)
    # The arch across x: two pillars and a half ring of blocks with a gem keystone.
    for x in (-0.8, 0.8):
        box(m, "Purple", (x, L + 0.22 + 1.04, 0), (0.24, 2.08, 0.3))
        box(m, "Gold", (x, L + 0.27, 0), (0.32, 0.1, 0.38))
    segments = 7
    for i in range(segments):
        a0, a1 = math.pi * i / segments, math.pi * (i + 1) / segments
        inner, outer = 0.68, 0.92
        pts = []
        for r, a in ((inner, a0), (outer, a0), (outer, a1), (inner, a1)):
            pts.append((r * math.cos(a), L + 2.3 + r * math.sin(a), 0.0))
        loft(m, "Purple" if i % 2 == 0 else "Magenta",
             [[add(p, (0, 0, -0.15)) for p in pts], [add(p, (0, 0, 0.15)) for p in pts]])
    gem(m, "Cyan", (0, L + 3.32, 0), 0.17, 0.26, sides=6)
    root = model.single(m)
    model.node("Portal", None, (0, L + 1.5, 0), root)
    for i in range(4):
        p = apply(rotation((0, 90.0 * i, 0)), (0, TELEPORT_KEY_HEIGHT, TELEPORT_KEY_RADIUS))
        model.node(f"KeyPoint{i}", None, p, root)
    return model


# --- walls and rocks -------------------------------------------------------------------------------
PATCH = 4.0  # width of one snow patch (the wall module spans one)


def build_wall():
    """A snowy rock-and-ice wall along x, PATCH wide, centred on the cell edge; its origin sits at the
    snow surface, where the wall pieces are placed, and its foot reaches below the ground."""
    model = Model("WallModule")
    m = model.mesh("Wall")
    rnd = random.Random(11)
    xs = [-PATCH / 2 + PATCH * i / 5 for i in range(6)]
    for i, x in enumerate(xs):
        end = i in (0, len(xs) - 1)  # the end rocks also cover the corners where walls meet
        size = (0.95 if end else 1.05 + 0.2 * rnd.random(), 1.5 + 0.4 * rnd.random(), 0.95 if end else 0.85)
        rock(m, "Rock" if i % 2 else "RockDark", (x, -0.15, rnd.uniform(-0.08, 0.08)), size, seed=100 + i)
        snow_cap(m, (x, 0.35 + 0.15 * rnd.random(), 0), (size[0] * 0.75, 0.25, size[2] * 0.8), seed=200 + i,
                 sides=6)
    box(m, "RockDark", (0, -0.35, 0), (PATCH, 0.6, 0.7))  # footing between the rocks
    for i in range(4):  # ice shards leaning out of the wall
        x = -1.5 + i + rnd.uniform(-0.2, 0.2)
        tilt = rnd.uniform(-20, 20)
        cylinder(m, "Ice", (x, 0.2, rnd.uniform(-0.2, 0.2)), 0.12, 0.8 + 0.3 * rnd.random(), sides=5,
                 top_radius=0.0, rot=(rnd.uniform(-15, 15), rnd.uniform(0, 90), tilt))
    # Foot of the wall: below the ground (the snow surface is 0.6 above it) so no gap shows.
    box(m, "RockDark", (0, -0.62, 0), (PATCH, 0.06, 0.8))
    model.single(m)
    return model


def build_wall_rocks():
    model = Model("WallRocks")
    m = model.mesh("WallRocks")
    parts = [((-0.45, 0.35, 0.0), (0.95, 0.9, 0.85)), ((0.35, 0.28, 0.15), (0.8, 0.7, 0.75)),
             ((0.05, 0.2, -0.45), (0.55, 0.45, 0.5)), ((0.75, 0.12, -0.35), (0.35, 0.3, 0.35))]
    for i, (c, s) in enumerate(parts):
        base = (c[0], 0.18 * s[1], c[2])  # the rock's flat bottom lands on the ground
        rock(m, "Rock" if i % 2 == 0 else "RockDark", base, s, seed=300 + i)
        snow_cap(m, add(base, (0, 0.3 * s[1], 0)), (s[0] * 0.7, 0.16, s[2] * 0.7), seed=400 + i, sides=6)
    model.single(m)
    return model


# --- items: origin at the centre, since they spin, fly and lie at random angles ---------------------

def build_gem():
    model = Model("Gem")
    m = model.mesh("Gem")
    gem(m, "Magenta", (0, 0, 0), 0.13, 0.2, sides=8, facet_colour="Purple")
    model.single(m)
    return model


def build_key_gem():
    model = Model("KeyGem")
    m = model.mesh("KeyGem")
    key_gem_shape(m, (0, 0, 0))
    model.single(m)
    return model


def key_gem_shape(m, centre):
    """A tall six-sided crystal, bigger than a gem and in the key colour: a prism between two points."""
    h, r = 0.44, 0.14
    rings = [[add(centre, (0, -h / 2, 0))], [add(centre, p) for p in ring(r, -h * 0.18, 6)],
             [add(centre, p) for p in ring(r, h * 0.12, 6)], [add(centre, (0, h / 2, 0))]]
    for i in range(6):  # facet colours alternate around the crystal so it sparkles
        j = (i + 1) % 6
        c = "Cyan" if i % 2 == 0 else "Ice"
        m.poly(c, [rings[0][0], rings[1][i], rings[1][j]], centre)
        m.poly("Cyan" if i % 2 else "Ice", [rings[1][i], rings[1][j], rings[2][j], rings[2][i]], centre)
        m.poly(c, [rings[2][i], rings[2][j], rings[3][0]], centre)


def build_level_end_key():
    model = Model("LevelEndKeyGem")
    m = model.mesh("LevelEndKeyGem")  # the key crystal standing in a gold socket; origin at the foot
    cylinder(m, "GoldDark", (0, 0, 0), 0.14, 0.05, sides=6)
    cylinder(m, "Gold", (0, 0.05, 0), 0.1, 0.08, sides=6, top_radius=0.15)
    key_gem_shape(m, (0, 0.33, 0))
    model.single(m)
    return model


def build_coin():
    model = Model("Coin")
    m = model.mesh("Coin")  # stands up facing -z
    cylinder(m, "GoldDark", (0, 0, 0.02), 0.12, 0.04, sides=12, rot=(-90, 0, 0))
    for sgn in (-1, 1):
        cylinder(m, "Gold", (0, 0, sgn * 0.02), 0.095, 0.008, sides=12, rot=(-90 if sgn < 0 else 90, 0, 0))
        box(m, "Yellow", (0, 0, sgn * 0.03), (0.03, 0.11, 0.006))  # a stamped bar
    model.single(m)
    return model


def build_gear():
    model = Model("Gear")
    m = model.mesh("Gear")
    gear_shape(m, (0, 0, 0), 0.13, 0.045, teeth=8)
    model.single(m)
    return model


# --- flat world markers and ground -----------------------------------------------------------------

def build_snow_arrow():
    model = Model("SnowArrow")
    m = model.mesh("SnowArrow")  # lies flat on the ground, pointing +z (towards the snow field)
    t = 0.08
    box(m, "Yellow", (0, t / 2, -0.3), (0.5, t, 0.9), top_colour="Yellow")
    head = [(-0.6, 0.0, 0.1), (0.6, 0.0, 0.1), (0.0, 0.0, 0.85)]
    loft(m, "Yellow", [head, [add(p, (0, t, 0)) for p in head]])
    # A darker rim under the top so the arrow reads on snow.
    box(m, "GoldDark", (0, 0.01, -0.3), (0.56, 0.02, 0.96))
    rim = [(-0.68, 0.0, 0.06), (0.68, 0.0, 0.06), (0.0, 0.0, 0.93)]
    loft(m, "GoldDark", [rim, [add(p, (0, 0.02, 0)) for p in rim]])
    model.single(m)
    return model


def build_rect_highlight():
    model = Model("RectHighlight")
    # A flat filled square: the highlight shader cuts the outline band out of it, so the band can
    # swell and thin with the fly-over's pulse. Uvs span the square.
    m = model.mesh("RectHighlight")
    s = 1.0
    quad = [(-s, 0.02, -s), (s, 0.02, -s), (s, 0.02, s), (-s, 0.02, s)]
    m.poly("Highlight", quad, (0.0, -1.0, 0.0))  # faces up
    m.uv_box = (-s, -s, s, s)
    model.single(m)
    return model


def build_circle_highlight():
    model = Model("CircleHighlight")
    m = model.mesh("CircleHighlight")  # a flat filled disc, uvs over its bounding square
    r, sides = 1.0, 40
    outer = ring(r, 0.02, sides)
    for i in range(sides):
        a, b = outer[i], outer[(i + 1) % sides]
        m.poly("Highlight", [(0.0, 0.02, 0.0), a, b], (0.0, -1.0, 0.0))
    m.uv_box = (-r, -r, r, r)
    model.single(m)
    return model


def build_ground():
    model = Model("Ground")
    m = model.mesh("Ground")  # one PATCH-sized tile; its top is the ground (y = 0)
    h = PATCH / 2
    bevel = 0.08
    top = [(-h + bevel, 0.0, -h + bevel), (h - bevel, 0.0, -h + bevel), (h - bevel, 0.0, h - bevel),
           (-h + bevel, 0.0, h - bevel)]
    edge = [(-h, -bevel, -h), (h, -bevel, -h), (h, -bevel, h), (-h, -bevel, h)]
    bottom = [(-h, -0.3, -h), (h, -0.3, -h), (h, -0.3, h), (-h, -0.3, h)]
    loft(m, "Ground", [bottom, edge, top], side_colour="GroundEdge")
    m.uv_box = (-h, -h, h, h)
    model.single(m)
    return model


def build_bridge():
    model = Model("Bridge")
    m = model.mesh("Bridge")  # 3.2 m wide, PATCH long along z; the deck's top is at y = 0.06
    width, length, plank = 3.2, PATCH, 0.3
    count = int(length / (plank + 0.04))
    step = length / count
    rnd = random.Random(5)
    for i in range(count):
        z = -length / 2 + step * (i + 0.5)
        box(m, "Wood" if i % 3 else "WoodDark", (rnd.uniform(-0.04, 0.04), 0.03, z),
            (width - rnd.uniform(0.0, 0.12), 0.06, plank), rot=(0, rnd.uniform(-2, 2), 0))
    for x in (-1.1, 1.1):  # beams under the planks
        box(m, "WoodDark", (x, -0.08, 0), (0.18, 0.16, length))
    for x in (-1.55, 1.55):  # posts and rails
        for z in (-length / 2 + 0.2, 0.0, length / 2 - 0.2):
            box(m, "WoodDark", (x, 0.45, z), (0.12, 0.9, 0.12), top_colour="Snow")
        box(m, "Wood", (x, 0.78, 0), (0.08, 0.08, length))
        box(m, "Snow", (x, 0.84, 0), (0.1, 0.04, length - 0.1))
    model.single(m)
    return model


BUILDERS = [build_player, build_flamer, build_torch, build_inferno, build_gems_exchanger,
            build_gears_exchanger, build_bonus_shop, build_gun_shop, build_sleep_tent, build_teleport,
            build_wall, build_wall_rocks, build_gem, build_key_gem, build_level_end_key, build_coin, build_gear,
            build_snow_arrow, build_rect_highlight, build_circle_highlight, build_ground, build_bridge]


def world_bounds(model):
    """Bounds of every mesh placed by its node chain (translations only: rotations are on points)."""
    def offset(i):
        n = model.nodes[i]
        t = n["translation"]
        return add(t, offset(n["parent"])) if n["parent"] is not None else t
    lo, hi = [1e9] * 3, [-1e9] * 3
    for i, n in enumerate(model.nodes):
        if n["mesh"] is None:
            continue
        a, b = model.meshes[n["mesh"]].bounds()
        o = offset(i)
        for k in range(3):
            lo[k] = min(lo[k], a[k] + o[k])
            hi[k] = max(hi[k], b[k] + o[k])
    return lo, hi


def main():
    os.makedirs(OUT, exist_ok=True)
    listing = "--list" in sys.argv
    for build in BUILDERS:
        model = build()
        path = os.path.join(OUT, model.name + ".glb")
        write_glb(model, path)
        if listing:
            lo, hi = world_bounds(model)
            tris = sum(len(t) for m in model.meshes for t in m.groups.values())
            print(f"{model.name}.glb  {os.path.getsize(path) / 1024:.1f} KB  {tris} triangles  "
                  f"bounds ({lo[0]:.2f}, {lo[1]:.2f}, {lo[2]:.2f})..({hi[0]:.2f}, {hi[1]:.2f}, {hi[2]:.2f})")
            print("    meshes: " + ", ".join(m.name for m in model.meshes))
            points = [f"{n['name']} ({n['translation'][0]:.2f}, {n['translation'][1]:.2f}, "
                      f"{n['translation'][2]:.2f})" for n in model.nodes if n["mesh"] is None]
            if points:
                print("    points: " + ", ".join(points))


if __name__ == "__main__":
    main()
