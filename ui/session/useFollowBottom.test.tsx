// @vitest-environment jsdom
import { act, useRef, type ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { chunk, useViewRoot } from "./views/byteViewTestKit";
import { HexDumpView } from "./views/hex/HexView";
import { ConsoleView } from "./console/ConsoleView";
import { isAtBottom, keyScrollTarget, reachesBottom, useFollowBottom } from "./useFollowBottom";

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

describe("the keys that scroll a focused list", () => {
  // The list takes the browser's steps itself: 40 px a row, seven eighths of the view a page.
  it.each<[string, number | null]>([
    ["ArrowDown", 1040],
    ["ArrowUp", 960],
    ["PageDown", 1350],
    ["PageUp", 650],
    ["Home", 0],
    ["End", 2000],
    ["Enter", null],
  ])("%s from 1000 of 2000 with 400 visible goes to %s", (key, target) => {
    expect(keyScrollTarget({ scrollTop: 1000, clientHeight: 400, scrollHeight: 2000 }, key)).toBe(target);
  });
});

describe("user scrolls in a byte view", () => {
  it("tell the pane whether the list was left at its bottom", async () => {
    const told: boolean[] = [];
    const chunks = Array.from({ length: 50 }, (_, i) => chunk("01 02 03", i));
    view.render(<HexDumpView chunks={chunks} autoScroll={false} isHistorical={false} onAutoScrollChange={(b) => told.push(b)} />);
    // The list places itself as it is first drawn; the user scrolls after that frame.
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    const el = view.container.querySelector<HTMLElement>(".vx-bytes-scroll")!;
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    for (const top of [100, 2600]) {
      el.scrollTop = top;
      act(() => el.dispatchEvent(new Event("scroll")));
    }
    expect(told).toEqual([false, true]);
  });
});

describe("user gestures in the console and the byte views", () => {
  const lines = Array.from({ length: 100 }, (_, i) => ({ data: `line ${i}`, lineIndex: i, direction: "rx" as const, ts: 0 }));
  const chunks = Array.from({ length: 50 }, (_, i) => chunk("01 02 03", i));
  const views: [string, (told: (atBottom: boolean) => void) => ReactNode, string][] = [
    [
      "console",
      (told) => (
        <ConsoleView
          lines={lines}
          version={1}
          status="connected"
          autoScroll
          onAutoScrollChange={told}
          showTimestamps
          showAnsi
          screenStartIndex={0}
          highlightRules={[]}
          highlightedLineIndex={null}
          onLineClick={() => {}}
        />
      ),
      "[data-testid=console]",
    ],
    ["hex view", (told) => <HexDumpView chunks={chunks} autoScroll isHistorical={false} onAutoScrollChange={told} />, ".vx-bytes-scroll"],
  ];
  const gestures: [string, (el: HTMLElement) => void][] = [
    ["a wheel turn upwards", (el) => el.dispatchEvent(new WheelEvent("wheel", { deltaY: -10 }))],
    ...["PageUp", "ArrowUp", "Home"].map((key): [string, (el: HTMLElement) => void] => [
      key,
      (el) => el.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })),
    ]),
  ];

  const end: [string, (el: HTMLElement) => void] = ["End", (el) => el.dispatchEvent(new KeyboardEvent("keydown", { key: "End", bubbles: true }))];
  const cases = views.flatMap(([name, draw, selector]) => [
    ...gestures.map(([gesture, act]) => [name, gesture, draw, selector, act, false] as const),
    // The bottom moves on while the view glides there as data streams in.
    [name, end[0], draw, selector, end[1], true] as const,
  ]);

  it.each(cases)("%s: %s tells at once, before the view has moved", (_view, _gesture, draw, selector, gesture, following) => {
    const told: boolean[] = [];
    view.render(draw((b) => told.push(b)));
    const el = view.container.querySelector<HTMLElement>(selector)!;
    // Following: the view sits at the bottom of a list taller than itself.
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    el.scrollTop = 2600;
    act(() => gesture(el));
    expect(told).toEqual([following]);
  });
});

// A list with the hook alone: its own scroll is marked, then the user's scroll lands in the same frame.
function Probe(props: { autoScroll: boolean; told: (atBottom: boolean) => void; mark: (mark: (top?: number) => void) => void }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const { markOwnScroll } = useFollowBottom({ scrollRef, autoScroll: props.autoScroll, onAutoScrollChange: props.told, scrollToLast: () => {} });
  props.mark(markOwnScroll);
  return <div ref={scrollRef} data-probe="" />;
}

describe("a scroll in the frame of the view's own", () => {
  // Away from the bottom the view moves itself to keep its place while data comes in (as often as
  // every frame); the user's scroll back down in that frame must still resume following.
  // A scroll set by a script is no gesture: only where it leaves the list tells it from the view's own.
  it.each<[string, boolean, number | undefined, number, boolean[]]>([
    ["down is not the user's while following", true, undefined, 2590, []],
    ["up and away is the user's while following", true, undefined, 1000, [false]],
    // The view followed down, and the event came only after the user had left the bottom.
    ["down is not the user's once the view stopped following", false, undefined, 2590, []],
    ["up to the place the view set is not the user's", false, 1500, 1500, []],
    ["up elsewhere than the place the view set is the user's", false, 1500, 1000, [false]],
  ])("%s", (_name, autoScroll, ownTop, top, expected) => {
    const told: boolean[] = [];
    let markOwn = (_top?: number) => {};
    view.render(<Probe autoScroll={autoScroll} told={(b) => told.push(b)} mark={(mark) => (markOwn = mark)} />);
    const el = view.container.querySelector<HTMLElement>("[data-probe]")!;
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    el.scrollTop = 2000;
    act(() => el.dispatchEvent(new Event("scroll")));
    told.length = 0;
    markOwn(ownTop);
    el.scrollTop = top;
    act(() => el.dispatchEvent(new Event("scroll")));
    expect(told).toEqual(expected);
  });
});
