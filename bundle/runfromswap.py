#!/usr/bin/env python3
"""Marks Windows programs to be run from a copy in memory: runfromswap.py [--check] PROGRAM...

Windows pages a program in from where it lies as it runs. From a CD or DVD that is a seek for
every page a start touches, and a page it can no longer read (a scratch, the disc ejected) ends
the program with an in-page error. A program whose header carries IMAGE_FILE_REMOVABLE_RUN_FROM_SWAP
and IMAGE_FILE_NET_RUN_FROM_SWAP is first copied whole into memory, in one sequential read,
as Microsoft's linker makes it with /SWAPRUN:CD /SWAPRUN:NET; GNU ld has no such option, so the
flags are set here after the link. The header's checksum, when the link wrote one, is made
anew.

With --check nothing is written: the exit status is 0 when every PROGRAM carries both flags,
1 otherwise, and each program's state is printed.
"""
import struct
import sys

REMOVABLE_RUN_FROM_SWAP = 0x0400
NET_RUN_FROM_SWAP = 0x0800
BOTH = REMOVABLE_RUN_FROM_SWAP | NET_RUN_FROM_SWAP


def headers(data, path):
    """The offsets of the COFF header's Characteristics and of the optional header's CheckSum."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        raise ValueError(f"{path}: not a Windows program (no MZ header)")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 + 68 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path}: not a Windows program (no PE header)")
    coff = pe + 4
    characteristics = coff + 18
    optional = coff + 20
    checksum = optional + 64  # the same place in PE32 and PE32+
    return characteristics, checksum


def pe_checksum(data):
    """The checksum of the image file, its own field zero, as Windows' CheckSumMappedFile makes it."""
    total = 0
    padded = data + (b"\0" if len(data) % 2 else b"")
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(data)) & 0xFFFFFFFF


def main(argv):
    check = argv[:1] == ["--check"]
    programs = argv[1:] if check else argv
    if not programs:
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    missing = 0
    for path in programs:
        try:
            with open(path, "rb") as f:
                data = bytearray(f.read())
            characteristics_at, checksum_at = headers(data, path)
        except (OSError, ValueError) as e:
            print(f"runfromswap: {e}", file=sys.stderr)
            return 2
        flags = struct.unpack_from("<H", data, characteristics_at)[0]
        if check:
            carried = flags & BOTH == BOTH
            missing += not carried
            print(f"{path}: characteristics 0x{flags:04x}, "
                  f"{'runs from a copy in memory' if carried else 'runs from where it lies'}")
            continue
        struct.pack_into("<H", data, characteristics_at, flags | BOTH)
        if struct.unpack_from("<I", data, checksum_at)[0] != 0:
            struct.pack_into("<I", data, checksum_at, 0)
            struct.pack_into("<I", data, checksum_at, pe_checksum(bytes(data)))
        with open(path, "r+b") as f:
            f.write(data)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
