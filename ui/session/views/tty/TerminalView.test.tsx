import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { TerminalView } from "./TerminalView";
import type { TerminalFeed } from "./terminalFeed";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLDivElement;
let root: Root;

beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    disconnect() {}
    unobserve() {}
  } as unknown as typeof ResizeObserver;
  // jsdom has no media queries; the terminal asks one for the pixel ratio.
  window.matchMedia ??= ((query: string) => ({
    matches: false,
    media: query,
    addEventListener() {},
    removeEventListener() {},
    addListener() {},
    removeListener() {},
  })) as unknown as typeof window.matchMedia;
});

afterEach(() => {
  container?.remove();
});

function mount(feed: TerminalFeed) {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  act(() => root.render(<TerminalView portName="/dev/ttyX" connected feed={feed} send={() => {}} />));
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 20)));

describe("TerminalView lifecycle", () => {
  it("releases a subscription that completes after the view is gone", async () => {
    const stop = vi.fn();
    let complete: (() => void) | undefined;
    const feed: TerminalFeed = () => new Promise((resolve) => (complete = () => resolve(stop)));
    mount(feed);
    await vi.waitFor(() => expect(complete).toBeDefined(), { timeout: 10_000 });
    act(() => root.unmount());
    complete!();
    await vi.waitFor(() => expect(stop).toHaveBeenCalledTimes(1), { timeout: 10_000 });
  });

  it("stops listening when the view is removed", async () => {
    const stop = vi.fn();
    const feed = vi.fn<TerminalFeed>(() => stop);
    mount(feed);
    await vi.waitFor(() => expect(feed).toHaveBeenCalled(), { timeout: 10_000 });
    expect(stop).not.toHaveBeenCalled();
    act(() => root.unmount());
    expect(stop).toHaveBeenCalledTimes(1);
  });

  it("does not start when removed before the fonts are ready", async () => {
    const feed = vi.fn<TerminalFeed>(() => () => {});
    mount(feed);
    act(() => root.unmount());
    await settle();
    expect(feed).not.toHaveBeenCalled();
  });
});
