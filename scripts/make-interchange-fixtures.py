# Blender script of scripts/make-interchange-fixtures: builds the rigs, poses them, writes the files.
# Blender's axes: z up, the figure faces -y, its left side towards +x. The files and poses.txt are
# described in tests/data/interchange/README.md.

import math
import os
import sys

import bpy
from mathutils import Euler, Matrix, Vector

OUT = sys.argv[sys.argv.index("--") + 1]

# Joints of the rig: name, parent, head and tail in metres (Blender's axes), T-pose.
SPINE = [
    ("Hips", None, (0, 0, 1.00), (0, 0, 1.10)),
    ("Spine", "Hips", (0, 0, 1.10), (0, 0, 1.25)),
    ("Spine1", "Spine", (0, 0, 1.25), (0, 0, 1.40)),
    ("Spine2", "Spine1", (0, 0, 1.40), (0, 0, 1.55)),
    ("Neck", "Spine2", (0, 0, 1.55), (0, -0.01, 1.65)),
    ("Head", "Neck", (0, -0.01, 1.65), (0, -0.01, 1.85)),
]
LEFT = [
    ("LeftShoulder", "Spine2", (0.03, 0, 1.50), (0.18, 0, 1.50)),
    ("LeftArm", "LeftShoulder", (0.18, 0, 1.50), (0.46, 0, 1.50)),
    ("LeftForeArm", "LeftArm", (0.46, 0, 1.50), (0.72, 0, 1.50)),
    ("LeftHand", "LeftForeArm", (0.72, 0, 1.50), (0.81, 0, 1.50)),
    ("LeftUpLeg", "Hips", (0.09, 0, 0.95), (0.09, 0, 0.52)),
    ("LeftLeg", "LeftUpLeg", (0.09, 0, 0.52), (0.09, 0.01, 0.08)),
    ("LeftFoot", "LeftLeg", (0.09, 0.01, 0.08), (0.09, -0.11, 0.02)),
    ("LeftToeBase", "LeftFoot", (0.09, -0.11, 0.02), (0.09, -0.17, 0.02)),
]


def mirrored(joint):
    name, parent, head, tail = joint
    swap = lambda n: n.replace("Left", "Right") if n else n
    return (swap(name), swap(parent), (-head[0], head[1], head[2]), (-tail[0], tail[1], tail[2]))


JOINTS = SPINE + LEFT + [mirrored(j) for j in LEFT]
ARMS = ("Arm", "ForeArm", "Hand")

# The A-pose lowers each arm by 45 degrees about the figure's front-back axis, at the shoulder.
A_TURN = 45


def rest_of(pose):
    """Heads and tails of every joint for the rest pose 'T' or 'A'."""
    joints = {}
    for name, parent, head, tail in JOINTS:
        head, tail = Vector(head), Vector(tail)
        if pose == "A" and any(name.endswith(a) for a in ARMS) and not name.endswith("Shoulder"):
            sign = 1 if name.startswith("Left") else -1
            pivot = Vector((0.18 * sign, 0, 1.50))
            turn = Matrix.Rotation(math.radians(-A_TURN * sign), 3, "Y")
            head, tail = pivot + turn @ (head - pivot), pivot + turn @ (tail - pivot)
        joints[name] = (parent, head, tail)
    return joints


# The clip: at each key, each listed joint turns by Euler angles (degrees, Blender's axes, XYZ)
# from its parent's turn, about its head; the hips move by the offset (metres).
KEYS = [
    {"move": (0, 0, 0), "turns": {}},
    {"move": (0, -0.10, -0.03), "turns": {
        "LeftArm": (0, 50, 0), "RightArm": (0, -20, 30), "LeftForeArm": (0, 0, 40), "RightForeArm": (60, 0, 0),
        "Spine": (10, 0, 0), "Head": (0, 0, 30), "LeftUpLeg": (30, 0, 0), "LeftLeg": (-45, 0, 0),
        "RightHand": (0, 30, 0)}},
    {"move": (0.05, -0.20, 0.0), "turns": {
        "Hips": (0, 0, 25), "LeftArm": (0, 70, 20), "RightArm": (-40, -60, 0), "LeftForeArm": (30, 0, 0),
        "Spine1": (0, 15, 0), "Neck": (-15, 0, 10), "RightUpLeg": (-40, 0, 10), "RightLeg": (-60, 0, 0),
        "LeftFoot": (20, 0, 0), "LeftShoulder": (0, 10, 10)}},
    {"move": (0.05, -0.30, 0.02), "turns": {
        "Hips": (5, 0, -20), "LeftArm": (0, 80, -30), "RightArm": (0, -80, -30), "RightForeArm": (0, 0, -70),
        "LeftForeArm": (0, 0, 70), "Spine2": (12, 0, 0), "Head": (20, 0, -30), "LeftUpLeg": (-20, 10, 0),
        "RightToeBase": (30, 0, 0)}},
]


