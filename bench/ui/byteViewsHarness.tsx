// Browser benchmark page for the byte views (hex, Modbus, packets): each view drawn from a session
// held at the store's 10,000-chunk cap while 200 KB/s of Modbus-like traffic arrives in 33 ms ticks,
// and the decoding throughput of the pure decoders.

import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { bytesToHex, decodeHex } from "../../ui/common/hex";
import { mustDecode } from "../../ui/bindings/decode";
import { receivedChunk } from "../../ui/bindings/receivedChunk";
import { recordOf, useSessionStore } from "../../ui/session/store/sessionStore";
import type { DataBatchItem, RawChunk } from "../../ui/session/store/sessionTypes";
import { hexDumpEntry } from "../../ui/session/views/hex/hexDump";
import { HexDumpView } from "../../ui/session/views/hex/HexView";
import { modbusCrc16 } from "../../ui/session/views/modbus/crc16Modbus";
import { modbusFrameRows, splitModbusFrames } from "../../ui/session/views/modbus/modbusDecode";
import { ModbusView } from "../../ui/session/views/modbus/ModbusView";
import { DEFAULT_PACKET_CONFIG, type PacketConfig } from "../../ui/session/views/packets/packetConfig";
import { packetRows, splitPackets } from "../../ui/session/views/packets/packetFields";
import { PacketView } from "../../ui/session/views/packets/PacketView";

const PORT = "/dev/ttyBENCH";
const TICK_MS = 33;
const CAP = 10_000;
/** Synthetic time between chunks: longer than the Modbus gap at 115,200 baud, so each chunk is a frame. */
const CHUNK_SPACING_MS = 3;

export type ViewName = "none" | "hex" | "modbus" | "packets";

function withCrc(body: number[]): number[] {
  const crc = modbusCrc16(body);
  return [...body, crc & 0xff, crc >>> 8];
}

// A poll of 26 holding registers: an 8-byte request and a 57-byte response.
const request = withCrc([0x01, 0x03, 0x00, 0x10, 0x00, 0x1a]);
const response = (seed: number) => withCrc([0x01, 0x03, 52, ...Array.from({ length: 52 }, (_, i) => (seed * 7 + i * 13) & 0xff)]);

interface Piece {
  direction: "rx" | "tx";
  bytes: number[];
}

function traffic(count: number, from: number): Piece[] {
  return Array.from({ length: count }, (_, i) => ((from + i) % 2 === 0 ? { direction: "tx", bytes: request } : { direction: "rx", bytes: response(from + i) }));
}

const packetConfig: PacketConfig = {
  ...DEFAULT_PACKET_CONFIG,
  mode: "gap",
  gapMs: 1,
  types: [
    {
      id: "bench01",
      name: "Response",
      color: "#4ade80",
      matchOffset: 1,
      matchValue: "03",
      fields: [
        { id: "f1", name: "count", offset: 2, length: 1, type: "uint8" },
        { id: "f2", name: "r0", offset: 3, length: 2, type: "uint16_be" },
        { id: "f3", name: "r1", offset: 5, length: 2, type: "int16_be" },
        { id: "f4", name: "f", offset: 7, length: 4, type: "float32_be" },
      ],
    },
  ],
};

function ViewHost({ view }: { view: ViewName }) {
  const session = useSessionStore((s) => recordOf(s.sessions, PORT));
  const [config, setConfig] = useState(packetConfig);
  if (!session) return null;
  const common = { chunks: session.rawChunks, autoScroll: true, isHistorical: false, onAutoScrollChange: () => {} };
  if (view === "hex") return <HexDumpView {...common} />;
  if (view === "modbus") return <ModbusView {...common} baudRate={session.baudRate} />;
  if (view === "packets") return <PacketView {...common} config={config} onConfigChange={setConfig} />;
  return <div>{session.rawChunks.length}</div>;
}

let clock = 1_700_000_000_000;

/** Puts pieces into the store the way the feed does: received ones batched, sent ones echoed. */
function feed(pieces: Piece[]) {
  const store = useSessionStore.getState();
  let batch: DataBatchItem[] = [];
  for (const piece of pieces) {
    clock += CHUNK_SPACING_MS;
    if (piece.direction === "rx") {
      batch.push({ portName: PORT, data: "", bytes: mustDecode(receivedChunk, { port: PORT, data: "", hex: bytesToHex(piece.bytes), ts: clock }).bytes, ts: clock });
      continue;
    }
    if (batch.length > 0) store.appendDataBatch(batch);
    batch = [];
    store.appendTx(PORT, "poll", clock, piece.bytes);
  }
  if (batch.length > 0) store.appendDataBatch(batch);
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor((sorted.length * p) / 100))];
}

const nextFrame = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

