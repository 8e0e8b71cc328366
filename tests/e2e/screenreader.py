"""What a screen reader finds of the running discbrowser through AT-SPI, the desktop's
accessibility bus: the window by its banner title, the list with every title of category 1,
the selected title, and after the Down key the focus event that names the next title, which a
screen reader speaks, and the next title selected.

    screenreader.py EXPECTED.json PID

EXPECTED.json is disccheck --json of the disc the program shows. Exits 1 when something differs,
printing what, and 0 when all is as expected."""

import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

expected = json.load(open(sys.argv[1], encoding="utf-8"))
pid = int(sys.argv[2])
titles = [item["title"] for item in expected["categories"][0]["items"]]
failures = 0


def check(what, condition):
    global failures
    print(("screenreader: ok: " if condition else "screenreader: FAIL: ") + what, flush=True)
    failures += not condition


def wait_for(what, find, seconds=10):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # the program's tree may be half built while it starts
            found = None
        if found or time.monotonic() > deadline:
            if not found:
                print("screenreader: FAIL: timed out waiting for " + what, flush=True)
                sys.exit(1)
            return found
        time.sleep(0.1)


def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def selected(items):
    return [item for item in items if item.getState().contains(pyatspi.STATE_SELECTED)]


app = wait_for("discbrowser on the accessibility bus", program)
window = wait_for("the window", lambda: next(
    (w for w in app if w.getRoleName() in ("frame", "window", "dialog")), None))
check("the window is named by its banner title (%r)" % window.name, window.name == "Мобильный диск")

lists = wait_for("the list", lambda: pyatspi.findAllDescendants(
    window, lambda a: a.getRole() == pyatspi.ROLE_LIST))
check("one list", len(lists) == 1)
items = list(lists[0])
check("the list has every title of category 1 (%d of %d)" % (len(items), len(titles)),
      [i.name for i in items] == titles)
check("the first title is the selected one", [i.name for i in selected(items)] == titles[:1])

buttons = pyatspi.findAllDescendants(
    window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Закрыть")
check("the close spot is a button named Закрыть", len(buttons) == 1)

# What a screen reader announces: the item that gets the focus, told by the program itself.
heard = []


def on_focus(event):
    if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_LIST_ITEM:
        heard.append(event.source.name)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
subprocess.run(["xdotool", "key", "Down"], check=True, timeout=10)


def told():
    while GLib.MainContext.default().iteration(False):
        pass
    return titles[1] in heard


wait_for("the focus event of %r" % titles[1], told)
check("the focus event names %r (heard %r)" % (titles[1], heard), heard[-1:] == titles[1:2])
pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
wait_for("the selection to move to %r" % titles[1],
         lambda: [i.name for i in selected(list(lists[0]))] == titles[1:2])
item = selected(list(lists[0]))[0]
check("after Down the selected title is %r" % item.name, item.name == titles[1])
check("and it has the focus", item.getState().contains(pyatspi.STATE_FOCUSED))

sys.exit(1 if failures else 0)
