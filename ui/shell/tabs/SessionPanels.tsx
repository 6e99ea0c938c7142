// The notes editor and comments list below the shown session, and its line-comment menu and editor.
import { lazy, Suspense, useCallback, type ReactNode } from "react";
import { CommentsList } from "../../vault/CommentsList";
import { LineCommentLayer } from "../../vault/LineCommentLayer";
import type { LineComments } from "../../vault/useLineComments";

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
