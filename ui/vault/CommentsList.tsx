// The session's line comments in line order: a click jumps to the line, "Edit" and "Del" act on the
// comment. Texts are shown as text only.
import type { Comment } from "../bindings/records";
import { commentCountText, commentsInLineOrder, lineLabel } from "./comments";

export interface CommentsListProps {
  comments: readonly Comment[];
  /** Each comment's line among the lines shown, by id; a comment not in it jumps to its stored line. */
  lineById?: ReadonlyMap<string, number>;
  onJump: (line: number) => void;
  onEdit: (comment: Comment) => void;
  onDelete: (id: string) => void;
}

export function CommentsList(props: CommentsListProps) {
  const lineOf = (comment: Comment) => props.lineById?.get(comment.id) ?? comment.line;
  if (props.comments.length === 0) {
    return (
      <div className="vx-comments" data-testid="comments-list">
        <p className="vx-comments-empty">No comments yet — right-click any log line to add one</p>
      </div>
    );
  }
  return (
    <div className="vx-comments" data-testid="comments-list">
      <div className="vx-notes-status">{commentCountText(props.comments.length)}</div>
      <ul className="vx-comments-list">
        {commentsInLineOrder(props.comments, props.lineById).map((comment) => (
          <li
            key={comment.id}
            className="vx-comment"
            data-comment-id={comment.id}
            title="Jump to line"
            onClick={() => props.onJump(lineOf(comment))}
          >
            <div className="vx-comment-head">
              <span className="vx-comment-line">{lineLabel(comment.line)}</span>
              <span className="vx-comment-preview">{comment.linePreview}</span>
              <button
                type="button"
                className="vx-comment-act"
                title="Edit comment"
                onClick={(e) => {
                  e.stopPropagation();
                  props.onEdit(comment);
                }}
              >
                Edit
              </button>
              <button
                type="button"
                className="vx-comment-act vx-danger"
                title="Delete comment"
                onClick={(e) => {
                  e.stopPropagation();
                  props.onDelete(comment.id);
                }}
              >
                Del
              </button>
            </div>
            <div className="vx-comment-text">{comment.text}</div>
          </li>
        ))}
      </ul>
    </div>
  );
}
