// The notes editor and comments list below the shown session, and its line-comment menu and editor.
import { lazy, Suspense } from "react";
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
          onJump={props.onJump}
          onEdit={lineComments.editComment}
          onDelete={lineComments.remove}
        />
      )}
      <LineCommentLayer lc={lineComments} />
    </>
  );
}
