// What the session pane works out once and hands to its header and its body.
import type { RefObject } from "react";
import type { ConsoleHandle } from "../console/ConsoleView";
import type { HighlightRule } from "../console/highlightRules";
import type { SessionLine, SessionRecord } from "../store/sessionTypes";
import type { ExtractRule } from "../variables/extractRules";
import type { PaneFolderParts } from "./sessionPaneProps";

/**
 * What the header draws from: nothing that changes when lines arrive, so while a session streams the
 * header is left as it is (its filter counter comes by context).
 */
export interface PaneHeaderParts {
  sessionKey: string;
  isLive: boolean;
  isConnected: boolean;
  narrow: boolean;
  hasFolder: boolean;
  showNotes: boolean;
  showComments: boolean;
  commentCount: number;
  onNotesToggle: () => void;
  onCommentsToggle: () => void;
  onPopOut?: () => void;
  highlightRules: HighlightRule[];
  setHighlightRules: (rules: HighlightRule[]) => void;
  extractRules: ExtractRule[];
  setExtractRules: (rules: ExtractRule[]) => void;
  /** Session key and connection time: Clear Screen marks belong to one session. */
  markKey: string;
  goLive: () => void;
  clearScreen: () => void;
}

export interface PaneParts {
  sessionKey: string;
  session: SessionRecord;
  folderParts: PaneFolderParts;
  isLive: boolean;
  isConnected: boolean;
  /** The lines that pass the filter, and the filter's error when its pattern does not compile. */
  filtered: { lines: readonly SessionLine[]; error: string | null };
  highlightRules: HighlightRule[];
  markKey: string;
  consoleRef: RefObject<ConsoleHandle | null>;
  goLive: () => void;
}