def world_turns(key):
    """The turn of every joint from its rest, in the world, and where its head goes."""
    rest = rest_of("T")
    turns, heads = {}, {}
    for name, parent, _, _ in JOINTS:
        own = Euler([math.radians(a) for a in key["turns"].get(name, (0, 0, 0))], "XYZ").to_matrix()
        head = rest[name][1]
        if parent is None:
            turns[name] = own
            heads[name] = head + Vector(key["move"])
        else:
            turns[name] = turns[parent] @ own
            heads[name] = heads[parent] + turns[parent] @ (head - rest[parent][1])
    return turns, heads


def build_rig(name, pose, names, unit):
    """An armature in pose 'T' or 'A', its joints named by names(generic name), every length times
    unit, the object scaled by 1 / unit; a small box per joint weighted to it (a skin)."""
    data = bpy.data.armatures.new(name)
    rig = bpy.data.objects.new(name, data)
    bpy.context.collection.objects.link(rig)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="EDIT")
    rest = rest_of(pose)
    for joint, (parent, head, tail) in rest.items():
        bone = data.edit_bones.new(names(joint))
        bone.head, bone.tail = head * unit, tail * unit
        # Bones roll so that their z axis points to the figure's front (-y) where it can.
        bone.align_roll(Vector((0, -1, 0)) if abs((tail - head).normalized().y) < 0.9 else Vector((0, 0, 1)))
        if parent:
            bone.parent = data.edit_bones[names(parent)]
            bone.use_connect = False
    bpy.ops.object.mode_set(mode="OBJECT")
    rig.scale = (1 / unit,) * 3

    mesh = bpy.data.meshes.new(name + "Body")
    verts, faces = [], []
    for joint, (_, head, tail) in rest.items():
        middle = (head + tail) / 2 * unit
        base = len(verts)
        size = 0.02 * unit
        for dx in (-size, size):
            for dy in (-size, size):
                for dz in (-size, size):
                    verts.append(middle + Vector((dx, dy, dz)))
        faces += [(base + a, base + b, base + c, base + d) for a, b, c, d in
                  ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3))]
    mesh.from_pydata([tuple(v) for v in verts], [], faces)
    body = bpy.data.objects.new(name + "Body", mesh)
    bpy.context.collection.objects.link(body)
    body.parent = rig
    for index, joint in enumerate(rest):
        group = body.vertex_groups.new(name=names(joint))
        group.add(list(range(8 * index, 8 * index + 8)), 1.0, "REPLACE")
    body.modifiers.new("Armature", "ARMATURE").object = rig
    return rig


def pose_rig(rig, names, unit):
    """Keys every joint at frames 1, 2, ...: each stands where the T rig's joint stands at that key
    (the same world pose whatever the rest pose)."""
    bpy.context.view_layer.objects.active = rig
    bpy.ops.object.mode_set(mode="POSE")
    rest_t = rest_of("T")
    rest = rest_of("A" if rig.name.startswith("apose") else "T")
    for frame, key in enumerate(KEYS, start=1):
        bpy.context.scene.frame_set(frame)
        turns, heads = world_turns(key)
        for joint, _, _, _ in JOINTS:
            bone = rig.pose.bones[names(joint)]
            # The T rig's bone frame turned by the key; an A rig's bone has its rest turned by the
            # A-pose, so its pose frame is the T frame's too (its direction and roll are the same).
            t_dir = (rest_t[joint][2] - rest_t[joint][1]).normalized()
            rest_frame = rig.data.bones[names(joint)].matrix_local.to_3x3()
            a_dir = (rest[joint][2] - rest[joint][1]).normalized()
            # The turn that carries this rig's rest direction onto the T rig's, about the head.
            to_t = a_dir.rotation_difference(t_dir).to_matrix()
            matrix = (turns[joint] @ to_t @ rest_frame).to_4x4()
            matrix.translation = heads[joint] * unit
            bone.matrix = matrix
            bpy.context.view_layer.update()
        for joint, _, _, _ in JOINTS:
            bone = rig.pose.bones[names(joint)]
            bone.keyframe_insert("rotation_quaternion", frame=frame)
            bone.keyframe_insert("location", frame=frame)
    bpy.ops.object.mode_set(mode="OBJECT")
    for curve in rig.animation_data.action.fcurves:
        for point in curve.keyframe_points:
            point.interpolation = "LINEAR"
    rig.animation_data.action.name = "Clip"


def write_poses(path):
    """Where each joint's head (and the ends of the head, hands and toes) stands at each key, in
    metres, y up, the figure facing +z: Blender's (x, y, z) as (x, z, -y)."""
    with open(path, "w") as f:
        f.write("# key joint x y z (metres, y up, facing +z); written by scripts/make-interchange-fixtures\n")
        for index, key in enumerate(KEYS):
            turns, heads = world_turns(key)
            rest = rest_of("T")
            points = dict(heads)
            for joint in ("Head", "LeftHand", "RightHand", "LeftToeBase", "RightToeBase"):
                points[joint + "_End"] = heads[joint] + turns[joint] @ (rest[joint][2] - rest[joint][1])
            for joint, p in points.items():
                f.write("%d %s %.6f %.6f %.6f\n" % (index, joint, p.x, p.z, -p.y))


