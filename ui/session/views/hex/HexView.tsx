// The Hex view: every raw chunk as a card with a 16-bytes-a-row dump, in a
// virtualised list that formats each chunk once while the buffer grows.

import type { RawChunk } from "../../store/sessionTypes";
import { ByteRowList, useByteViewPlace } from "../ByteRowList";
import { ByteViewEmpty, HISTORICAL_DETAIL } from "../ByteViewEmpty";
import { useStreamRows } from "../useStreamRows";
import { hexDumpRows, type HexDumpEntry } from "./hexDump";
import { HexCard } from "./HexCard";
import "../byteViews.css";
import "./hex.css";

export interface HexDumpViewProps {
  /** The session's raw chunks; may be the store's own array, appended in place. */
  chunks: readonly RawChunk[];
  autoScroll: boolean;
  /** A reopened recording without raw chunks. */
  isHistorical: boolean;
  /** Told after a user scroll whether the list is at its bottom. */
  onAutoScrollChange: (atBottom: boolean) => void;
}

const OVERSCAN_CARDS = 5;
const estimateSize = (entry: HexDumpEntry) => entry.estimatedHeight;
const renderCard = (entry: HexDumpEntry) => <HexCard entry={entry} />;

export function HexDumpView(props: HexDumpViewProps) {
  const { chunks, autoScroll, isHistorical, onAutoScrollChange } = props;
  const place = useByteViewPlace(autoScroll, onAutoScrollChange);
  const list = useStreamRows(chunks, null, place.following, hexDumpRows);

  if (isHistorical) {
    return (
      <div className="vx-bytes">
        <ByteViewEmpty title="Hex Dump is only available on live sessions." detail={HISTORICAL_DETAIL} />
      </div>
    );
  }
  const empty = list.rows.length === 0;
  return (
    <div className="vx-bytes vx-hex" data-testid="hex-view">
      {empty ? <ByteViewEmpty title="No data yet — hex bytes will appear as they arrive." /> : null}
      <ByteRowList
        list={list}
        estimateSize={estimateSize}
        overscan={OVERSCAN_CARDS}
        place={place}
        hidden={empty}
        renderRow={renderCard}
      />
    </div>
  );
}
