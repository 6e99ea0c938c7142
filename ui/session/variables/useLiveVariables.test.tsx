// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { useViewRoot } from "../../common/viewRootTestKit";
import type { SessionRecord } from "../store/sessionTypes";
import type { ExtractRule } from "./extractRules";
import { useLiveVariables } from "./useLiveVariables";

const view = useViewRoot();
let shown: string[];

const rules: ExtractRule[] = [{ id: "t", name: "temp", pattern: "temp=(\\d+)", unit: "C", enabled: true }];

/** A record whose lines are numbered from `first`, as a capped or reopened buffer may be. */
function record(texts: string[], first = 0): SessionRecord {
  const lines = texts.map((data, i) => ({ data, lineIndex: first + i, direction: "rx" as const, ts: 0 }));
  return {
    portName: "p",
    baudRate: 0,
    dataBits: 8,
    parity: "none",
    stopBits: 1,
    flowControl: "none",
    status: "historical",
    lines,
    lineBuffer: "",
    lastSeq: 0,
    recording: 0,
    connectedAt: 0,
    rxBytes: 0,
    txBytes: 0,
    rawChunks: [],
    chunkCount: 0,
    nextLineIndex: first + lines.length,
    _v: 0,
  };
}

function Probe(props: { sessionKey: string; session: SessionRecord; rules: ExtractRule[] }) {
  shown = useLiveVariables(props.sessionKey, props.session, props.rules).map((v) => `${v.name}=${v.value}@${v.lineIndex}`);
  return null;
}

describe("useLiveVariables", () => {
  it("follows new lines and shows another session's own values at once, though both counters stay at 0", () => {
    const a = record(["temp=20", "x", "temp=21", "y"]);
    view.render(<Probe sessionKey="a" session={a} rules={rules} />);
    expect(shown).toEqual(["temp=21@2"]);

    a.lines.push({ data: "temp=22", lineIndex: 4, direction: "tx", ts: 0 });
    a.nextLineIndex = 5;
    a._v++;
    view.render(<Probe sessionKey="a" session={a} rules={rules} />);
    expect(shown).toEqual(["temp=22@4"]);

    // Numbered past the first session's read position, with nothing matching after it.
    const b = record(["temp=30", "z", "z", "z", "z", "z", "z", "z"], 3);
    view.render(<Probe sessionKey="b" session={b} rules={rules} />);
    expect(shown).toEqual(["temp=30@3"]);

    view.render(<Probe sessionKey="b" session={b} rules={[{ ...rules[0], enabled: false }]} />);
    expect(shown).toEqual([]);
  });
});
