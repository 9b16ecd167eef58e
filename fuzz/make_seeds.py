#!/usr/bin/env python3
"""Writes the fuzz seeds: a valid save file and a few broken or unusual ones."""
import os
import struct

LIB = b"Assembly-Brikol, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null"
TABLE = [0, 0, 0, 500, 650, 800, 920, 1000, 1200, 1500]


def s(text):
    n, out = len(text), b""
    while n >= 0x80:
        out += bytes([(n & 0x7F) | 0x80])
        n >>= 7
    return out + bytes([n]) + text


def i32(*v):
    return struct.pack("<%di" % len(v), *v)


def stream(avatar=0, coins=0, flags=(1,) + (0,) * 10, prices=TABLE, major=1, ids=(1, 2, 3, 4),
           names=(b"playerAvatarIndex", b"coins", b"checkCharacterAlreadyUnloacked", b"prizeOfPlayerAvatar"),
           lib=LIB):
    obj, libid, fid, pid = ids
    b = bytes([0]) + i32(obj, -1, major, 0)
    b += bytes([12]) + i32(libid) + s(lib)
    b += bytes([5]) + i32(obj) + s(b"GameData") + i32(len(names))
    b += b"".join(s(n) for n in names) + bytes([0, 0, 7, 7, 8, 8, 1, 8]) + i32(libid)
    b += i32(avatar, coins) + bytes([9]) + i32(fid) + bytes([9]) + i32(pid)
    b += bytes([15]) + i32(fid, len(flags)) + bytes([1]) + bytes(flags)
    b += bytes([15]) + i32(pid, len(prices)) + bytes([8]) + i32(*prices)
    return b + bytes([11])


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
os.makedirs(here, exist_ok=True)
valid = stream()
assert len(valid) == 288
seeds = {
    "valid.dat": valid,
    "played.dat": stream(avatar=3, coins=12345, flags=(1, 0, 0, 1) + (0,) * 7),
    "other_ids.dat": stream(ids=(9, 4, -2, 77)),
    "short_arrays.dat": stream(flags=(1, 1), prices=[0, 5]),
    "truncated.dat": valid[:200],
    "version2.dat": stream(major=2),
    "renamed_member.dat": stream(names=(b"playerAvatarIndex", b"coinz", b"checkCharacterAlreadyUnloacked",
                                        b"prizeOfPlayerAvatar")),
    "bad_boolean.dat": valid[:226] + bytes([2]) + valid[227:],
    "huge_array.dat": valid[:242] + i32(0x7FFFFFFF) + valid[246:],
    "long_length_prefix.dat": valid[:22] + bytes([0x80, 0x80, 0x80, 0x80, 0x08]) + valid[23:],
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