/** One view held at the cap, fed `ticks` ticks of `bytesPerSecond`; the main-thread work of each tick. */
async function runTicks({ view, ticks, bytesPerSecond }: { view: ViewName; ticks: number; bytesPerSecond: number }) {
  const store = useSessionStore.getState();
  store.removeSession(PORT);
  store.addSession(PORT, { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" });
  let sent = 0;
  for (let i = 0; i < CAP; i += 1000) {
    feed(traffic(1000, sent));
    sent += 1000;
  }
  const root = document.getElementById("root");
  if (!root) throw new Error("no root");
  const reactRoot = createRoot(root);
  flushSync(() =>
    reactRoot.render(
      <div style={{ height: 700, display: "flex", flexDirection: "column" }}>
        <ViewHost view={view} />
      </div>,
    ),
  );
  await nextFrame();
  await nextFrame();

  const bytesPerTick = (bytesPerSecond * TICK_MS) / 1000;
  const tickMs: number[] = [];
  let owed = 0;
  for (let t = 0; t < ticks; t++) {
    owed += bytesPerTick;
    const pieces: Piece[] = [];
    while (owed > 0) {
      const [piece] = traffic(1, sent++);
      pieces.push(piece);
      owed -= piece.bytes.length;
    }
    const start = performance.now();
    flushSync(() => feed(pieces));
    void document.body.offsetHeight;
    tickMs.push(performance.now() - start);
    // The list's own follow-up (scroll to the end, measuring) runs before the next tick, as between real ticks.
    await nextFrame();
  }
  const rows = root.querySelectorAll(".vx-bytes-slot").length;
  const chunks = recordOf(useSessionStore.getState().sessions, PORT)?.rawChunks.length ?? 0;
  reactRoot.unmount();
  useSessionStore.getState().removeSession(PORT);
  return { view, ticks, p50Ms: percentile(tickMs, 50), p95Ms: percentile(tickMs, 95), maxMs: Math.max(...tickMs), chunksInStore: chunks, rowsInDom: rows };
}

/** Decoding throughput in MB/s over 10,000 fresh chunks (no per-chunk cache to help), one pass per round. */
function decoderThroughput(rounds = 5) {
  const pieces = traffic(CAP, 0);
  let ts = 0;
  const template: RawChunk[] = pieces.map((p) => ({ bytes: Uint8Array.from(p.bytes), ts: (ts += CHUNK_SPACING_MS), direction: p.direction }));
  const hexTexts = template.map((c) => bytesToHex(c.bytes));
  const totalBytes = pieces.reduce((n, p) => n + p.bytes.length, 0);
  const fresh = () => template.map((c) => ({ ...c }));
  const parsed = template.map((c) => Array.from(c.bytes));
  const decoders: Record<string, (chunks: RawChunk[]) => unknown> = {
    "baseline: hex text parse": () => hexTexts.map(decodeHex),
    "hex dump cards": (chunks) => chunks.map(hexDumpEntry),
    "CRC-16 (bytes parsed)": () => parsed.map(modbusCrc16),
    "Modbus split + decode": (chunks) => splitModbusFrames(chunks, 115200),
    "packets gap": (chunks) => splitPackets(chunks, packetConfig),
    "packets delimiter": (chunks) => splitPackets(chunks, { ...packetConfig, mode: "delimiter", startByte: "01", endByte: "" }),
    "packets fixed": (chunks) => splitPackets(chunks, { ...packetConfig, mode: "fixed", frameLength: 16 }),
    "Modbus recompute, frames already decoded": (chunks) => splitModbusFrames(chunks, 115200),
    // The views' decoders, which take the chunks as they arrive, here all at once.
    "Modbus rows as the view feeds them": (chunks) => modbusFrameRows(115200).update(chunks),
    "packet rows as the view feeds them (gap)": (chunks) => packetRows(packetConfig).update(chunks),
  };
  const results: Record<string, { medianMBps: number; minMBps: number; maxMBps: number }> = {};
  for (const [name, run] of Object.entries(decoders)) {
    const speeds: number[] = [];
    const cached = fresh();
    for (let r = 0; r < rounds + 1; r++) {
      const chunks = name.includes("already") ? cached : fresh();
      const start = performance.now();
      run(chunks);
      const ms = performance.now() - start;
      if (r > 0) speeds.push(totalBytes / 1e6 / (ms / 1000));
    }
    results[name] = { medianMBps: percentile(speeds, 50), minMBps: Math.min(...speeds), maxMBps: Math.max(...speeds) };
  }
  return { chunks: CAP, bytes: totalBytes, rounds, results };
}

declare global {
  interface Window {
    byteViewsBench: { runTicks: typeof runTicks; decoderThroughput: typeof decoderThroughput };
  }
}

window.byteViewsBench = { runTicks, decoderThroughput };
