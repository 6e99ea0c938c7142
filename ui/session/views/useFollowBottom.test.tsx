// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";
import { chunk, useViewRoot } from "./byteViewTestKit";
import { HexDumpView } from "./hex/HexView";
import { isAtBottom } from "./useFollowBottom";

const view = useViewRoot();

describe("isAtBottom", () => {
  it.each<[number, boolean]>([
    [1600, true],
    [1551, true],
    [1550, false],
    [0, false],
  ])("scrollTop %d of 2000 with 400 visible: %s", (scrollTop, atBottom) => {
    expect(isAtBottom({ scrollTop, clientHeight: 400, scrollHeight: 2000 })).toBe(atBottom);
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
