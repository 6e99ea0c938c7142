// The line comments of the session a pane shows: loaded when its folder changes and again whenever any
// window writes them ("comments-changed"), changed by the line menu, the editor and the comments list.
// Each change goes to the native side as one edit (`edit_comments`), which applies it to the comments
// as they are on disk then, so two windows editing one session's comments keep each other's edits; an
// edit of a comment that another window changed or deleted since is refused, and the editor opens again
// with the typed text and the refusal. When the folder is renamed or moved, an open editor stays.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { edit_comments, read_comments } from "../bindings/commands";
import { on_comments_changed } from "../bindings/events";
import type { Comment } from "../bindings/records";
import { errorText } from "../common/errorText";
import { showError } from "../common/windowError";
import type { SessionLine } from "../session/store/sessionTypes";
import {
  applyCommentEdit,
  commentEdit,
  placeComments,
  recordLineOf,
  removal,
  type CommentEdit,
  type CommentPlaces,
} from "./comments";
import { movedPath } from "../common/paths";
import { folderMoves } from "./folderMoves";
import { readCommentList } from "./sessionExport";

export interface LineMenuState {
  /** The line's `lineIndex` among the lines the pane shows. */
  line: number;
  lineText: string;
  x: number;
  y: number;
}

export interface CommentEditorState extends LineMenuState {
  editingId: string | null;
  /** The edited comment as the editor found it; null for a new one (or one deleted elsewhere since). */
  seen: Comment | null;
  text: string;
  /** The recording's number of the line (what the comment names); undefined: the line was not recorded. */
  recordLine: number | undefined;
  /** Why the last save of this text was refused, shown in the editor. */
  notice: string | null;
}

export interface LineComments {
  folder: string | null;
  comments: Comment[];
  /** For each line the comment shown on it, placed among the lines the pane shows. */
  byLine: ReadonlyMap<number, Comment>;
  /** Each comment's placed line, by id. */
  lineById: ReadonlyMap<string, number>;
  menu: LineMenuState | null;
  editor: CommentEditorState | null;
  openMenu: (line: number, lineText: string, x: number, y: number) => void;
  closeMenu: () => void;
  /** Opens the editor on a line at the pointer, holding the line's comment when it has one. */
  editLine: (at: LineMenuState) => void;
  /** An edit from the comments list: the editor opens at the window's top-left corner. */
  editComment: (comment: Comment) => void;
  closeEditor: () => void;
  save: (text: string) => void;
  remove: (id: string) => void;
}

function samePlaces(a: CommentPlaces, b: CommentPlaces): boolean {
  if (a.byLine.size !== b.byLine.size || a.lineById.size !== b.lineById.size) return false;
  for (const [line, comment] of b.byLine) if (a.byLine.get(line) !== comment) return false;
  for (const [id, line] of b.lineById) if (a.lineById.get(id) !== line) return false;
  return true;
}

/**
 * The comments placed among the shown lines, worked out again whenever the lines change (`version`),
 * and kept as the same object while every comment stays where it was, so a fold of new lines leaves
 * the parts drawn from it as they are.
 */
function usePlaces(
  comments: readonly Comment[],
  lines: readonly SessionLine[],
  version: number,
  recording: number,
): CommentPlaces {
  // `version` stands for the lines' content: a live session appends to the same array.
  const next = useMemo(() => placeComments(comments, lines, recording), [comments, lines, version, recording]);
  const kept = useRef(next);
  if (kept.current !== next && !samePlaces(kept.current, next)) kept.current = next;
  return kept.current;
}

const NO_LINES: readonly SessionLine[] = [];

/** A comment was asked for on a line the recording does not hold (it was stopped then). */
export const NOT_RECORDED = "This line was not recorded: comments go on recorded lines";

/**
 * The comments of `folder`, placed among `lines` (the lines the pane shows; `version` changes with
 * their content; `recording` is the session's recording their numbers count in now).
 */
