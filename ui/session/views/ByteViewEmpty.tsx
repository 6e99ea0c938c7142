// The centred message of a byte view with nothing to show.

import "./byteViews.css";

export function ByteViewEmpty({ title, detail }: { title: string; detail?: string }) {
  return (
    <div className="vx-bytes-empty">
      <div>{title}</div>
      {detail !== undefined && <div className="vx-bytes-empty-detail">{detail}</div>}
    </div>
  );
}

export const HISTORICAL_DETAIL = "Historical logs were recorded as text. Switch to Console to view.";
