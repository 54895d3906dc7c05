#!/usr/bin/python3
"""A screen reader's reading of every program on the accessibility bus: it listens to every kind
of event, reads the object each one names (and the child it brings), and walks every window's
tree again and again. It prints "ready" once it listens, and on SIGTERM how much it read."""
import signal
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

read = {"objects": 0, "events": 0, "programs": set()}


def touch(accessible, depth=0, deep=True):
    if accessible is None or depth > 40:
        return
    try:
        accessible.get_name()
        accessible.get_role()
        accessible.get_state_set()
        accessible.get_index_in_parent()
        accessible.get_parent()
        read["objects"] += 1
        if deep:
            for i in range(accessible.get_child_count()):
                touch(accessible.get_child_at_index(i), depth + 1)
    except GLib.Error:
        pass  # gone while it was read


def on_event(event):
    read["events"] += 1
    touch(event.source, deep=False)
    if isinstance(event.any_data, Atspi.Accessible):
        touch(event.any_data, deep=False)


def walk():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        program = desktop.get_child_at_index(i)
        if program is not None:
            try:
                read["programs"].add(program.get_process_id())
            except GLib.Error:
                continue
            touch(program)
    return True


def stop(*_):
    Atspi.event_quit()
    return False


listener = Atspi.EventListener.new(on_event)
for kind in ("object:children-changed", "object:state-changed", "object:property-change",
             "object:visible-data-changed", "object:selection-changed", "object:text-changed",
             "object:active-descendant-changed", "focus:", "window:"):
    listener.register(kind)
GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
GLib.timeout_add(20, walk)
print("ready", flush=True)
Atspi.event_main()
print(f"read {read['objects']} objects and {read['events']} events of {len(read['programs'])} programs",
      flush=True)
