// The view modes of the session pane. Every view lives in its own folder beside this file
// (views/<name>/) and adds one entry to `PANE_VIEWS` below, which owns the view's drawing and, in its
// `Host`, the view's pane-wide settings, dialogs and context. The mode switches offer a mode only once
// its entry is there.

import { consolePaneView } from "./console/consolePaneView";
import { hexPaneView } from "./hex/hexPaneView";
import { modbusPaneView } from "./modbus/modbusPaneView";
import { PacketPaneHost } from "./packets/PacketPaneHost";
import { packetPaneView } from "./packets/packetPaneView";
import { PlotPaneHost } from "./plot/PlotPaneHost";
import { plotView } from "./plot/PlotPaneView";
import { ttyPaneView } from "./tty/ttyPaneView";
import type { PaneView } from "./paneView";

export type { PaneHostContext, PaneView, PaneViewContext } from "./paneView";

export type ViewModeId = "terminal" | "tty" | "plot" | "hex" | "modbus" | "packet";

/** One entry per view, in the order of the switch. */
export const PANE_VIEWS: ReadonlyArray<PaneView & { id: ViewModeId }> = [
  { id: "terminal", label: "Console", render: consolePaneView, inHalf: true, showsLines: true, follows: true },
  { id: "tty", label: "TTY", render: ttyPaneView, inHalf: false },
  { id: "plot", label: "Plot", render: plotView, inHalf: true, Host: PlotPaneHost },
  { id: "hex", label: "Hex", render: hexPaneView, inHalf: true, follows: true },
  { id: "modbus", label: "Modbus", render: modbusPaneView, inHalf: true, follows: true },
  { id: "packet", label: "Packets", render: packetPaneView, inHalf: true, Host: PacketPaneHost, follows: true },
];

// The first mode is the fallback: the console shows any session.
const CONSOLE = PANE_VIEWS[0]!;

/** The modes a switch offers, in order. */
export function availableModes(inHalf: boolean) {
  return PANE_VIEWS.filter((view) => !inHalf || view.inHalf);
}

/** The mode to draw: the chosen one when its view is registered (and offered in a half), else the console. */
export function effectiveMode(mode: ViewModeId, inHalf: boolean): ViewModeId {
  return availableModes(inHalf).some((view) => view.id === mode) ? mode : CONSOLE.id;
}

/** The registered view that draws `mode`, the console for a mode without one. */
export function viewFor(mode: ViewModeId): PaneView {
  return PANE_VIEWS.find((view) => view.id === mode) ?? CONSOLE;
}
