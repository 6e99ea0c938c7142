// The stats bar under the pane's body: lines, bytes, time connected, line settings.

import { useEffect, useState } from "react";
import type { SessionRecord } from "../store/sessionTypes";
import {
  format_byte_count,
  formatLineCount,
  formatConnectedFor,
  formatLineSettings,
  formatTxBytes,
} from "../../common/format";

function useNow(ticking: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!ticking) return;
    setNow(Date.now());
    const timer = window.setInterval(() => setNow(Date.now()), 1000);
    return () => window.clearInterval(timer);
  }, [ticking]);
  return now;
}

export function StatsBar({ session, isLive }: { session: SessionRecord; isLive: boolean }) {
  const showConnected = isLive && session.connectedAt > 0;
  const now = useNow(showConnected);
  const settings = formatLineSettings(session);
  const items: Array<[string, string]> = [
    ["Lines in buffer", `${formatLineCount(session.lines.length)} lines`],
    ["Bytes received", `${format_byte_count(session.rxBytes)} RX`],
  ];
  if (session.txBytes > 0) items.push(["Bytes sent", `${formatTxBytes(session.txBytes)} TX`]);
  if (showConnected) items.push(["Time connected", formatConnectedFor(now - session.connectedAt)]);
  return (
    <div className="vx-stats" data-testid="stats-bar">
      {items.map(([title, text], i) => (
        <span key={title} className="vx-stats-item">
          {i > 0 && <span className="vx-stats-sep">·</span>}
          <span title={title}>{text}</span>
        </span>
      ))}
      <span className="vx-stats-gap" />
      {settings !== "" && <span className="vx-stats-settings">{settings}</span>}
    </div>
  );
}
