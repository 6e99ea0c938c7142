// Line comments of a session: ids, the editor's save and delete on the list, and what the pane and
// the comments list show of them. Pure: the pane writes the answered list with `write_comments`.
import type { Comment } from "../bindings/records";

/** "c_" and six base-36 characters (fewer in the rare case the random source gives fewer digits). */
export function newCommentId(random: () => number = Math.random): string {
  return `c_${random().toString(36).slice(2, 8)}`;
}

/** For each line the last comment of the list that names it. */
export function commentsByLine(comments: readonly Comment[]): Map<number, Comment> {
  const byLine = new Map<number, Comment>();
  for (const comment of comments) byLine.set(comment.line, comment);
  return byLine;
}

/** What the editor holds when "Save" (or Ctrl/Cmd+Enter) is pressed. */
export interface CommentDraft {
  line: number;
  lineText: string;
  /** The comment being edited, or null for a new one. */
  editingId: string | null;
  text: string;
}

/** The list to write after a save, or null when nothing changes (a blank new comment). */
export function saveComment(
  comments: readonly Comment[],
  draft: CommentDraft,
  now: number,
  newId: () => string = newCommentId,
): Comment[] | null {
  if (draft.text.trim() === "") {
    return draft.editingId === null ? null : deleteComment(comments, draft.editingId);
  }
  if (draft.editingId !== null) {
    const id = draft.editingId;
    return comments.map((c) => (c.id === id ? { ...c, text: draft.text, updatedAt: now } : c));
  }
  const added: Comment = {
    id: newId(),
    line: draft.line,
    linePreview: draft.lineText,
    text: draft.text,
    createdAt: now,
    updatedAt: now,
  };
  return [...comments, added];
}

export function deleteComment(comments: readonly Comment[], id: string): Comment[] {
  return comments.filter((c) => c.id !== id);
}

/** The list panel's order: by line, comments on one line in their given order. */
export function commentsInLineOrder(comments: readonly Comment[]): Comment[] {
  return [...comments].sort((a, b) => a.line - b.line);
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
