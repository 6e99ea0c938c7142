// The stats bar's time connected: drawn again only when its text changes (every second under an hour,
// every minute after), with the next flip of the pulsing dots while they pulse, and not at all while
// the window is hidden.

import { memo, useEffect, useState } from "react";
import { formatConnectedFor, msUntilConnectedForChanges } from "../../common/format";
import { delayToPulseStep } from "../../common/pulse";
import { runWhileVisible } from "../../common/visibleTimer";

export const ConnectedClock = memo(function ConnectedClock({ connectedAt }: { connectedAt: number }) {
  const [text, setText] = useState(() => formatConnectedFor(Date.now() - connectedAt));
  useEffect(() => {
    const show = () => setText(formatConnectedFor(Date.now() - connectedAt));
    show();
    return runWhileVisible(() => delayToPulseStep(msUntilConnectedForChanges(Date.now() - connectedAt)), show);
  }, [connectedAt]);
  return text;
});
