// What a window hands to the session pane it hosts. Types only: the pane's parts take them from here,
// not from the component.
import { createContext, type ReactNode } from "react";
import type { Comment } from "../../bindings/records";

/** The pane reads the session, its recording and the panel switches from the stores; the window names only these. */
export interface SessionPaneProps {
  /** "main-pane" or "detached": which "serial:clear-screen" events apply. */
  paneId: string;
  sessionKey: string;
  /** Moves the session into a window of its own; only the main window offers it. */
  onPopOut?: () => void;
  /** Asks for a name for the session's automatic recording; only the main window, which shows that dialog, offers it. */
  onSaveToVault?: () => void;
}

/**
 * What the pane shows from the vault for the session's folder: the line comments and the notes and
 * comments panels. The vault's parts depend on the session folder, not the other way round, so the
 * window puts them around the pane (`shell/tabs/SessionPanels.tsx`).
 */
export interface PaneFolderParts {
  /** Comments by line, while the session has a folder: the console shows a dot on each. */
  commentsByLine?: ReadonlyMap<number, Comment>;
  /** How many comments are loaded for the session's folder; the options menu shows it. */
  commentCount: number;
  onLineContextMenu?: (lineIndex: number, text: string, x: number, y: number) => void;
  /** The notes and comments panels below the body; `jump` shows a line in the console. */
  renderPanels?: (jump: (lineIndex: number) => void) => ReactNode;
}

export const NO_FOLDER_PARTS: PaneFolderParts = { commentCount: 0 };

export const PaneFolderContext = createContext<PaneFolderParts>(NO_FOLDER_PARTS);