export function useLineComments(
  folder: string | null,
  lines: readonly SessionLine[] = NO_LINES,
  version = 0,
  recording = 0,
): LineComments {
  const [loaded, setLoaded] = useState<{ folder: string | null; comments: Comment[] }>({ folder: null, comments: [] });
  const [menu, setMenu] = useState<LineMenuState | null>(null);
  const [editor, setEditor] = useState<CommentEditorState | null>(null);
  const comments = useMemo(() => (loaded.folder === folder ? loaded.comments : []), [loaded, folder]);
  const shownFolder = useRef(folder);
  shownFolder.current = folder;
  // The last move of the shown folder: the menu and editor stay open across it.
  const lastMove = useRef<{ from: string; to: string } | null>(null);
  useEffect(() => {
    if (folder === null) return;
    const stop = folderMoves.listen((from, to) => {
      if (movedPath(folder, from, to) !== null) lastMove.current = { from, to };
    });
    return () => void stop();
  }, [folder]);
  /** True while the hook shows `at`, or the folder `at` moved to. */
  const stillShows = useCallback((at: string) => {
    const move = lastMove.current;
    return shownFolder.current === at || (move !== null && movedPath(at, move.from, move.to) === shownFolder.current);
  }, []);

  // Answers arrive in any order: only one to a later request than the last one shown is shown.
  const asked = useRef(0);
  const shown = useRef(0);
  const show = useCallback((request: number, answered: { folder: string; comments: Comment[] }) => {
    if (request < shown.current) return;
    shown.current = request;
    setLoaded(answered);
  }, []);

  const lastFolder = useRef(folder);
  useEffect(() => {
    const before = lastFolder.current;
    lastFolder.current = folder;
    const move = lastMove.current;
    const followed = before !== null && move !== null && movedPath(before, move.from, move.to) === folder;
    if (!followed) {
      setMenu(null);
      setEditor(null);
    }
    if (folder === null) return;
    let gone = false;
    const load = () => {
      const request = ++asked.current;
      read_comments(folder)
        .then((answer) => !gone && show(request, { folder, comments: readCommentList(answer) }))
        .catch(() => !gone && show(request, { folder, comments: [] }));
    };
    load();
    // Another window (or this one) wrote this folder's comments.
    const unlisten = on_comments_changed((payload) => payload.relFolderPath === folder && load());
    return () => {
      gone = true;
      void unlisten.then((stop) => stop());
    };
  }, [folder, show]);

  const { byLine, lineById } = usePlaces(comments, lines, version, recording);

  /**
   * Sends one edit. A refused edit shows the comments as they are; one made in the editor (`typed`)
   * opens it again with the typed text, the refusal and the comment as it is now.
   */
  const commit = useCallback(
    (edit: CommentEdit, typed: CommentEditorState | null = null) => {
      if (folder === null) return;
      const request = ++asked.current;
      // Shown at once; the answer (the list as written) follows.
      setLoaded((now) => (now.folder === folder ? { folder, comments: applyCommentEdit(now.comments, edit) } : now));
      edit_comments(folder, edit.put, edit.remove, edit.seen)
        .then((at) => at.relFolderPath === folder && show(request, { folder, comments: readCommentList(at.comments) }))
        .catch((failure: unknown) => {
          const refusal = errorText(failure);
          showError(`Saving comments failed: ${refusal}`);
          // Read where the comments are now: the folder, or where it moved meanwhile.
          const here = stillShows(folder) ? shownFolder.current : null;
          const reopen = (now: readonly Comment[] | null) => {
            if (typed === null || here === null || shownFolder.current !== here) return;
            const seen = now === null ? typed.seen : (now.find((c) => c.id === typed.editingId) ?? null);
            setEditor({ ...typed, seen, notice: refusal });
          };
          read_comments(here ?? folder)
            .then((answer) => {
              const now = readCommentList(answer);
              if (here !== null && shownFolder.current === here) show(++asked.current, { folder: here, comments: now });
              reopen(now);
            })
            .catch(() => reopen(null));
        });
    },
    [folder, show, stillShows],
  );

  // One object while nothing in it changes: the console's rows compare `openMenu` by identity, and the
  // panels below the console are drawn again only when it changes.
  const openMenu = useCallback((line: number, lineText: string, x: number, y: number) => setMenu({ line, lineText, x, y }), []);
  return useMemo(
    () => ({
      folder,
      comments,
      byLine,
      lineById,
      menu,
      editor,
      openMenu,
      closeMenu: () => setMenu(null),
      editLine: (at: LineMenuState) => {
        const existing = byLine.get(at.line) ?? null;
        setMenu(null);
        // An existing comment keeps the line it names; a new one takes the recording's number of the line.
        const recordLine = existing?.line ?? recordLineOf(lines, at.line);
        setEditor({ ...at, editingId: existing?.id ?? null, seen: existing, text: existing?.text ?? "", recordLine, notice: null });
      },
      editComment: (comment: Comment) =>
        setEditor({
          line: lineById.get(comment.id) ?? comment.line,
          lineText: comment.linePreview,
          x: 0,
          y: 0,
          editingId: comment.id,
          seen: comment,
          text: comment.text,
          recordLine: comment.line,
          notice: null,
        }),
      closeEditor: () => setEditor(null),
      save: (text: string) => {
        if (editor === null) return;
        // A comment names the recording's line, as the native side numbered it.
        if (editor.recordLine === undefined) {
          showError(NOT_RECORDED);
          return;
        }
        const draft = { line: editor.recordLine, lineText: editor.lineText, editingId: editor.editingId, seen: editor.seen, text };
        const edit = commentEdit(draft, Date.now());
        setEditor(null);
        if (edit !== null) commit(edit, { ...editor, text });
      },
      remove: (id: string) => {
        const shown = comments.find((c) => c.id === id);
        commit(shown ? removal(shown) : { put: [], remove: [id], seen: [] });
      },
    }),
    [folder, comments, byLine, lineById, lines, menu, editor, openMenu, commit],
  );
}
