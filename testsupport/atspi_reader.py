#!/usr/bin/python3
"""Reads one running program over the accessibility bus, as a screen reader does,
and prints what it finds as JSON on stdout.

    atspi_reader.py PID [MAX_ROWS]

Each node: role, name, description, states, children; a node with text gives
"text", one with actions "actions", a table "table" (rows, columns, the header
names, the selected rows and the cell names of its first MAX_ROWS rows).
Exits 2 when the program does not show up on the bus in time.
"""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def states_of(node):
    out = []
    state_set = node.get_state_set()
    for state in state_set.get_states():
        out.append(Atspi.StateType(state).value_nick)
    return sorted(out)


def table_of(node, max_rows):
    table = node.get_table_iface() if hasattr(node, "get_table_iface") else None
    if table is None:
        return None
    rows = Atspi.Table.get_n_rows(node)
    cols = Atspi.Table.get_n_columns(node)
    headers = []
    for c in range(cols):
        header = Atspi.Table.get_column_header(node, c)
        headers.append(header.get_name() if header is not None else None)
    cells = []
    for r in range(min(rows, max_rows)):
        row = []
        for c in range(cols):
            cell = Atspi.Table.get_accessible_at(node, r, c)
            row.append(cell.get_name() if cell is not None else None)
        cells.append(row)
    selected = list(Atspi.Table.get_selected_rows(node))
    return {"rows": rows, "columns": cols, "headers": headers, "cells": cells, "selectedRows": selected}


def node_of(node, max_rows, depth=0):
    out = {
        "role": node.get_role_name(),
        "name": node.get_name() or "",
        "description": node.get_description() or "",
        "states": states_of(node),
    }
    text = node.get_text_iface() if hasattr(node, "get_text_iface") else None
    if text is not None:
        out["text"] = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
    action = node.get_action_iface() if hasattr(node, "get_action_iface") else None
    if action is not None:
        out["actions"] = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    table = table_of(node, max_rows)
    if table is not None:
        out["table"] = table
    children = []
    if depth < 60:
        count = node.get_child_count()
        # A table's cells come in "table"; its children would repeat them. A list's
        # children are its items.
        if table is not None and out["role"] != "list":
            count = 0
        for i in range(count):
            child = node.get_child_at_index(i)
            if child is not None:
                children.append(node_of(child, max_rows, depth + 1))
    out["children"] = children
    return out


def find_app(pid, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                    return app
            except Exception:  # an application that went away meanwhile
                continue
        time.sleep(0.1)
    return None


def main():
    pid = int(sys.argv[1])
    max_rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    Atspi.set_timeout(20000, 20000)
    app = find_app(pid, 20.0)
    if app is None:
        print("program %d is not on the accessibility bus" % pid, file=sys.stderr)
        return 2
    json.dump(node_of(app, max_rows), sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
