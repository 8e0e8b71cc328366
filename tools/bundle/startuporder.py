"""The start-up order of the disc's browser, from what makestartuporder.sh saw of a start.

    startuporder.py BROWSER ADDRESSES OUT

BROWSER is the browser as built (with its symbols); ADDRESSES what valgrind's lackey reported
the start to use inside it, one "I|L|S|M ADDRESS,SIZE" a line (instructions, loads, stores,
modifies). Writes to OUT every function that ran and every datum that was read or written, as
lld's --symbol-ordering-file takes them: the functions in the order they lie now, then the data
likewise, each run between the markers the program finds it by (platform/startupreads.cpp),
then the data the program lays out itself (ICU's, with the items a start reads first), so that
what a start reads of them follows the rest at once.

Left out: names that more than one file of the program defines where one of those is large
(qt_resource_data, in each resource: the linker would take every one of them to the front), and
data larger than LARGE, which would bring more untouched pages along than the reads of them
where they lie cost (a drive reads 128 KiB a time)."""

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


def main(argv):
    browser, addresses, out = argv[1:4]
    table = symbols(browser)
    defined, largest = {}, {}
    for _, size, _, name in table:
        defined[name] = defined.get(name, 0) + 1
        largest[name] = max(largest.get(name, 0), size)
    code_used, data_used = used(addresses)
    code = [name for _, _, name in hit([s for s in table if s[2] == "code"], code_used)]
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
