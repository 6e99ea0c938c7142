// The row menu at the pointer; pressing the mouse anywhere outside closes it.

import { useEffect, useRef } from "react";

export interface MacroContextMenuProps {
  x: number;
  y: number;
  onEdit: () => void;
  onDuplicate: () => void;
  onDelete: () => void;
  onClose: () => void;
}

export function MacroContextMenu({ x, y, onEdit, onDuplicate, onDelete, onClose }: MacroContextMenuProps) {
  const menu = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const outside = (event: MouseEvent) => {
      if (!(event.target instanceof Node) || !menu.current?.contains(event.target)) onClose();
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [onClose]);

  return (
    <div ref={menu} className="vx-macro-menu" role="menu" style={{ left: x, top: y }}>
      <button type="button" role="menuitem" onClick={onEdit}>
        Edit
      </button>
      <button type="button" role="menuitem" onClick={onDuplicate}>
        Duplicate
      </button>
      <button type="button" role="menuitem" className="vx-macro-danger" onClick={onDelete}>
        Delete
      </button>
    </div>
  );
}
