import type { ReactNode } from "react";

/** A full-window layer; a click on the backdrop (not the panel) closes it. */
export function Modal(props: { title: string; onClose: () => void; children: ReactNode; footer?: ReactNode }) {
  return (
    <div
      className="vx-modal-layer"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) props.onClose();
      }}
    >
      <div className="vx-modal" role="dialog" aria-modal="true" aria-label={props.title}>
        <h2 className="vx-modal-title">{props.title}</h2>
        <div className="vx-modal-body">{props.children}</div>
        <div className="vx-modal-footer">
          {props.footer}
          <button type="button" className="vx-btn" onClick={props.onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}
