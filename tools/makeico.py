"""makeico.py OUT.ico PNG...: a Windows icon holding the PNG pictures as they are.

Windows (Vista and later) reads PNG pictures inside an icon file directly, at any size; each
picture's size is read from its own header."""

import struct
import sys


def main(argv):
    out, pngs = argv[1], [open(path, "rb").read() for path in argv[2:]]
    for path, png in zip(argv[2:], pngs):
        if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
            sys.exit(f"makeico: {path} is no PNG picture")
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries, data = b"", b""
    for png in pngs:
        width, height = struct.unpack(">II", png[16:24])
        if width > 256 or height > 256:
            sys.exit("makeico: an icon's pictures are at most 256 by 256")
        # 256 is written as 0; no palette; 1 plane, 32 bits a pixel.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png),
                               offset + len(data))
        data += png
    with open(out, "wb") as f:
        f.write(header + entries + data)


if __name__ == "__main__":
    main(sys.argv)
