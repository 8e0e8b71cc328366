"""Lays out an ICU common data package (.dat) with the items a start reads first.

    icuorder.py IN.dat OUT.dat ITEM...

ICU finds an item by a binary search of the package's table of contents, which stays in name
order, and reads it where the table's offset says: the items themselves may lie in any order.
(An item's length is taken as the distance to the next entry's bytes; where that entry now lies
before it, ICU gets a negative length, which it reads as "not known", as for the last item.)
The disc's browser reads its converter and the collation of the user's language at its start;
with those items together at the front of the package, and the package linked into the program,
a start reads them from the disc in one run instead of a page here and there across the whole
package. ITEMs are names as icupkg lists them (coll/ru.res); those missing are passed by; the
rest follow in the order they had."""

import struct
import sys


def main(argv):
    source, target, first = argv[1], argv[2], argv[3:]
    data = open(source, "rb").read()
    if len(data) < 28 or data[2:4] != b"\xda\x27":
        sys.exit(f"icuorder: {source} is no ICU data file")
    header_size = struct.unpack_from("<H", data, 0)[0]
    # UDataInfo: size, reserved, isBigEndian, charsetFamily, sizeofUChar, reserved, dataFormat.
    info = data[4:24]
    if info[4] != 0 or info[8:12] != b"CmnD":
        sys.exit(f"icuorder: {source} is no little-endian common data package")
    toc = header_size
    (count,) = struct.unpack_from("<I", data, toc)
    entries = [struct.unpack_from("<II", data, toc + 4 + 8 * i) for i in range(count)]
    names = []
    for name_offset, _ in entries:
        end = data.index(b"\0", toc + name_offset)
        names.append(data[toc + name_offset:end].decode("ascii"))
    # Each item runs from its offset to the next item's (its padding included).
    starts = sorted(offset for _, offset in entries)
    ends = {offset: (starts[i + 1] if i + 1 < len(starts) else len(data) - toc)
            for i, offset in enumerate(starts)}
    items = {names[i]: data[toc + offset:toc + ends[offset]]
             for i, (_, offset) in enumerate(entries)}
    # Names carry the package's own name: "icudt72l/coll/ru.res".
    prefix = names[0].split("/", 1)[0] + "/" if names else ""
    order = [prefix + item for item in first if prefix + item in items]
    by_offset = sorted(range(count), key=lambda i: entries[i][1])
    order += [names[i] for i in by_offset if names[i] not in order]

    out = bytearray(data[:toc + starts[0]])  # the header, the table of contents and the names
    new_offsets = {}
    for name in order:
        # ICU wants every item on a 16-byte boundary of the package.
        while len(out) % 16:
            out.append(0)
        new_offsets[name] = len(out) - toc
        out += items[name]
    for i, (name_offset, _) in enumerate(entries):
        struct.pack_into("<II", out, toc + 4 + 8 * i, name_offset, new_offsets[names[i]])
    open(target, "wb").write(out)


if __name__ == "__main__":
    main(sys.argv)
