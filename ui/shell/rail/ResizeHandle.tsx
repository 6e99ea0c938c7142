import { useRef, useState, type PointerEvent } from "react";
import { clampSidebar, shellSettings } from "../preferences";
import { useShellStore } from "../shellStore";

export function ResizeHandle() {
  const drag = useRef<{ x: number; width: number } | null>(null);
  const [pressed, setPressed] = useState(false);

  const end = () => {
    drag.current = null;
    setPressed(false);
    document.body.style.cursor = "";
    document.body.style.userSelect = "";
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    e.preventDefault();
    e.currentTarget.setPointerCapture(e.pointerId);
    drag.current = { x: e.clientX, width: useShellStore.getState().sidebarWidth };
    setPressed(true);
    document.body.style.cursor = "col-resize";
    document.body.style.userSelect = "none";
  };

  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const start = drag.current;
    if (!start) return;
    const width = clampSidebar(start.width + e.clientX - start.x);
    useShellStore.getState().patch({ sidebarWidth: width });
    shellSettings.sidebarWidth.write(width);
  };

  return (
    <div
      className={pressed ? "vx-resize vx-resize-pressed" : "vx-resize"}
      role="separator"
      aria-orientation="vertical"
      aria-label="Resize side panel"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={end}
      onPointerCancel={end}
    />
  );
}
