import { memo } from "react";
import { formatClockMs } from "../byteText";
import { DirectionBadge } from "../DirectionBadge";
import { byteCountText, type HexDumpEntry } from "./hexDump";

/** One chunk: direction, time and size over its dump. */
export const HexCard = memo(function HexCard({ entry }: { entry: HexDumpEntry }) {
  return (
    <div className="vx-hex-card" data-direction={entry.direction}>
      <div className="vx-hex-head">
        <DirectionBadge direction={entry.direction} />
        <span className="vx-hex-time">{formatClockMs(entry.ts)}</span>
        <span className="vx-hex-sep">·</span>
        <span className="vx-hex-size">{byteCountText(entry.byteCount)}</span>
      </div>
      <pre className={`vx-hex-dump vx-hex-dump-${entry.direction}`}>{entry.dump}</pre>
    </div>
  );
});
