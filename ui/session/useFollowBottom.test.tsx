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
  // Shown paused for the first time, the list keeps to its newest rows until the user moves it away;
  // from then on it tells the pane where the user leaves it.
  it("tell the pane whether the list was left at its bottom", async () => {
    const told: boolean[] = [];
    const chunks = Array.from({ length: 50 }, (_, i) => chunk("01 02 03", i));
    view.render(<HexDumpView chunks={chunks} autoScroll={false} isHistorical={false} onAutoScrollChange={(b) => told.push(b)} />);
    // The list places itself as it is first drawn; the user scrolls after that frame.
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    const el = view.container.querySelector<HTMLElement>(".vx-bytes-scroll")!;
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    for (const top of [2600, 100, 2600]) {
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

// A list with the hook alone, which notes the scrolls it makes itself.
function Probe(props: { autoScroll: boolean; told: (atBottom: boolean) => void; mark: (mark: (top: number) => void) => void }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const { markOwnScroll } = useFollowBottom({ scrollRef, autoScroll: props.autoScroll, onAutoScrollChange: props.told, scrollToLast: () => {} });
  props.mark(markOwnScroll);
  return <div ref={scrollRef} data-probe="" />;
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe("scrolls the view made itself", () => {
  // Away from the bottom the view moves itself to keep its place while data comes in, and following it
  // moves down with the data: a scroll event that finds the list where the view last put it is the
  // view's own, however late it comes (a busy page tells a scroll frames after it was made). One that
  // finds the list elsewhere ends that claim: the user may come back to the same place. A scroll set by
  // a script is no gesture: only where it leaves the list tells it from the view's own.
  // In a list of 3,000 px with 400 in sight, the bottom is from 2,550 on; the list starts at 2,000.
  it.each<[string, boolean, number | undefined, boolean, number[], boolean[]]>([
    ["down is not the user's while following", true, undefined, false, [2590], []],
    ["up and away is the user's while following", true, undefined, false, [1000], [false]],
    ["down to the place the view set, told frames later, is not the user's", false, 2590, true, [2590], []],
    ["up to the place the view set is not the user's", false, 1500, false, [1500], []],
    ["up elsewhere than the place the view set is the user's", false, 1500, false, [1000], [false]],
    ["back at the bottom the view set, after leaving it, is the user's", false, 2590, false, [1000, 2590], [false, true]],
  ])("%s", async (_name, autoScroll, ownTop, framesLater, tops, expected) => {
    const told: boolean[] = [];
    let markOwn = (_top: number) => {};
    view.render(<Probe autoScroll={autoScroll} told={(b) => told.push(b)} mark={(mark) => (markOwn = mark)} />);
    const el = view.container.querySelector<HTMLElement>("[data-probe]")!;
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => 3000 });
    el.scrollTop = 2000;
    act(() => el.dispatchEvent(new Event("scroll")));
    told.length = 0;
    if (ownTop !== undefined) markOwn(ownTop);
    if (framesLater) {
      await nextFrame();
      await nextFrame();
    }
    for (const top of tops) {
      el.scrollTop = top;
      act(() => el.dispatchEvent(new Event("scroll")));
    }
    expect(told).toEqual(expected);
  });
});

// A list with the hook alone, which shows whether the list keeps its height.
function HoldProbe(props: { autoScroll: boolean }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const { holding } = useFollowBottom({ scrollRef, autoScroll: props.autoScroll, onAutoScrollChange: () => {}, scrollToLast: () => {} });
  return <div ref={scrollRef} data-probe="" data-holding={String(holding)} />;
}

describe("a list's height held for its scroll bar", () => {
  // The rows end at 380 px; the bar takes the 20 px right of them. A browser takes a press on the
  // thumb before the page hears of it and lets go of the thumb when the list grows: a paused list
  // keeps its height from the moment the pointer is over the bar, until the bar is let go.
  type Step = ["move" | "down", number] | ["up" | "leave"];
  it.each<[string, boolean, Step[], boolean]>([
    ["the pointer over the bar of a paused list", false, [["move", 390]], true],
    ["the pointer over the rows", false, [["move", 100]], false],
    ["the pointer over the bar of a followed list", true, [["move", 390]], false],
    ["the pointer moved from the bar to the rows", false, [["move", 390], ["move", 100]], false],
    ["the pointer out of the list", false, [["move", 390], ["leave"]], false],
    ["the bar held, the pointer gone from it", false, [["down", 390], ["move", 100]], true],
    ["the bar held in a followed list", true, [["down", 390]], true],
    ["the bar let go away from it", false, [["down", 390], ["move", 100], ["up"]], false],
    ["a press on the rows", false, [["down", 100]], false],
  ])("%s", (_name, autoScroll, steps, held) => {
    view.render(<HoldProbe autoScroll={autoScroll} />);
    const el = view.container.querySelector<HTMLElement>("[data-probe]")!;
    Object.defineProperty(el, "clientWidth", { configurable: true, get: () => 380 });
    for (const [kind, offsetX] of steps) {
      const type = { move: "pointermove", down: "pointerdown", up: "pointerup", leave: "pointerleave" }[kind];
      const event = new MouseEvent(type, { bubbles: kind !== "leave" });
      Object.defineProperty(event, "offsetX", { value: offsetX ?? 0 });
      act(() => (kind === "up" ? window : el).dispatchEvent(event));
    }
    expect(el.dataset.holding).toBe(String(held));
  });
});
