// The Packets view: the byte stream cut into frames and typed by the pane's
// packet settings, listed as cards, with the settings editor under its status line.

import { useState } from "react";
import type { RawChunk } from "../../store/sessionTypes";
import { ByteRowList, useByteViewPlace } from "../ByteRowList";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useSettledValue } from "../useSettledValue";
import { useStreamRows } from "../useStreamRows";
import { PacketCard } from "./PacketCard";
import type { PacketConfig } from "./packetConfig";
import { PacketConfigEditor } from "./PacketConfigEditor";
import { packetRows, packetStatusText, type DecodedPacket } from "./packetFields";
import "../byteViews.css";
import "./packets.css";

export interface PacketViewProps {
  /** The session's raw chunks; may be the store's own array, appended in place. */
  chunks: readonly RawChunk[];
  /** The pane's packet settings. */
  config: PacketConfig;
  /** Receives every edited whole configuration; the pane stores it. */
  onConfigChange: (config: PacketConfig) => void;
  autoScroll: boolean;
  /** A reopened recording without raw chunks. */
  isHistorical: boolean;
  onAutoScrollChange: (atBottom: boolean) => void;
}

/** Typing in the editor reaches the decoder only once it paused this long. */
export const CONFIG_SETTLE_MS = 300;
const OVERSCAN_CARDS = 5;
const estimateSize = (packet: DecodedPacket) => packet.estimatedHeight;
const renderCard = (packet: DecodedPacket) => <PacketCard packet={packet} />;

export function PacketView(props: PacketViewProps) {
  const { chunks, autoScroll, isHistorical, onAutoScrollChange } = props;
  const [editing, setEditing] = useState(false);
  const applied = useSettledValue(props.config, CONFIG_SETTLE_MS);
  const place = useByteViewPlace(autoScroll, onAutoScrollChange);
  const list = useStreamRows(chunks, applied, place.following, packetRows);
  const packets = list.rows;

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Packet Decoder is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  return (
    <div className="vx-bytes vx-packets" data-testid="packet-view">
      <div className="vx-packet-status">
        <span data-testid="packet-status">{packetStatusText(packets, chunks.length, applied)}</span>
        <button type="button" className={`vx-packet-configure${editing ? " vx-packet-on" : ""}`} aria-pressed={editing} onClick={() => setEditing((e) => !e)}>
          ⚙ Configure
        </button>
      </div>
      {editing && <PacketConfigEditor config={props.config} onChange={props.onConfigChange} />}
      {packets.length === 0 ? (
        <ByteViewEmpty title={chunks.length === 0 ? "Waiting for data…" : "No frames matched — try adjusting the frame mode or delimiter settings."} />
      ) : null}
      <ByteRowList
        list={list}
        estimateSize={estimateSize}
        overscan={OVERSCAN_CARDS}
        place={place}
        hidden={packets.length === 0}
        // Re-decoding lays the cards out anew; a reader away from the bottom keeps their place.
        keepPlaceOn={applied}
        renderRow={renderCard}
      />
    </div>
  );
}
