import { beforeEach, describe, expect, it } from "vitest";
import { useSessionStore } from "../../store/sessionStore";
import { sessionChunkFeed } from "./terminalFeed";

const settings = { baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
const store = () => useSessionStore.getState();
const receive = (port: string, ...chunks: number[][]) =>
  store().appendDataBatch(chunks.map((bytes) => ({ portName: port, data: "", bytes: Uint8Array.from(bytes), ts: 1 })));

/** Starts the feed of `key` and collects what it writes. */
function collect(key: () => string | null) {
  const written: number[][] = [];
  const stop = sessionChunkFeed(key)((bytes) => written.push([...bytes])) as () => void;
  return { written, stop };
}

beforeEach(() => {
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
  store().addSession("A", settings);
  store().addSession("B", settings);
});

describe("the terminal's feed from the session store", () => {
  it("writes each received chunk once, in order, without what arrived before it started", () => {
    receive("A", [1, 2]);
    const { written } = collect(() => "A");
    receive("A", [0xff, 0xc3], [0x28, 0x1b]);
    receive("B", [9]);
    receive("A", [3]);
    expect(written).toEqual([[0xff, 0xc3], [0x28, 0x1b], [3]]);
  });

  it("leaves out the sends echoed into the session", () => {
    const { written } = collect(() => "A");
    store().appendTx("A", "hello", 2, [0x68, 0x65, 0x6c, 0x6c, 0x6f]);
    receive("A", [0x41]);
    expect(written).toEqual([[0x41]]);
  });

  it("keeps up after the buffer is cleared and after the chunk list is trimmed", () => {
    const { written } = collect(() => "A");
    receive("A", [1]);
    store().clearBuffer("A");
    receive("A", [2], [3]);
    const many = Array.from({ length: 10_005 }, (_, i) => [i & 0xff]);
    receive("A", ...many);
    expect(written.slice(0, 3)).toEqual([[1], [2], [3]]);
    // A batch larger than the kept list hands over what the list still holds.
    expect(written.slice(3)).toHaveLength(10_000);
    expect(written.at(-1)).toEqual([10_004 & 0xff]);
  });

  it("follows the key it is given at each change, writes nothing for none, and stops", () => {
    let key: string | null = "A";
    const { written, stop } = collect(() => key);
    key = "B";
    receive("A", [1]);
    receive("B", [2]);
    key = null;
    receive("B", [3]);
    stop();
    key = "B";
    receive("B", [4]);
    expect(written).toEqual([[2]]);
  });
});
