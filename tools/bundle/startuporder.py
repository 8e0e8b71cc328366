"""The start-up order of the disc's browser, from what makestartuporder.sh saw of a start.

    startuporder.py BROWSER ADDRESSES OUT [--pages MAPPED_COPY]

BROWSER is the browser as built (with its symbols); ADDRESSES what valgrind's lackey reported
the start to use inside it, one "I|L|S|M ADDRESS,SIZE" a line (instructions, loads, stores,
modifies); MAPPED_COPY a stripped copy of it that a real start has just run from, on a device
read a page at a time: every function on a code page the page cache holds of it ran too, or
lies beside what did. Writes to OUT every function that ran and every datum that was read or
written, as
lld's --symbol-ordering-file takes them: the functions in the order they lie now, then the data
likewise, each run between the markers the program finds it by (platform/startupreads.cpp),
then the data the program lays out itself (ICU's, with the items a start reads first), so that
what a start reads of them follows the rest at once.

Left out: names that more than one file of the program defines where one of those is large
(qt_resource_data, in each resource: the linker would take every one of them to the front), and
data larger than LARGE, which would bring more untouched pages along than the reads of them
where they lie cost (a drive reads 128 KiB a time)."""

import ctypes
import os
import subprocess
import sys

LARGE = 128 * 1024
LAST = ["icudt72_dat"]


def symbols(browser):
    """(address, size, kind, name) of BROWSER's functions and data, sorted by address."""
    found = []
    for line in subprocess.run(["nm", "-S", "--defined-only", browser], capture_output=True,
                               text=True, check=True).stdout.splitlines():
        f = line.split()
        if len(f) == 4 and f[2] in "tTrRdDbB" and int(f[1], 16):
            found.append((int(f[0], 16), int(f[1], 16), "code" if f[2] in "tT" else "data",
                          f[3]))
    return sorted(found)


def used(path):
    """The first addresses of what the start used, by kind, sorted."""
    code, data = set(), set()
    for line in open(path):
        kind, rest = line.split()
        address = int(rest.split(",")[0], 16)
        (code if kind == "I" else data).add(address)
    return sorted(code), sorted(data)


def hit(symbol_list, addresses):
    """The symbols of symbol_list that hold one of addresses (both sorted by address)."""
    found, i = [], 0
    for address, size, kind, name in symbol_list:
        while i < len(addresses) and addresses[i] < address:
            i += 1
        if i < len(addresses) and addresses[i] < address + size:
            found.append((address, size, name))
    return found


def resident_pages(path):
    """The numbers of the pages of the file at path that the page cache holds."""
    libc = ctypes.CDLL("libc.so.6", use_errno=True)
    libc.mmap.restype = ctypes.c_void_p
    libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int,
                          ctypes.c_int, ctypes.c_long]
    libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
    size = os.path.getsize(path)
    fd = os.open(path, os.O_RDONLY)
    base = libc.mmap(None, size, 1, 2, fd, 0)  # PROT_READ, MAP_PRIVATE
    count = (size + 4095) // 4096
    vector = (ctypes.c_ubyte * count)()
    if libc.mincore(ctypes.c_void_p(base), ctypes.c_size_t(size), vector) != 0:
        raise OSError(ctypes.get_errno(), "mincore")
    return {i for i in range(count) if vector[i] & 1}


def code_on_pages(browser, table, pages):
    """The functions of table (address order) on one of the file pages of BROWSER."""
    loads = []
    for line in subprocess.run(["readelf", "-lW", browser], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        f = line.split()
        if f and f[0] == "LOAD":
            loads.append((int(f[2], 16), int(f[1], 16), int(f[4], 16)))  # vaddr, offset, size
    found = []
    for address, size, kind, name in table:
        if kind != "code":
            continue
        for vaddr, offset, filesize in loads:
            if vaddr <= address < vaddr + filesize:
                start = address - vaddr + offset
                if any(p in pages for p in range(start // 4096, (start + size - 1) // 4096 + 1)):
                    found.append(name)
                break
    return found


def main(argv):
    pages_copy = None
    if "--pages" in argv:
        i = argv.index("--pages")
        pages_copy = argv[i + 1]
        argv = argv[:i] + argv[i + 2:]
    browser, addresses, out = argv[1:4]
    table = symbols(browser)
    defined, largest = {}, {}
    for _, size, _, name in table:
        defined[name] = defined.get(name, 0) + 1
        largest[name] = max(largest.get(name, 0), size)
    code_used, data_used = used(addresses)
    code = [name for _, _, name in hit([s for s in table if s[2] == "code"], code_used)]
    if pages_copy:
        code += code_on_pages(browser, table, resident_pages(pages_copy))
    data = [(size, name) for _, size, name in hit([s for s in table if s[2] == "data"],
                                                   data_used)]
    keep = [name for size, name in data
            if name not in LAST and size <= LARGE and
            not (defined[name] > 1 and largest[name] > LARGE)]
    last = [name for _, name in data if name in LAST]
    # The markers the program finds the ends of these runs by (platform/startupreads.cpp).
    names = list(dict.fromkeys(
        ["discbrowser_startup_code_begin"] + code + ["discbrowser_startup_code_end"] + keep +
        ["discbrowser_startup_data_end"] + last))
    with open(out, "w") as f:
        f.write("".join(name + "\n" for name in names))
    print(f"startuporder: {len(code)} functions and {len(keep) + len(last)} data in {out}")


if __name__ == "__main__":
    main(sys.argv)
