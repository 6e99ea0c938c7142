// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { chunk, useViewRoot } from "./views/byteViewTestKit";
import { HexDumpView } from "./views/hex/HexView";
import { ConsoleView } from "./console/ConsoleView";
import { isAtBottom, reachesBottom } from "./useFollowBottom";

const view = useViewRoot();

describe("the bottom of a list", () => {
  // The byte views need less than 50 px below the visible part; the console takes 50 px as well.
  it.each<[number, boolean, boolean]>([
    [1600, true, true],
    [1551, true, true],
    [1550, false, true],
    [1549, false, false],
    [0, false, false],
  ])("scrollTop %d of 2000 with 400 visible: byte views %s, console %s", (scrollTop, bytes, console) => {
    const box = { scrollTop, clientHeight: 400, scrollHeight: 2000 };
    expect(isAtBottom(box)).toBe(bytes);
    expect(reachesBottom(box)).toBe(console);
  });
});

describe("user scrolls in a byte view", () => {
  it("tell the pane whether the list was left at its bottom", () => {
    const told: boolean[] = [];
    const chunks = Array.from({ length: 50 }, (_, i) => chunk("01 02 03", i));
    view.render(<HexDumpView chunks={chunks} autoScroll={false} isHistorical={false} onAutoScrollChange={(b) => told.push(b)} />);
    const el = view.container.querySelector<HTMLElement>(".vx-bytes-scroll")!;
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    for (const top of [100, 2600]) {
      el.scrollTop = top;
      act(() => el.dispatchEvent(new Event("scroll")));
    }
    expect(told).toEqual([false, true]);
  });
});

describe("user gestures in the console", () => {
  const lines = Array.from({ length: 100 }, (_, i) => ({ data: `line ${i}`, lineIndex: i, direction: "rx" as const, ts: 0 }));

  it.each<[string, (el: HTMLElement) => void]>([
    ["a wheel turn upwards", (el) => el.dispatchEvent(new WheelEvent("wheel", { deltaY: -10 }))],
    ["Page Up", (el) => el.dispatchEvent(new KeyboardEvent("keydown", { key: "PageUp" }))],
  ])("%s leaves autoscroll at once", (_name, gesture) => {
    const told: boolean[] = [];
    view.render(
      <ConsoleView
        lines={lines}
        version={1}
        status="connected"
        autoScroll
        onAutoScrollChange={(b) => told.push(b)}
        showTimestamps
        showAnsi
        screenStartIndex={0}
        highlightRules={[]}
        highlightedLineIndex={null}
        onLineClick={() => {}}
      />,
    );
    const el = view.container.querySelector<HTMLElement>("[data-testid=console]")!;
    act(() => gesture(el));
    expect(told).toEqual([false]);
  });
});
