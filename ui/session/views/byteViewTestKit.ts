// A React root in jsdom with a laid-out scrolling area, for the byte view tests.

import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterAll, afterEach, beforeAll, beforeEach } from "vitest";
import { decodeHex } from "../../common/hex";
import type { RawChunk } from "../store/sessionTypes";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface ViewRoot {
  container: HTMLDivElement;
  render: (node: ReactNode) => void;
}

// jsdom lays nothing out; a fixed size lets the virtualised lists draw their rows.
const sizeProps = ["clientHeight", "clientWidth", "offsetHeight", "offsetWidth"] as const;

export function useViewRoot(): ViewRoot {
  let root: Root;
  const view = { container: null as unknown as HTMLDivElement, render: (node: ReactNode) => act(() => root.render(node)) };
  beforeAll(() => {
    for (const prop of sizeProps) Object.defineProperty(HTMLElement.prototype, prop, { configurable: true, get: () => 400 });
  });
  afterAll(() => {
    for (const prop of sizeProps) delete (HTMLElement.prototype as unknown as Record<string, unknown>)[prop];
  });
  beforeEach(() => {
    view.container = document.createElement("div");
    document.body.append(view.container);
    root = createRoot(view.container);
  });
  afterEach(() => {
    act(() => root.unmount());
    view.container.remove();
  });
  return view;
}

/** The bytes of hex text in the native side's form ("0A FF"); throws on any other text. */
export function bytesOfHex(hex: string): Uint8Array {
  const decoded = decodeHex(hex);
  if (!decoded.ok) throw new Error(decoded.reason);
  return decoded.bytes;
}

export const chunk = (hex: string, ts = 0, direction: "rx" | "tx" = "rx"): RawChunk => ({ bytes: bytesOfHex(hex), ts, direction });

export const texts = (root: ParentNode, selector: string) => [...root.querySelectorAll(selector)].map((e) => e.textContent);

// React listens for "input" (or "change" on a list) on controlled fields; set the value the way a user would.
export function typeInto(el: HTMLInputElement | HTMLSelectElement, value: string) {
  const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

export const buttonByText = (root: ParentNode, text: string) => [...root.querySelectorAll("button")].find((b) => b.textContent === text)!;
