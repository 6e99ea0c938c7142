import type { Direction } from "../store/sessionTypes";
import "./byteViews.css";

/** "RX" in green or "TX" in blue. */
export function DirectionBadge({ direction }: { direction: Direction }) {
  return <span className={`vx-dir-badge vx-dir-${direction}`}>{direction.toUpperCase()}</span>;
}
