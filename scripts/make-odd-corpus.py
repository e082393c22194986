#!/usr/bin/env python3
"""Writes small SEQ files of unusual shapes (both variants) into a folder, from a seed: joints whose
names differ only in case, blocks of one joint met again later, keys in any order and repeated,
sparse keys, odd floats (signalling NaNs, infinities, -0, subnormals), scales, frames near the
ends of the 32-bit range. Used to compare two builds' outputs byte for byte. BIG (default 0) adds
that many binary files of some 42 joints over thousands of frames, big enough for the store's
shared block, in the same unusual shapes (sparse and repeated keys, a joint's second track in
another letter case, end groups).
    scripts/make-odd-corpus.py FOLDER COUNT [SEED [BIG]]"""
import random
import struct
import sys

ODD_FLOATS = [0.0, -0.0, 1.0, -1.0, 0.5, 1e-40, -1e-45, 3.4028235e38, float('inf'), float('-inf')]
ODD_BITS = [0x7FA00001, 0xFFC00000, 0x7FC12345, 0x00000001, 0x80000000]


def f32(r):
    if r.random() < 0.15:
        return struct.pack('>I', r.choice(ODD_BITS))
    if r.random() < 0.2:
        return struct.pack('>f', r.choice(ODD_FLOATS))
    return struct.pack('>f', r.uniform(-1, 1))


def name_bytes(s):
    b = s.encode('latin-1')
    return struct.pack('>H', len(b) + 1) + b + b'\0'


def file_start(total_frames, model, track_count):
    return (b'\x7f\x7f\x7f\x79' + struct.pack('>HHH', total_frames, 0, track_count) + name_bytes(model) +
            name_bytes('pelvis'))


def track(r, name, keys):
    return name_bytes(name) + struct.pack('>II', 16, len(keys)) + b''.join(
        struct.pack('>i', k) + b''.join(f32(r) for _ in range(4)) for k in keys)


def end_group(r, number, keys):
    width = 4 if number in (4, 9) else 1
    return struct.pack('>II', 4 * width, len(keys)) + b''.join(
        struct.pack('>i', k) + b''.join(f32(r) for _ in range(width)) for k in keys)


def binary_file(r):
    base = r.choice(['pelvis', 'back', 'neck', 'head', 'rthip', 'lfknee', 'tail'])
    names = []
    for _ in range(r.randint(1, 7)):
        n = r.choice(['pelvis', 'back', 'neck', 'head', 'rthip', 'lfknee', 'tail', 'j%d' % r.randint(0, 9)])
        if r.random() < 0.3:
            n = ''.join(c.upper() if r.random() < 0.5 else c for c in n)
        names.append(n)
    if r.random() < 0.5:
        names.append(base.upper())
    low, high = r.choice([(1, 12), (0, 40), (-5, 5), (2147483640, 2147483647), (-2147483648, -2147483640)])
    frames = [r.randint(low, high) for _ in range(r.randint(1, 12))]
    out = file_start(r.randint(0, 99), r.choice(['', 'model']), len(names))
    for n in names:
        out += track(r, n, [r.choice(frames) for _ in range(r.randint(0, 10))])
    groups = r.choice([0, 1, 3, 4, 4, 9])
    out += struct.pack('>I', groups)
    for g in range(1, groups + 1):
        out += end_group(r, g, [r.choice(frames) for _ in range(r.randint(0, 6))])
    return out


def big_binary_file(r):
    names = ['pelvis', 'back', 'neck', 'head'] + ['j%d' % i for i in range(r.randint(30, 40))]
    if r.random() < 0.4:
        names.append(r.choice(names).upper())  # a second track of one joint
    first = r.choice([1, 0, -3, 2147483647 - 5000])
    frames = list(range(first, first + r.randint(3200, 5000)))
    out = file_start(len(frames) & 0xFFFF, 'model', len(names))
    for n in names:
        shape = r.choice(['all', 'all', 'every other', 'some', 'shuffled', 'repeated', 'none'])
        if shape == 'all':
            keys = frames
        elif shape == 'every other':
            keys = frames[r.randint(0, 1)::2]
        elif shape == 'some':
            keys = sorted(r.sample(frames, r.randint(1, len(frames) // 3)))
        elif shape == 'shuffled':
            keys = r.sample(frames, len(frames))
        elif shape == 'repeated':
            keys = sorted(frames + r.sample(frames, 100))
        else:
            keys = []
        out += track(r, n, keys)
    groups = r.choice([0, 4, 9])
    out += struct.pack('>I', groups)
    for g in range(1, groups + 1):
        out += end_group(r, g, frames if r.random() < 0.7 else frames[::7])
    return out


def text_file(r):
    joints = ['pelvis', 'back', 'neck', 'Head', 'rthip', 'lfknee', 'tail', 'arm']
    lines = ['AWSQ Version=1 Limbs=3 Duration=100']
    times = sorted(set(r.randint(-50, 300) for _ in range(r.randint(2, 10))))
    for _ in range(r.randint(1, 9)):
        name = r.choice(joints)
        if r.random() < 0.25:
            name = name.upper()
        rows = r.randint(2, 6)
        lines.append('%s frames=%d' % (name, rows))
        pick = sorted(r.choice(times) for _ in range(rows)) if r.random() < 0.7 else [r.choice(times) for _ in range(rows)]
        scaled = r.random() < 0.3
        for t in pick:
            vals = [r.uniform(-1, 1), r.uniform(-1, 1), r.uniform(-1, 1), r.choice([0, 0.0, 90, r.uniform(-400, 400)]),
                    r.choice([0, -0.0, r.uniform(-3, 3)]), r.uniform(-3, 3), r.uniform(-3, 3)]
            row = '%d ' % t + ' '.join('%.4f' % v for v in vals)
            if scaled and r.random() < 0.8:
                row += ' ' + ' '.join('%.4f' % r.choice([0, 1, r.uniform(-2, 2)]) for _ in range(3))
            lines.append(row)
    return ('\r\n' if r.random() < 0.5 else '\n').join(lines) + '\n'


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    r = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    for i in range(count):
        with open('%s/odd-binary-%04d.seq' % (folder, i), 'wb') as f:
            f.write(binary_file(r))
        with open('%s/odd-text-%04d.seq' % (folder, i), 'w', encoding='latin-1', newline='') as f:
            f.write(text_file(r))
    for i in range(int(sys.argv[4]) if len(sys.argv) > 4 else 0):
        with open('%s/odd-big-binary-%04d.seq' % (folder, i), 'wb') as f:
            f.write(big_binary_file(r))


main()
