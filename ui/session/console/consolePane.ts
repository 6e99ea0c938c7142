// What the session pane hands to its consoles (the whole body or either half of a split): the lines
// that pass its filter and how to draw them, and its one console handle.

import { createContext, type RefObject } from "react";
import type { ConsoleHandle, ConsoleViewProps } from "./ConsoleView";

export interface ConsolePane {
  /** Everything the console draws but the session's status and autoscroll, which every view has. */
  view: Omit<ConsoleViewProps, "status" | "autoScroll" | "onAutoScrollChange" | "paddingBottom" | "ref">;
  /** The pane's console handle: the unsplit console's, or the bottom half's. */
  handle: RefObject<ConsoleHandle | null>;
}

export const ConsolePaneContext = createContext<ConsolePane | null>(null);
