// What the byte view tests share: the jsdom React root of the common test kit, chunks from hex text,
// and reading and typing into what a view draws.

import { act } from "react";
import { decodeHex } from "../../common/hex";
import type { RawChunk } from "../store/sessionTypes";

export { useViewRoot, type ViewRoot } from "../../common/viewRootTestKit";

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
