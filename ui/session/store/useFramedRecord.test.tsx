import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useSessionStore } from "./sessionStore";
import type { ConnectSettings } from "./sessionTypes";
import { drawFramedViewsAfter, useFramedRecord } from "./useFramedRecord";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const settings: ConnectSettings = { baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, flowControl: "none" };
let frames: FrameRequestCallback[];
let root: Root;
let renders: string[];

function Shown({ sessionKey }: { sessionKey: string | null }) {
  const record = useFramedRecord(sessionKey);
  const text = record ? `${record.portName}:${record.lines.length}:${record.status}` : "none";
  renders.push(text);
  return <span>{text}</span>;
}

const sessions = () => useSessionStore.getState();
const fold = (portName: string, data: string) => sessions().appendDataBatch([{ portName, data, bytes: new Uint8Array(0), ts: 1 }]);
const runFrame = () =>
  act(() => {
    const due = frames;
    frames = [];
    for (const callback of due) callback(0);
  });

beforeEach(() => {
  frames = [];
  renders = [];
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
  vi.stubGlobal("cancelAnimationFrame", (id: number) => {
    if (id > 0) frames.splice(id - 1, 1, () => undefined);
  });
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
  sessions().addSession("A", settings);
  sessions().addSession("B", settings);
  root = createRoot(document.createElement("div"));
});

afterEach(() => {
  act(() => root.unmount());
  vi.unstubAllGlobals();
});

describe("useFramedRecord", () => {
  it("draws any number of folds once, at the next frame, and ignores other sessions", () => {
    act(() => root.render(<Shown sessionKey="A" />));
    expect(renders).toEqual(["A:0:connected"]);
    act(() => {
      fold("A", "one\n");
      fold("A", "two\nthree\n");
      fold("B", "elsewhere\n");
    });
    expect(renders).toEqual(["A:0:connected"]);
    runFrame();
    expect(renders).toEqual(["A:0:connected", "A:3:connected"]);
    act(() => fold("B", "more\n"));
    expect(frames).toHaveLength(0);
  });

  it("tells every view of a fold in one frame callback, so the page commits once per fold", () => {
    act(() =>
      root.render(
        <>
          <Shown sessionKey="A" />
          <Shown sessionKey="A" />
          <Shown sessionKey="B" />
        </>,
      ),
    );
    act(() => {
      fold("A", "one\n");
      fold("B", "two\n");
    });
    expect(frames).toHaveLength(1);
    runFrame();
    expect(renders.slice(-3)).toEqual(["A:1:connected", "A:1:connected", "B:1:connected"]);
  });

  it("draws a fold taken inside a frame in that frame, without asking for another", () => {
    act(() => root.render(<Shown sessionKey="A" />));
    act(() => drawFramedViewsAfter(() => fold("A", "one\n")));
    expect(renders.at(-1)).toBe("A:1:connected");
    // A frame asked for and then cancelled would still be drawn, for nothing.
    expect(frames).toHaveLength(0);
    runFrame();
    expect(renders).toHaveLength(2);
  });

  it("draws folds that came before, in the same call", () => {
    act(() => root.render(<Shown sessionKey="A" />));
    act(() => fold("A", "one\n"));
    expect(frames).toHaveLength(1);
    act(() => drawFramedViewsAfter(() => fold("A", "two\n")));
    expect(renders.at(-1)).toBe("A:2:connected");
    runFrame();
    expect(renders).toHaveLength(2);
  });

  it("shows the store as it is when rendered for another reason", () => {
    act(() => root.render(<Shown sessionKey="A" />));
    act(() => fold("B", "b\n"));
    act(() => root.render(<Shown sessionKey="B" />));
    expect(renders.at(-1)).toBe("B:1:connected");
    act(() => root.render(<Shown sessionKey={null} />));
    expect(renders.at(-1)).toBe("none");
  });
});
