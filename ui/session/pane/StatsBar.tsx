// The stats bar under the pane's body: lines, bytes, time connected, line settings.

import type { ReactNode } from "react";
import type { SessionRecord } from "../store/sessionTypes";
import { format_byte_count, formatLineCount, formatLineSettings, formatTxBytes } from "../../common/format";
import { ConnectedClock } from "./ConnectedClock";

export function StatsBar({ session, isLive }: { session: SessionRecord; isLive: boolean }) {
  const settings = formatLineSettings(session);
  const items: Array<[string, ReactNode]> = [
    ["Lines in buffer", `${formatLineCount(session.lines.length)} lines`],
    ["Bytes received", `${format_byte_count(session.rxBytes)} RX`],
  ];
  if (session.txBytes > 0) items.push(["Bytes sent", `${formatTxBytes(session.txBytes)} TX`]);
  if (isLive && session.connectedAt > 0) items.push(["Time connected", <ConnectedClock connectedAt={session.connectedAt} />]);
  return (
    <div className="vx-stats" data-testid="stats-bar">
      {items.map(([title, item], i) => (
        <span key={title} className="vx-stats-item">
          {i > 0 && <span className="vx-stats-sep">·</span>}
          <span title={title}>{item}</span>
        </span>
      ))}
      <span className="vx-stats-gap" />
      {settings !== "" && <span className="vx-stats-settings">{settings}</span>}
    </div>
  );
}
