// The notes editor and comments list below the shown session, and its line-comment menu and editor.
import { CommentsList } from "../../vault/CommentsList";
import { LineCommentLayer } from "../../vault/LineCommentLayer";
import { NotesEditor } from "../../vault/NotesEditor";
import type { LineComments } from "../../vault/useLineComments";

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
      {props.showNotes && <NotesEditor sessionFolderPath={folder} />}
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
