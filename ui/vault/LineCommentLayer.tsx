// The line menu ("Add comment", "Edit comment", "Delete comment") and the comment editor of a pane; the
// editor shows why its last save was refused, above the text it kept.
import { useEffect, useRef, useState } from "react";
import { editorHeader, editorPosition, lineMenuEntries } from "./comments";
import type { CommentEditorState, LineComments, LineMenuState } from "./useLineComments";

/** Calls `onAway` for a press (either button) outside the element. */
function useOutsidePress(onAway: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) onAway();
    };
    window.addEventListener("mousedown", onDown);
    return () => window.removeEventListener("mousedown", onDown);
  }, [onAway]);
  return ref;
}

function LineMenu({ menu, lc }: { menu: LineMenuState; lc: LineComments }) {
  const ref = useOutsidePress(lc.closeMenu);
  const comment = lc.byLine.get(menu.line);
  return (
    <div
      ref={ref}
      className="vx-vault-menu vx-line-menu"
      role="menu"
      style={{ left: menu.x, top: menu.y }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {lineMenuEntries(comment !== undefined).map((entry) =>
        entry === "delete" ? (
          <button
            key={entry}
            type="button"
            role="menuitem"
            className="vx-vault-menu-item vx-danger"
            onClick={() => {
              if (comment) lc.remove(comment.id);
              lc.closeMenu();
            }}
          >
            Delete comment
          </button>
        ) : (
          <button key={entry} type="button" role="menuitem" className="vx-vault-menu-item" onClick={() => lc.editLine(menu)}>
            {entry === "edit" ? "Edit comment" : "Add comment"}
          </button>
        ),
      )}
    </div>
  );
}

function CommentEditor({ editor, lc }: { editor: CommentEditorState; lc: LineComments }) {
  const [text, setText] = useState(editor.text);
  const ref = useOutsidePress(lc.closeEditor);
  const { left, top } = editorPosition({ x: editor.x, y: editor.y }, { width: window.innerWidth, height: window.innerHeight });
  return (
    <div ref={ref} className="vx-comment-editor" style={{ left, top }} data-testid="comment-editor">
      <div className="vx-comment-editor-head">{editorHeader(editor.recordLine ?? editor.line, editor.lineText)}</div>
      {editor.notice !== null && (
        <div className="vx-danger vx-comment-editor-notice" role="alert">
          {editor.notice}
        </div>
      )}
      <textarea
        autoFocus
        rows={4}
        placeholder="Add a comment…"
        value={text}
        onChange={(e) => setText(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            lc.save(text);
          } else if (e.key === "Escape") {
            e.preventDefault();
            lc.closeEditor();
          }
        }}
      />
      <div className="vx-name-dialog-buttons">
        <button type="button" className="vx-btn" onClick={lc.closeEditor}>
          Cancel
        </button>
        <button type="button" className="vx-btn vx-btn-amber" onClick={() => lc.save(text)}>
          {editor.editingId === null ? "Save" : "Update"}
        </button>
      </div>
      <div className="vx-muted vx-comment-editor-hint">⌘↵ to save · Esc to cancel</div>
    </div>
  );
}

export function LineCommentLayer({ lc }: { lc: LineComments }) {
  return (
    <>
      {lc.menu && <LineMenu menu={lc.menu} lc={lc} />}
      {lc.editor && (
        <CommentEditor
          key={`${lc.editor.line}\n${lc.editor.editingId ?? ""}\n${lc.editor.x}\n${lc.editor.y}`}
          editor={lc.editor}
          lc={lc}
        />
      )}
    </>
  );
}
