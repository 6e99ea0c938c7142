// What the session pane hands to its plot views (the whole body or either
// half of a split): the pane's one series, its selected line and its
// handlers. The pane owns the series so that it is built once however many
// plot views show it, and also while none does.

import { createContext } from "react";
import type { PlotData } from "./plotSeries";

export interface PlotPane {
  data: PlotData;
  /** Line indexes that carry a comment; absent without a vault folder. */
  commentAnnotations?: ReadonlyMap<number, unknown>;
  seekToLineIndex: number | null;
  onPointClick: (lineIndex: number | null) => void;
  onConfigure: () => void;
}

export const PlotPaneContext = createContext<PlotPane | null>(null);
