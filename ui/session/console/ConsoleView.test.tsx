import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { bottomRows, ConsoleView, startPlacement, type ConsoleViewProps } from "./ConsoleView";
import type { HighlightRule } from "./highlightRules";
import type { SessionLine } from "../store/sessionTypes";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const ESC = "\x1b";
let container: HTMLDivElement;
let root: Root;
let clicked: number[];

const line = (data: string, lineIndex: number, direction: "rx" | "tx" = "rx", ts = 0): SessionLine => ({ data, lineIndex, direction, ts });
const rule = (id: string, pattern: string, color: string, enabled = true): HighlightRule => ({ id, pattern, isRegex: false, color, enabled });

function render(lines: SessionLine[], extra: Partial<ConsoleViewProps> = {}) {
  const props: ConsoleViewProps = {
    lines,
    version: 1,
    status: "connected",
    autoScroll: true,
    onAutoScrollChange: () => {},
    showTimestamps: true,
    showAnsi: true,
    screenStartIndex: 0,
    highlightRules: [],
    highlightedLineIndex: null,
    onLineClick: (i) => clicked.push(i),
    ...extra,
  };
  act(() => root.render(<ConsoleView {...props} />));
}

const rowOf = (lineIndex: number) => container.querySelector<HTMLElement>(`.vx-console-row[data-line-index="${lineIndex}"]`);
const textOf = (lineIndex: number) => rowOf(lineIndex)?.querySelector(".vx-console-text")?.textContent ?? null;
// Each styled span as [text, colour]; marks as [text] in brackets.
const spans = (lineIndex: number) =>
  [...(rowOf(lineIndex)?.querySelectorAll(".vx-console-text span[style]") ?? [])].map((s) => [s.textContent, (s as HTMLElement).style.color]);
const marks = (lineIndex: number) => [...(rowOf(lineIndex)?.querySelectorAll("mark") ?? [])].map((m) => m.textContent);

// jsdom lays nothing out; give the scrolling area a size so the list draws its rows.
const sizeProps = ["clientHeight", "clientWidth", "offsetHeight", "offsetWidth"] as const;
beforeAll(() => {
  for (const prop of sizeProps) Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => 400 });
});
afterAll(() => {
  for (const prop of sizeProps) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[prop];
});

