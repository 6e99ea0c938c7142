// The view modes of the session pane. The console ("terminal") is built into
// the pane; every other view lives in its own folder beside this file
// (views/<name>/) and adds one entry to `PANE_VIEWS` below. The mode switches
// offer a mode only once its entry is there.

import { plotView } from "./plot/PlotPaneView";
import { ttyPaneView } from "./terminal/ttyPaneView";
import { hexPaneView } from "./hex/hexPaneView";
import { modbusPaneView } from "./modbus/modbusPaneView";
import { packetPaneView } from "./packets/packetPaneView";
import type { PaneView } from "./paneView";

export type { PaneView, PaneViewContext } from "./paneView";

export type ViewModeId = "terminal" | "tty" | "plot" | "hex" | "modbus" | "packet";

/** Every mode in the order of the switch, with its label. */
export const VIEW_MODES: ReadonlyArray<{ id: ViewModeId; label: string }> = [
  { id: "terminal", label: "Console" },
  { id: "tty", label: "TTY" },
  { id: "plot", label: "Plot" },
  { id: "hex", label: "Hex" },
  { id: "modbus", label: "Modbus" },
  { id: "packet", label: "Packets" },
];

/** One entry per view, e.g. `hex: { render: hexView, inHalf: true }` with `hexView` from views/hex/. */
export const PANE_VIEWS: Partial<Record<Exclude<ViewModeId, "terminal">, PaneView>> = {
  tty: { render: ttyPaneView, inHalf: false },
  plot: { render: plotView, inHalf: true },
  hex: { render: hexPaneView, inHalf: true },
  modbus: { render: modbusPaneView, inHalf: true },
  packet: { render: packetPaneView, inHalf: true },
};

export function isAvailable(mode: ViewModeId, inHalf: boolean): boolean {
  if (mode === "terminal") return true;
  const view = PANE_VIEWS[mode];
  return view !== undefined && (!inHalf || view.inHalf);
}

/** The modes a switch offers, in order. */
export function availableModes(inHalf: boolean) {
  return VIEW_MODES.filter((m) => isAvailable(m.id, inHalf));
}

/** The mode to draw: the chosen one when its view is registered, else the console. */
export function effectiveMode(mode: ViewModeId, inHalf: boolean): ViewModeId {
  return isAvailable(mode, inHalf) ? mode : "terminal";
}

/** The registered view that draws `mode`; undefined for the console. */
export function viewFor(mode: ViewModeId): PaneView | undefined {
  return mode === "terminal" ? undefined : PANE_VIEWS[mode];
}
