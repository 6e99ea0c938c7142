// What a window hands to the session pane it hosts. Types only: the pane's
// parts take them from here, not from the component.
import type { ReactNode } from "react";
import type { Comment } from "../../bindings/records";
import type { PlotChannel } from "../store/plotChannel";
import type { RawChunk, SessionRecord } from "../store/sessionTypes";

export interface SessionPaneProps {
  paneId: string;
  sessionKey: string;
  session: SessionRecord;
  rawChunks: RawChunk[];
  sessionFolderPath: string | null;
  isLogging: boolean;
  lastLoggingFolder: string | null;
  /** Why writes into the recording failed lately (a full disk, a deleted folder). */
  recordingError?: string | null;
  onClearBuffer: (sessionKey: string) => void;
  onAppendTx: (sessionKey: string, text: string, ts: number, written: ArrayLike<number>) => void;
  onError: (text: string) => void;
  onStartLogging: (folder: string) => void;
  onStopLogging: () => void;
  onSaveToVault?: () => void;
  onPopOut?: () => void;
  showNotes: boolean;
  showComments: boolean;
  onNotesToggle: () => void;
  onCommentsToggle: () => void;
  onPlotDataChange?: (channels: PlotChannel[]) => void;
  /** Comments by line, while the session has a folder: the console shows a dot on each. */
  commentsByLine?: ReadonlyMap<number, Comment>;
  /** How many comments are loaded for the session's folder; the options menu shows it. */
  commentCount?: number;
  onLineContextMenu?: (lineIndex: number, text: string, x: number, y: number) => void;
  /** The notes and comments panels below the body; `jump` shows a line in the console. */
  renderPanels?: (jump: (lineIndex: number) => void) => ReactNode;
}
