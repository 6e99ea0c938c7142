// The view choices of one session pane (filter, options, modes, split, selection), in a small store of
// its own so that the header, the body and the views read them without a chain of properties.
import { createContext, useContext } from "react";
import { createStore, useStore, type StoreApi } from "zustand";
import type { InputMode } from "../input/inputMode";
import type { ViewPlace } from "../viewPlace";
import type { ViewModeId } from "../views/registry";

/** The line filter: its text and whether that text is a regular expression. */
export interface FilterState {
  text: string;
  isRegex: boolean;
}

/** The on/off choices of the options menu. */
export interface PaneOptions {
  autoScroll: boolean;
  showTimestamps: boolean;
  showAnsi: boolean;
  localEcho: boolean;
}

export interface PaneViewState {
  filter: FilterState;
  options: PaneOptions;
  /** Clear Screen marks by session ("key\nconnectedAt"): a port opened again is another session. */
  screenMarks: ReadonlyMap<string, number>;
  menuOpen: boolean;
  rulesOpen: boolean;
  rulesTab: "highlight" | "variables";
  inputMode: InputMode;
  /** Raw mode's local echo: the text typed since the last Enter. */
  echoBuffer: string;
  /** When raw mode was last chosen (ms since the epoch); 0 before. */
  rawChosenAt: number;
  lineEnding: string;
  hexMode: boolean;
  viewMode: ViewModeId;
  split: boolean;
  topMode: ViewModeId;
  bottomMode: ViewModeId;
  splitRatio: number;
  selection: { key: string; lineIndex: number } | null;
  /**
   * Where each paused view was left, by `placeKey`: read when the view is shown again. Changed in place
   * as views leave; nothing is drawn from it.
   */
  places: Map<string, ViewPlace>;
  /** Whether the view in each place shows rows with newer ones below them, which "Go Live" goes to. */
  newerBelow: Readonly<Record<ViewPlacement, boolean>>;
}

/** Where the pane draws a view: the whole body, or one half of the split view. */
export type ViewPlacement = "full" | "top" | "bottom";

/** The key of one view's place: the session (as Clear Screen marks name it), where it is drawn, its mode. */
export function placeKey(markKey: string, placement: ViewPlacement, mode: ViewModeId): string {
  return `${markKey}\n${placement}\n${mode}`;
}

type Update<T> = T | ((previous: T) => T);

export interface PaneViewActions {
  /** Sets one choice, or derives it from its previous value. */
  put: <K extends keyof PaneViewState>(key: K, update: Update<PaneViewState[K]>) => void;
}

export type PaneViewStore = StoreApi<PaneViewState & PaneViewActions>;

export function createPaneViewStore(): PaneViewStore {
  return createStore<PaneViewState & PaneViewActions>()((set) => ({
    filter: { text: "", isRegex: false },
    options: { autoScroll: true, showTimestamps: true, showAnsi: true, localEcho: true },
    screenMarks: new Map(),
    menuOpen: false,
    rulesOpen: false,
    rulesTab: "highlight",
    inputMode: "line",
    echoBuffer: "",
    rawChosenAt: 0,
    lineEnding: "\n",
    hexMode: false,
    viewMode: "terminal",
    split: false,
    topMode: "plot",
    bottomMode: "terminal",
    splitRatio: 0.5,
    selection: null,
    places: new Map(),
    newerBelow: { full: false, top: false, bottom: false },
    put: (key, update) =>
      set((state) => {
        const next = typeof update === "function" ? (update as (previous: unknown) => unknown)(state[key]) : update;
        return Object.is(next, state[key]) ? state : { [key]: next };
      }),
  }));
}

export const PaneStoreContext = createContext<PaneViewStore | null>(null);

export function usePaneViewStore(): PaneViewStore {
  const store = useContext(PaneStoreContext);
  if (!store) throw new Error("a pane view outside its session pane");
  return store;
}

/** One view choice of the surrounding pane. */
export function usePaneView<K extends keyof PaneViewState>(key: K): PaneViewState[K] {
  return useStore(usePaneViewStore(), (state) => state[key]);
}

/** The setter of the surrounding pane's choices. */
export function usePanePut(): PaneViewActions["put"] {
  return useStore(usePaneViewStore(), (state) => state.put);
}

/** Choosing an input mode (even the current one) empties the echo; choosing raw shows its banner. */
export function chooseInputMode(put: PaneViewActions["put"], mode: InputMode): void {
  put("inputMode", mode);
  put("echoBuffer", "");
  if (mode === "raw") put("rawChosenAt", Date.now());
}
