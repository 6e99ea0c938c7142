// Two halves one above the other with a draggable divider.

import { useRef, type ReactNode } from "react";

export const MIN_SPLIT_RATIO = 0.2;
export const MAX_SPLIT_RATIO = 0.8;

/** The top half's share for a pointer at `y` over an area from `top` of `height`, clamped to 0.2–0.8. */
export function splitRatioAt(y: number, top: number, height: number): number {
  if (!(height > 0)) return 0.5;
  return Math.min(MAX_SPLIT_RATIO, Math.max(MIN_SPLIT_RATIO, (y - top) / height));
}

interface SplitViewProps {
  ratio: number;
  onRatioChange: (ratio: number) => void;
  top: ReactNode;
  bottom: ReactNode;
}

export function SplitView({ ratio, onRatioChange, top, bottom }: SplitViewProps) {
  const areaRef = useRef<HTMLDivElement>(null);

  const startDrag = (event: React.MouseEvent) => {
    event.preventDefault();
    const onMove = (move: MouseEvent) => {
      const area = areaRef.current?.getBoundingClientRect();
      if (area) onRatioChange(splitRatioAt(move.clientY, area.top, area.height));
    };
    const onUp = () => {
      window.removeEventListener("mousemove", onMove);
      window.removeEventListener("mouseup", onUp);
    };
    window.addEventListener("mousemove", onMove);
    window.addEventListener("mouseup", onUp);
  };

  return (
    <div className="vx-split" ref={areaRef}>
      <div className="vx-split-half" style={{ flex: `${ratio} 1 0` }}>
        {top}
      </div>
      <div className="vx-split-divider" onMouseDown={startDrag} role="separator" aria-orientation="horizontal">
        <span className="vx-split-grip" />
      </div>
      <div className="vx-split-half" style={{ flex: `${1 - ratio} 1 0` }}>
        {bottom}
      </div>
    </div>
  );
}
