// The notes editor and comments list below the shown session, and its line-comment menu and editor:
// the vault's parts of a session pane, put around it by the window.
import { lazy, Suspense, useCallback, useMemo, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { PaneFolderContext, type PaneFolderParts } from "../../session/pane/sessionPaneProps";
import { useActiveSessionStore } from "../../session/store/activeSessionStore";
import { folderOf, useRecordingStore } from "../../session/store/recordingStore";
import { useFramedRecord } from "../../session/store/useFramedRecord";
import { CommentsList } from "../../vault/CommentsList";
import { LineCommentLayer } from "../../vault/LineCommentLayer";
import { useLineComments, type LineComments } from "../../vault/useLineComments";

// The markdown editor is most of the page's code; it loads the first time notes are shown.
const NotesEditor = lazy(() => import("../../vault/NotesEditor").then((m) => ({ default: m.NotesEditor })));

export function SessionPanels(props: {
  folder: string | null;
  showNotes: boolean;
  showComments: boolean;
  lineComments: LineComments;
  onJump: (line: number) => void;
}) {
  const { folder, lineComments } = props;
  if (folder === null) return null;
  return (
    <>
      {props.showNotes && (
        <Suspense fallback={<div className="vx-notes" />}>
          <NotesEditor sessionFolderPath={folder} />
        </Suspense>
      )}
      {props.showComments && (
        <CommentsList
          comments={lineComments.comments}
          lineById={lineComments.lineById}
          onJump={props.onJump}
          onEdit={lineComments.editComment}
          onDelete={lineComments.remove}
        />
      )}
      <LineCommentLayer lc={lineComments} />
    </>
  );
}

/**
 * The pane's `renderPanels` for a session's panels: it keeps its identity while the panels' inputs do,
 * so that a fold of new lines leaves the panels as they are.
 */
export function useSessionPanels(
  folder: string | null,
  showNotes: boolean,
  showComments: boolean,
  lineComments: LineComments,
): (jump: (lineIndex: number) => void) => ReactNode {
  return useCallback(
    (jump: (lineIndex: number) => void) => (
      <SessionPanels
        folder={folder}
        showNotes={showNotes}
        showComments={showComments}
        lineComments={lineComments}
        onJump={jump}
      />
    ),
    [folder, showNotes, showComments, lineComments],
  );
}

/** Gives the pane inside the comments and panels of the session's folder. */
export function SessionFolderParts({ sessionKey, children }: { sessionKey: string; children: ReactNode }) {
  const session = useFramedRecord(sessionKey);
  const folder = useRecordingStore((s) => (session ? folderOf(s, sessionKey, session.status) : null));
  const { showNotes, showComments } = useActiveSessionStore(
    useShallow((s) => ({ showNotes: s.showNotes, showComments: s.showComments })),
  );
  const lineComments = useLineComments(folder, session?.lines, session?._v, session?.recording);
  const renderPanels = useSessionPanels(folder, showNotes, showComments, lineComments);
  // The same object while nothing in it changes: the pane is drawn again when it does.
  const parts = useMemo<PaneFolderParts>(
    () =>
      folder === null
        ? { commentCount: 0, renderPanels }
        : {
            commentsByLine: lineComments.byLine,
            commentCount: lineComments.comments.length,
            onLineContextMenu: lineComments.openMenu,
            renderPanels,
          },
    [folder, lineComments.byLine, lineComments.comments.length, lineComments.openMenu, renderPanels],
  );
  return <PaneFolderContext value={parts}>{children}</PaneFolderContext>;
}