beforeEach(() => {
  clicked = [];
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

describe("ConsoleView rows", () => {
  it("colours ANSI spans when on and shows the stripped text when off", () => {
    const lines = [line(`${ESC}[31mERR ${ESC}[0mok`, 0), line(`${ESC}[2Kprogress`, 1)];
    render(lines);
    expect(spans(0)).toEqual([["ERR ", "rgb(187, 0, 0)"]]);
    expect(textOf(0)).toBe("ERR ok");
    expect(textOf(1)).toBe("progress");
    render(lines, { showAnsi: false });
    expect(spans(0)).toEqual([]);
    expect(textOf(0)).toBe("ERR ok");
  });

  it("shows UTC times, the TX tag, and device text only as text", () => {
    render([line("<b>hi</b>", 0, "rx", 0), line("AT", 1, "tx", Date.UTC(2026, 0, 2, 3, 4, 5, 6))]);
    expect(rowOf(0)?.querySelector(".vx-console-time")?.textContent).toBe("00:00:00.000");
    expect(rowOf(0)?.querySelector("b")).toBeNull();
    expect(textOf(0)).toBe("<b>hi</b>");
    expect(rowOf(1)?.querySelector(".vx-console-time")?.textContent).toBe("03:04:05.006");
    expect(rowOf(1)?.querySelector(".vx-console-tag")?.textContent).toBe("TX");
    render([line("x", 0)], { showTimestamps: false });
    expect(rowOf(0)?.querySelector(".vx-console-time")).toBeNull();
  });

  it("marks every filter match, inside ANSI spans too, without repeating group text", () => {
    render([line("abcabd", 0), line(`${ESC}[32mabx${ESC}[0m ab`, 1)], { highlight: { text: "(a)b", isRegex: true } });
    expect(marks(0)).toEqual(["ab", "ab"]);
    expect(textOf(0)).toBe("abcabd");
    expect(marks(1)).toEqual(["ab", "ab"]);
    expect(textOf(1)).toBe("abx ab");
  });

  it.each<[string, HighlightRule[], number | null, string | null]>([
    ["first matching rule wins", [rule("a", "err", "red"), rule("b", "err", "blue")], null, "red"],
    ["a disabled first rule lets the second show", [rule("a", "err", "red", false), rule("b", "err", "blue")], null, "blue"],
    ["the selected line ignores the rules", [rule("a", "err", "red")], 0, null],
    ["no rule matches", [rule("a", "zzz", "red")], null, null],
  ])("row tint: %s", (_name, rules, selected, tint) => {
    render([line(`${ESC}[31mERR${ESC}[0m 1`, 0)], { highlightRules: rules, highlightedLineIndex: selected });
    expect(rowOf(0)?.getAttribute("data-rule") ?? null).toBe(tint);
    expect(rowOf(0)?.classList.contains("vx-console-row-selected")).toBe(selected === 0);
  });

  it("shows rows from the Clear Screen mark on, and the empty texts", () => {
    render([line("old", 4), line("new", 5)], { screenStartIndex: 5 });
    expect(rowOf(4)).toBeNull();
    expect(textOf(5)).toBe("new");
    render([line("old", 4)], { screenStartIndex: 5 });
    expect(container.textContent).toContain("Waiting for data…");
    render([], { highlight: { text: "x", isRegex: false } });
    expect(container.textContent).toContain("No lines match filter");
  });

  it("shows the disconnected banner while waiting", () => {
    render([line("x", 0)], { status: "waiting" });
    expect(container.textContent).toContain("Device disconnected — waiting to reconnect…");
  });

  it("reports a click on a row unless text is selected", () => {
    render([line("one", 7)]);
    act(() => rowOf(7)?.click());
    expect(clicked).toEqual([7]);
    const text = rowOf(7)?.querySelector(".vx-console-text")?.firstChild;
    if (!text) throw new Error("no text node");
    const range = document.createRange();
    range.selectNodeContents(text);
    window.getSelection()?.addRange(range);
    act(() => rowOf(7)?.click());
    expect(clicked).toEqual([7]);
    window.getSelection()?.removeAllRanges();
  });
});

describe("ConsoleView following the newest lines", () => {
  const many = (count: number, from = 0) => Array.from({ length: count }, (_, i) => line(`line ${from + i}`, from + i));

  it("draws the newest rows in the render that brings them, and the first rows when not following", () => {
    const lines = many(300);
    render(lines, { autoScroll: true });
    expect(rowOf(299)).not.toBeNull();
    expect(rowOf(0)).toBeNull();
    // A fold appends in place: the new last row is drawn at once, before any scroll event.
    lines.push(...many(5, 300));
    render(lines, { autoScroll: true, version: 2 });
    expect(rowOf(304)).not.toBeNull();
    render(lines, { autoScroll: false, version: 2 });
    expect(rowOf(0)).not.toBeNull();
  });

  it("leaves the drawn rows in their places while a fold adds lines to a long list", () => {
    const lines = many(700);
    render(lines, { autoScroll: true });
    const slotIndex = (lineIndex: number) => rowOf(lineIndex)?.getAttribute("data-index");
    const before = slotIndex(699);
    expect(before).not.toBeUndefined();
    lines.push(...many(5, 700));
    render(lines, { autoScroll: true, version: 2 });
    expect(rowOf(704)).not.toBeNull();
    expect(slotIndex(699)).toBe(before);
  });

  it("away from the bottom keeps where the user scrolled, moving only as far as the lines above it moved", () => {
    let lines = many(300);
    // Shown while following, then paused: the view has a place of its own.
    render(lines, { autoScroll: true });
    render(lines, { autoScroll: false });
    const el = container.querySelector<HTMLElement>("[data-testid=console]")!;
    // The user scrolls down, and a fold comes before the scroll event does: the place holds.
    el.scrollTop = 2000;
    lines = [...lines, ...many(5, 300)];
    render(lines, { autoScroll: false, version: 2 });
    expect(el.scrollTop).toBe(2000);
    act(() => el.dispatchEvent(new Event("scroll")));
    // The oldest 10 rows (20 px each) leave the front of a full buffer: the view moves up with its rows.
    lines = lines.slice(10);
    render(lines, { autoScroll: false, version: 3 });
    expect(el.scrollTop).toBe(1800);
  });

  // Lines 10 to 19 in the buffer; the view shown again goes back to the line it was left at.
  it.each<[string, number, { line: number; offset: number } | undefined, { lineIndex: number; delta: number } | null]>([
    ["no place kept", 0, undefined, null],
    ["the line it was left at, as far into it as it was", 0, { line: 14, offset: 7 }, { lineIndex: 14, delta: 7 }],
    ["a line that left the buffer: the first line held, from its top", 0, { line: 3, offset: 7 }, { lineIndex: 10, delta: 0 }],
    ["a line under the Clear Screen mark: the first line shown", 6, { line: 14, offset: 7 }, { lineIndex: 16, delta: 0 }],
    ["a line past the buffer (it was cleared): none", 0, { line: 40, offset: 7 }, null],
  ])("shown again: %s", (_name, shownFrom, place, expected) => {
    expect(startPlacement(many(10, 10), shownFrom, place)).toEqual(expected);
  });

  it.each<[string, number, number[], number, number, number[]]>([
    ["no rows", 0, [], 100, 8, []],
    ["fewer rows than the view holds", 3, [20, 20, 20], 100, 8, [0, 1, 2]],
    ["the rows that fill the view, then the overscan", 10, Array(10).fill(20), 50, 2, [5, 6, 7, 8, 9]],
    ["a tall last row alone fills the view", 4, [20, 20, 20, 300], 100, 1, [2, 3]],
  ])("bottom rows: %s", (_name, count, sizes, height, overscan, expected) => {
    const items = sizes.map((size) => ({ size }));
    expect(bottomRows({ startIndex: 0, endIndex: 0, overscan, count }, items, height)).toEqual(expected);
  });
});