def write_bvh_y_up(rig, names, unit, fps, path):
    """A BVH of the rig, y up (the figure facing +z), written here as Blender writes z up: offsets
    from the rest heads, Z X Y angles of each joint's turn from its rest relative to its parent's."""
    to_y = Matrix(((1, 0, 0), (0, 0, 1), (0, -1, 0)))
    children = {}
    for joint, parent, _, _ in JOINTS:
        children.setdefault(parent, []).append(joint)
    bones = rig.data.bones
    lines = ["HIERARCHY"]

    def offset(joint, parent):
        head = bones[names(joint)].head_local
        return to_y @ (head - (bones[names(parent)].head_local if parent else Vector()))

    def write(joint, parent, depth):
        pad = "  " * depth
        lines.append("%s%s %s" % (pad, "ROOT" if parent is None else "JOINT", names(joint)))
        lines.append(pad + "{")
        o = offset(joint, parent)
        lines.append("%s  OFFSET %.6f %.6f %.6f" % (pad, o.x, o.y, o.z))
        channels = "Zrotation Xrotation Yrotation"
        if parent is None:
            lines.append(pad + "  CHANNELS 6 Xposition Yposition Zposition " + channels)
        else:
            lines.append(pad + "  CHANNELS 3 " + channels)
        if joint in children:
            for child in children[joint]:
                write(child, joint, depth + 1)
        else:
            tail = to_y @ (bones[names(joint)].tail_local - bones[names(joint)].head_local)
            lines.append(pad + "  End Site")
            lines.append(pad + "  {")
            lines.append("%s    OFFSET %.6f %.6f %.6f" % (pad, tail.x, tail.y, tail.z))
            lines.append(pad + "  }")
        lines.append(pad + "}")

    write("Hips", None, 0)
    lines.append("MOTION")
    lines.append("Frames: %d" % len(KEYS))
    lines.append("Frame Time: %.6f" % (1 / fps))
    order = []

    def walk(joint):
        order.append(joint)
        for child in children.get(joint, []):
            walk(child)

    walk("Hips")
    for frame in range(1, len(KEYS) + 1):
        bpy.context.scene.frame_set(frame)
        turn = {}
        values = []
        for joint in order:
            pose = rig.pose.bones[names(joint)]
            rest_frame = bones[names(joint)].matrix_local.to_3x3()
            turn[joint] = to_y @ (pose.matrix.to_3x3() @ rest_frame.inverted()) @ to_y.transposed()
            parent = next(p for j, p, _, _ in JOINTS if j == joint)
            local = turn[joint] if parent is None else turn[parent].transposed() @ turn[joint]
            # Blender's order 'YXZ' is the product Z X Y: the BVH's Zrotation Xrotation Yrotation.
            e = local.to_euler("YXZ")
            if parent is None:
                values += list(to_y @ pose.head)
            values += [math.degrees(e.z), math.degrees(e.x), math.degrees(e.y)]
        lines.append(" ".join("%.6f" % v for v in values))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def library(joint):
    return "mixamorig:" + joint


def generic(joint):
    return joint


# name, rest pose, names, unit (1: metres, 100: centimetres), frames per second
RIGS = [
    ("tpose-library-m", "T", library, 1, 30),
    ("apose-library-cm", "A", library, 100, 30),
    ("tpose-generic-cm", "T", generic, 100, 24),
    ("apose-generic-m", "A", generic, 1, 24),
]

for name, pose, names, unit, fps in RIGS:
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = fps
    scene.frame_start, scene.frame_end = 1, len(KEYS)
    rig = build_rig(("tpose" if pose == "T" else "apose") + "-rig", pose, names, unit)
    rig.name = name
    pose_rig(rig, names, unit)
    bpy.ops.object.select_all(action="SELECT")
    bpy.context.view_layer.objects.active = rig
    bpy.ops.export_scene.gltf(filepath=os.path.join(OUT, name + ".glb"), export_format="GLB",
                              export_animations=True, export_skins=True, export_def_bones=False,
                              export_materials="NONE")
    bpy.ops.export_scene.fbx(filepath=os.path.join(OUT, name + ".fbx"), add_leaf_bones=False, bake_anim=True,
                             bake_anim_use_all_actions=False, bake_anim_use_nla_strips=False,
                             bake_anim_simplify_factor=0.0, object_types={"ARMATURE", "MESH"})
    bpy.ops.object.select_all(action="DESELECT")
    rig.select_set(True)
    bpy.context.view_layer.objects.active = rig
    bpy.ops.export_anim.bvh(filepath=os.path.join(OUT, name + "-zup.bvh"), frame_start=1, frame_end=len(KEYS))
    write_bvh_y_up(rig, names, unit, fps, os.path.join(OUT, name + "-yup.bvh"))

write_poses(os.path.join(OUT, "poses.txt"))
