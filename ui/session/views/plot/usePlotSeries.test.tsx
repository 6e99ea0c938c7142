// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { useViewRoot } from "../../../common/viewRootTestKit";
import type { SessionLine, SessionRecord } from "../../store/sessionTypes";
import type { PlotConfig } from "./plotParser";
import type { PlotChannel, PlotData } from "./plotSeries";
import { usePlotSeries } from "./usePlotSeries";

const view = useViewRoot();
let seen: PlotData[];
let rebuilds: number;
let reported: PlotChannel[][];

beforeEach(() => {
  seen = [];
  rebuilds = 0;
  reported = [];
});

function session(texts: string[]): SessionRecord {
  const lines: SessionLine[] = texts.map((data, lineIndex) => ({ data, lineIndex, direction: "rx", ts: 0 }));
  return {
    portName: "/dev/ttyUSB0",
    baudRate: 115200,
    dataBits: 8,
    parity: "none",
    stopBits: 1,
    flowControl: "none",
    status: "connected",
    lines,
    lineBuffer: "",
    connectedAt: 0,
    rxBytes: 0,
    txBytes: 0,
    rawChunks: [],
    chunkCount: 0,
    nextLineIndex: lines.length,
    lastSeq: 0,
    recording: 0,
    _v: 1,
  };
}

// The store appends in place and raises the change counter; do the same.
function receive(record: SessionRecord, data: string) {
  record.lines.push({ data, lineIndex: record.nextLineIndex++, direction: "rx", ts: 0 });
  record._v++;
}

const marked: PlotConfig = { mode: "sentinel", sentinel: ">", rules: [] };

function Probe({ sessionKey, record, config }: { sessionKey: string; record: SessionRecord; config: PlotConfig }) {
  const data = usePlotSeries(sessionKey, record, config, {
    onRebuild: () => rebuilds++,
    onChannelsChange: (channels) => reported.push(channels),
  });
  seen.push(data);
  return null;
}

const last = () => seen[seen.length - 1];
const values = () => last().channels.map((c) => [c.label, ...c.values]);

describe("usePlotSeries", () => {
  it("builds once, then appends only on a change of the counter, and rebuilds on a new configuration", () => {
    const record = session([">a:1", "noise", ">a:2"]);
    const render = (config: PlotConfig) => view.render(<Probe sessionKey="p" record={record} config={config} />);
    render(marked);
    expect(values()).toEqual([["a", 1, 2]]);
    expect(rebuilds).toBe(1);

    receive(record, ">a:3,b:7");
    render({ ...marked });
    expect(values()).toEqual([
      ["a", 1, 2, 3],
      ["b", null, null, 7],
    ]);
    expect(last().ticks).toEqual([0, 1, 2]);
    expect(rebuilds).toBe(1);

    // A line that gives no sample keeps the same series and reports nothing new.
    const before = last();
    const reports = reported.length;
    receive(record, "noise");
    render({ ...marked });
    expect(last()).toBe(before);
    expect(reported).toHaveLength(reports);

    render({ mode: "auto", sentinel: ">", rules: [] });
    expect(rebuilds).toBe(2);
    // Every line is read now; "noise" still gives nothing.
    expect(values()).toEqual([
      ["a", 1, 2, 3],
      ["b", null, null, 7],
    ]);
    expect(reported[reported.length - 1].map((c) => c.label)).toEqual(["a", "b"]);
  });

  it("rebuilds from the other session's lines when the key changes", () => {
    view.render(<Probe sessionKey="p" record={session([">a:1"])} config={marked} />);
    view.render(<Probe sessionKey="q" record={session([">x:5", ">x:6"])} config={marked} />);
    expect(values()).toEqual([["x", 5, 6]]);
    expect(rebuilds).toBe(2);
  });
});
