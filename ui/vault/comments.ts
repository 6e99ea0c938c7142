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

export type CommentableLine = Pick<SessionLine, "lineIndex" | "data" | "recordLine" | "recording">;

/**
 * The shown lines' `lineIndex` by their number in one recording, kept per line list and grown as the
 * list grows (a live list is appended to in place; lines trimmed from its front stay in it unused).
 */
const recordIndexes = new WeakMap<readonly CommentableLine[], { byRecording: Map<number, Map<number, number>>; upTo: number }>();

function recordedLineIndex(lines: readonly CommentableLine[], recording: number): ReadonlyMap<number, number> | undefined {
  let index = recordIndexes.get(lines);
  if (!index) {
    index = { byRecording: new Map(), upTo: -1 };
    recordIndexes.set(lines, index);
  }
  for (let at = positionFrom(lines, index.upTo + 1); at < lines.length; at++) {
    const line = lines[at]!;
    if (line.recordLine === undefined) continue;
    const of = line.recording ?? recording;
    let numbers = index.byRecording.get(of);
    if (!numbers) index.byRecording.set(of, (numbers = new Map()));
    numbers.set(line.recordLine, line.lineIndex);
  }
  const last = lines[lines.length - 1];
  if (last) index.upTo = Math.max(index.upTo, last.lineIndex);
  return index.byRecording.get(recording);
}

/** Nearest to `from` (a `lineIndex`) among `lines`, the line whose text is `wanted`; the later one on a tie. */
function nearestWithText(lines: readonly CommentableLine[], from: number, wanted: string): number | null {
  const matches = (at: number) => previewForm(lines[at]!.data) === wanted;
  let after = positionFrom(lines, from);
  let before = after - 1;
  while (before >= 0 || after < lines.length) {
    const up = after < lines.length ? lines[after]!.lineIndex - from : Infinity;
    const down = before >= 0 ? from - lines[before]!.lineIndex : Infinity;
    if (up <= down) {
      if (matches(after)) return lines[after]!.lineIndex;
      after += 1;
    } else {
      if (matches(before)) return lines[before]!.lineIndex;
      before -= 1;
    }
  }
  return null;
}

/**
 * The line a comment belongs on among `lines`, as a `lineIndex` of them. A comment names a line of the
 * recording (`recording` the one the session's numbers count in now), and the shown line the native side
 * numbered so is it when its text is the one commented. Otherwise (a comment of an older recording whose
 * number went astray) the line holding its preview's text nearest to it, the later one on a tie; else
 * the numbered line, or the comment's number where no shown line has it.
 */
export function placedLine(comment: Comment, lines: readonly CommentableLine[], recording = 0): number {
  const numbered = recordedLineIndex(lines, recording)?.get(comment.line);
  const target = numbered ?? comment.line;
  const wanted = previewForm(comment.linePreview);
  const at = numbered === undefined ? -1 : positionFrom(lines, numbered);
  if (at >= 0 && at < lines.length && lines[at]!.lineIndex === numbered && previewForm(lines[at]!.data) === wanted) {
    return numbered;
  }
  return nearestWithText(lines, target, wanted) ?? target;
}

/** Where the comments of a session stand among its lines. */
export interface CommentPlaces {
  /** For each line the last comment of the list placed on it. */
  byLine: Map<number, Comment>;
  /** Each comment's line, by its id. */
  lineById: Map<string, number>;
}

/** Places every comment with `placedLine`; on one line the later comment of the list counts. */
export function placeComments(comments: readonly Comment[], lines: readonly CommentableLine[], recording = 0): CommentPlaces {
  const byLine = new Map<number, Comment>();
  const lineById = new Map<string, number>();
  for (const comment of comments) {
    const line = placedLine(comment, lines, recording);
    byLine.set(line, comment);
    lineById.set(comment.id, line);
  }
  return { byLine, lineById };
}

/** The recording's number of the shown line `lineIndex`; undefined when it was not recorded. */
export function recordLineOf(lines: readonly CommentableLine[], lineIndex: number): number | undefined {
  const at = positionFrom(lines, lineIndex);
  const line = lines[at];
  return line !== undefined && line.lineIndex === lineIndex ? line.recordLine : undefined;
}

/** What the editor holds when "Save" (or Ctrl/Cmd+Enter) is pressed. */
export interface CommentDraft {
  /** The recording's number of the line. */
  line: number;
  lineText: string;
  /** The comment being edited, or null for a new one. */
  editingId: string | null;
  /** The edited comment as the editor found it (null for a new one, or one deleted elsewhere since). */
  seen: Comment | null;
  text: string;
}

/**
 * One edit of a session's comments: the comments to put (each replaces the comment with its id, or is
 * added at the end), the ids to remove, and the comments it changes or removes as the window saw them.
 * The native side applies it to the list as it is on disk when the edit arrives, so edits of two
 * windows never undo each other, and refuses it when a comment in `seen` changed or went meanwhile.
 */
export interface CommentEdit {
  put: Comment[];
  remove: string[];
  seen: Comment[];
}

/** The edit a save from the editor makes, or null when nothing changes (a blank new comment). */
export function commentEdit(draft: CommentDraft, now: number, newId: () => string = newCommentId): CommentEdit | null {
  const seen = draft.seen === null ? [] : [draft.seen];
  if (draft.text.trim() === "") {
    return draft.editingId === null ? null : { put: [], remove: [draft.editingId], seen };
  }
  const put: Comment = draft.seen
    ? { ...draft.seen, text: draft.text, updatedAt: now }
    : { id: draft.editingId ?? newId(), line: draft.line, linePreview: draft.lineText, text: draft.text, createdAt: now, updatedAt: now };
  return { put: [put], remove: [], seen };
}

/** The deletion of `comment` as the window shows it. */
export function removal(comment: Comment): CommentEdit {
  return { put: [], remove: [comment.id], seen: [comment] };
}

/** `comments` after `edit`, as the native side applies it. */
export function applyCommentEdit(comments: readonly Comment[], edit: Pick<CommentEdit, "put" | "remove">): Comment[] {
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
  const edit = commentEdit(draft, now, newId);
  return edit === null ? null : applyCommentEdit(comments, edit);
}

export function deleteComment(comments: readonly Comment[], id: string): Comment[] {
  return applyCommentEdit(comments, { put: [], remove: [id] });
}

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
