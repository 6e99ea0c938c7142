// @vitest-environment jsdom
// The time connected writes its own text node: what it shows, and the width that keeps a tick from
// laying out the bar around it.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useViewRoot } from "../views/byteViewTestKit";
import { ConnectedClock } from "./ConnectedClock";

const view = useViewRoot();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date", "performance"] });
});

afterEach(() => {
  vi.useRealTimers();
});

const clock = () => view.container.querySelector<HTMLElement>(".vx-stats-clock")!;
const show = (connectedAt: number) => view.render(<ConnectedClock connectedAt={connectedAt} />);

describe("ConnectedClock", () => {
  it("shows the time since connecting, in a box as wide as its text", () => {
    show(Date.now());
    const seen: Array<[string, string]> = [];
    for (const wait of [0, 1000, 8000, 1000, 49_000, 1000, 3_540_000]) {
      act(() => vi.advanceTimersByTime(wait));
      seen.push([clock().textContent ?? "", clock().style.width]);
    }
    // Ticks may wait for the next flip of a pulsing dot, never past the next second.
    expect(seen).toEqual([
      ["0s", "2ch"],
      ["1s", "2ch"],
      ["9s", "2ch"],
      ["10s", "3ch"],
      ["59s", "3ch"],
      ["1m 0s", "5ch"],
      ["1h 0m", "5ch"],
    ]);
  });

  it("holds one text node, started again when the connection is another", () => {
    show(Date.now() - 5000);
    expect(clock().textContent).toBe("5s");
    show(Date.now());
    expect(clock().childNodes).toHaveLength(1);
    expect(clock().textContent).toBe("0s");
    act(() => vi.advanceTimersByTime(2000));
    expect(clock().textContent).toBe("2s");
  });
});
