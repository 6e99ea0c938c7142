// Line comments of a session: ids, the editor's save and delete on the list, and what the pane and
// the comments list show of them. Pure: the pane sends each edit with `edit_comments`.
import type { Comment } from "../bindings/records";
import type { SessionLine } from "../session/store/sessionTypes";

/** "c_" and six base-36 characters (fewer in the rare case the random source gives fewer digits). */
export function newCommentId(random: () => number = Math.random): string {
  return `c_${random().toString(36).slice(2, 8)}`;
}

/** A line's text as a comment's preview holds it: line ends and CRs are left out on both sides. */
function previewForm(text: string): string {
  return text.includes("\r") || text.includes("\n") ? text.replace(/[\r\n]/g, "") : text;
}

/** Array position of the first of `lines` (rising line numbers) numbered `line` or higher. */
function positionFrom(lines: readonly Pick<SessionLine, "lineIndex">[], line: number): number {
  let low = 0;
  let high = lines.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (lines[middle]!.lineIndex < line) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * The line a comment belongs on among `lines`, as a `lineIndex` of them; `base` is the recording's
 * number of the line numbered 0 there (a comment names the recording's line). The line of its number
 * when that line's text is the one commented, so repeating texts keep their places. Otherwise (a
 * comment made where the numbers went astray: marker lines for data the window never got, sends the
 * recording holds byte by byte) the line holding its preview's text nearest to its number, the later
 * one on a tie; else its number.
 */
export function placedLine(
  comment: Comment,
  lines: readonly Pick<SessionLine, "lineIndex" | "data">[],
  base = 0,
): number {
  const target = comment.line - base;
  const wanted = previewForm(comment.linePreview);
  const matches = (at: number) => previewForm(lines[at]!.data) === wanted;
  let after = positionFrom(lines, target);
  if (after < lines.length && lines[after]!.lineIndex === target && matches(after)) return target;
  let before = after - 1;
  while (before >= 0 || after < lines.length) {
    const up = after < lines.length ? lines[after]!.lineIndex - target : Infinity;
    const down = before >= 0 ? target - lines[before]!.lineIndex : Infinity;
    if (up <= down) {
      if (matches(after)) return lines[after]!.lineIndex;
      after += 1;
    } else {
      if (matches(before)) return lines[before]!.lineIndex;
      before -= 1;
    }
  }
  return target;
}

/** Where the comments of a session stand among its lines. */
export interface CommentPlaces {
  /** For each line the last comment of the list placed on it. */
  byLine: Map<number, Comment>;
  /** Each comment's line, by its id. */
  lineById: Map<string, number>;
}

/** Places every comment with `placedLine`; on one line the later comment of the list counts. */
export function placeComments(
  comments: readonly Comment[],
  lines: readonly Pick<SessionLine, "lineIndex" | "data">[],
  base = 0,
): CommentPlaces {
  const byLine = new Map<number, Comment>();
  const lineById = new Map<string, number>();
  for (const comment of comments) {
    const line = placedLine(comment, lines, base);
    byLine.set(line, comment);
    lineById.set(comment.id, line);
  }
  return { byLine, lineById };
}

/** What the editor holds when "Save" (or Ctrl/Cmd+Enter) is pressed. */
export interface CommentDraft {
  /** The recording's number of the line. */
  line: number;
  lineText: string;
  /** The comment being edited, or null for a new one. */
  editingId: string | null;
  text: string;
}

/**
 * One edit of a session's comments: the comments to put (each replaces the comment with its id, or is
 * added at the end) and the ids to remove. The native side applies it to the list as it is on disk
 * when the edit arrives, so edits of two windows never undo each other.
 */
export interface CommentEdit {
  put: Comment[];
  remove: string[];
}

/** The edit a save from the editor makes, or null when nothing changes (a blank new comment). */
export function commentEdit(
  comments: readonly Comment[],
  draft: CommentDraft,
  now: number,
  newId: () => string = newCommentId,
): CommentEdit | null {
  if (draft.text.trim() === "") {
    return draft.editingId === null ? null : { put: [], remove: [draft.editingId] };
  }
  const edited = draft.editingId === null ? undefined : comments.find((c) => c.id === draft.editingId);
  // An edit of a comment another window removed meanwhile puts it back on the editor's line.
  const put: Comment = edited
    ? { ...edited, text: draft.text, updatedAt: now }
    : { id: draft.editingId ?? newId(), line: draft.line, linePreview: draft.lineText, text: draft.text, createdAt: now, updatedAt: now };
  return { put: [put], remove: [] };
}

/** `comments` after `edit`, as the native side applies it. */
export function applyCommentEdit(comments: readonly Comment[], edit: CommentEdit): Comment[] {
  const next = comments.filter((c) => !edit.remove.includes(c.id));
  for (const comment of edit.put) {
    const at = next.findIndex((c) => c.id === comment.id);
    if (at >= 0) next[at] = comment;
    else next.push(comment);
  }
  return next;
}

/** The list after a save, or null when nothing changes (a blank new comment). */
export function saveComment(
  comments: readonly Comment[],
  draft: CommentDraft,
  now: number,
  newId: () => string = newCommentId,
): Comment[] | null {
  const edit = commentEdit(comments, draft, now, newId);
  return edit === null ? null : applyCommentEdit(comments, edit);
}

export function deleteComment(comments: readonly Comment[], id: string): Comment[] {
  return applyCommentEdit(comments, { put: [], remove: [id] });
}

/** The list panel's order: by line (as placed, else as stored), comments on one line in their given order. */
export function commentsInLineOrder(comments: readonly Comment[], lineById?: ReadonlyMap<string, number>): Comment[] {
  const lineOf = (c: Comment) => lineById?.get(c.id) ?? c.line;
  return [...comments].sort((a, b) => lineOf(a) - lineOf(b));
}

export function commentCountText(count: number): string {
  return `${count} comment${count === 1 ? "" : "s"}`;
}

/** A running line number as the user sees it, counted from 1. */
export function lineLabel(line: number): string {
  return `L${line + 1}`;
}

export function editorHeader(line: number, lineText: string): string {
  return `${lineLabel(line)}: ${lineText}`;
}

/** The editor's top-left corner near the pointer, kept inside the window. */
export function editorPosition(
  pointer: { x: number; y: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  return { left: Math.min(pointer.x, window.width - 340), top: Math.min(pointer.y + 8, window.height - 160) };
}

export type LineMenuEntry = "add" | "edit" | "delete";

export function lineMenuEntries(hasComment: boolean): LineMenuEntry[] {
  return hasComment ? ["edit", "delete"] : ["add"];
}

/** Comment texts by line for the plot's markers: only while the session has a folder and comments. */
export function plotCommentTexts(
  folder: string | null,
  byLine: ReadonlyMap<number, Comment>,
): Map<number, string> | undefined {
  if (folder === null || byLine.size === 0) return undefined;
  return new Map([...byLine].map(([line, comment]) => [line, comment.text]));
}
