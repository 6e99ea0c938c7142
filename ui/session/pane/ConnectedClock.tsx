// The stats bar's time connected: drawn again only when its text changes (every second under an hour,
// every minute after), with the next flip of the pulsing dots while they pulse, and not at all while
// the window is hidden.
//
// The clock writes its text into its own node rather than through a React render, which would cost more
// than the redraw. The node's box is exactly as wide as its characters (the bar's face is monospaced, so
// `ch` is each character's advance) and its size does not follow its content (pane.css): a new second
// lays out and redraws that box alone; only a text of another length (9s → 10s) lays out the bar.

import { memo, useLayoutEffect, useRef } from "react";
import { formatConnectedFor, msUntilConnectedForChanges } from "../../common/format";
import { delayToPulseStep } from "../../common/pulse";
import { runWhileVisible } from "../../common/visibleTimer";

export const ConnectedClock = memo(function ConnectedClock({ connectedAt }: { connectedAt: number }) {
  const box = useRef<HTMLSpanElement>(null);
  useLayoutEffect(() => {
    const clock = box.current;
    if (clock === null) return undefined;
    const text = clock.appendChild(document.createTextNode(""));
    const show = () => {
      const shown = formatConnectedFor(Date.now() - connectedAt);
      if (shown === text.data) return;
      if (shown.length !== text.data.length) clock.style.width = `${shown.length}ch`;
      text.data = shown;
    };
    show();
    const stop = runWhileVisible(() => delayToPulseStep(msUntilConnectedForChanges(Date.now() - connectedAt)), show);
    return () => {
      stop();
      text.remove();
    };
  }, [connectedAt]);
  return <span ref={box} className="vx-stats-clock" />;
});
