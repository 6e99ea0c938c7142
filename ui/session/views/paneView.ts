// What the pane hands to its views, and what a registry entry is. Types only: the view adapters take
// them from here, not from the registry.
import type { ComponentType, ReactNode } from "react";
import type { Comment } from "../../bindings/records";
import type { PlotChannel } from "../store/plotChannel";
import type { RawChunk, SessionRecord } from "../store/sessionTypes";
import type { ExtractRule } from "../variables/extractRules";

/** What the pane hands to every view it draws. */
export interface PaneViewContext {
  sessionKey: string;
  session: SessionRecord;
  rawChunks: readonly RawChunk[];
  isLive: boolean;
  isConnected: boolean;
  autoScroll: boolean;
  onAutoScrollChange: (on: boolean) => void;
  /** A reopened recording without raw chunks: the byte views show their historical empty state. */
  historicalWithoutBytes: boolean;
  /** Where the view is drawn: the whole body, or one half of the split view. */
  placement: "full" | "top" | "bottom";
  /** Shows a failed user action in the window's error bar. */
  onError: (text: string) => void;
}

/** What the pane hands to a view's pane-wide part, once per pane. */
export interface PaneHostContext {
  sessionKey: string;
  session: SessionRecord;
  /** The pane's extraction rules, which views may read and edit. */
  extractRules: ExtractRule[];
  setExtractRules: (rules: ExtractRule[]) => void;
  /** Comments by line, while the session has a folder. */
  commentsByLine?: ReadonlyMap<number, Comment>;
  /** The pane's selected line, when it belongs to the session shown. */
  selectedLine: number | null;
  /** Selects a line (or none) and shows it in the pane's console. */
  selectLine: (lineIndex: number | null) => void;
  /** Told the channel list of the pane's data series whenever it changes. */
  onChannelsChange?: (channels: PlotChannel[]) => void;
}

export interface PaneHostProps {
  context: PaneHostContext;
  /** The pane's body: the views the host's context reaches. */
  children: ReactNode;
}

export interface PaneView {
  label: string;
  render: (context: PaneViewContext) => ReactNode;
  /** Whether a split-view half offers this mode (all but the TTY view). */
  inHalf: boolean;
  /**
   * The view shows the pane's filtered lines: a half showing it carries the filter row and "▶ Live",
   * and unsplit the pane's input bar and raw keys come with it.
   */
  showsLines?: boolean;
  /**
   * The view scrolls through the session's data following the pane's autoscroll flag: paused, it
   * keeps a place of its own, and "Go Live" takes it to its newest rows.
   */
  follows?: boolean;
  /**
   * The view's pane-wide part, mounted around the pane's body for the pane's whole life, whichever
   * modes are shown: its settings, its dialogs and the context its `render` reads.
   */
  Host?: ComponentType<PaneHostProps>;
}
