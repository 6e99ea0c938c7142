import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CrcCalculator } from "./CrcCalculator";
import { useViewRoot } from "../common/viewRootTestKit";

const view = useViewRoot({ laidOut: false });

beforeEach(() => {
  view.render(<CrcCalculator />);
});

afterEach(() => {
  vi.useRealTimers();
});

function type(element: HTMLInputElement | HTMLTextAreaElement, text: string) {
  const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, text);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function choose(label: string) {
  const select = view.container.querySelector("select")!;
  const index = [...select.options].findIndex((o) => o.text === label);
  act(() => {
    select.value = String(index);
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

function button(text: string): HTMLButtonElement {
  return [...view.container.querySelectorAll("button")].find((b) => b.textContent === text)!;
}

const text = () => view.container.textContent ?? "";
const input = () => view.container.querySelector("textarea")!;

describe("CrcCalculator", () => {
  it("computes CRC-16/Modbus of typed text by default", () => {
    expect(text()).toContain("Enter data above to compute");
    expect(text()).toContain('Check (CRC of "123456789"): 0x4B37');
    type(input(), "123456789");
    expect(view.container.querySelector(".vx-crc-value")?.textContent).toBe("0x4B37");
    expect(text()).toContain("Decimal19255");
    expect(text()).toContain("Bytes4B 37");
    expect(text()).toContain("Input9 B");
  });

  it("shows a preset's figures and switches presets", () => {
    choose("CRC-32");
    expect(text()).toContain("Width32 bit");
    expect(text()).toContain("Poly0x04C11DB7");
    expect(text()).toContain("RefIntrue");
    type(input(), "123456789");
    expect(text()).toContain("Decimal3421780262");
  });

  it("reads hex input, clears the input on a mode switch and explains bad hex", () => {
    type(input(), "abc");
    act(() => button("Hex").click());
    expect(input().value).toBe("");
    expect(input().placeholder).toBe("41 42 43  or  414243");
    type(input(), "414");
    expect(text()).toContain("Invalid hex — use pairs like 41 42 or 4142");
    type(input(), ",,");
    expect(text()).toContain("Enter data above to compute");
    type(input(), "31 32,33");
    expect(text()).toContain("Input3 B");
  });

  it("computes with custom parameters and refuses bad ones", () => {
    choose("Custom");
    type(input(), "123456789");
    expect(view.container.querySelector(".vx-crc-value")?.textContent).toBe("0x29B1");
    const [width, poly] = [...view.container.querySelectorAll<HTMLInputElement>(".vx-crc-custom input")];
    type(width, "0");
    expect(text()).toContain("Invalid parameters: Width must be 1 to 32 bits");
    expect(text()).not.toContain("Check (CRC");
    expect(view.container.querySelector(".vx-crc-value")).toBeNull();
    type(width, "8");
    type(poly, "0x1FF");
    expect(text()).toContain("Invalid parameters: Poly is wider than 8 bits");
    expect([...view.container.querySelectorAll('[aria-invalid="true"]')]).toEqual([poly]);
    type(poly, "0x1021");
    type(width, "16");
    expect(view.container.querySelector('[aria-invalid="true"]')).toBeNull();
    const [refIn] = [...view.container.querySelectorAll("button")].filter((b) => b.textContent === "false");
    act(() => refIn.click());
    expect(text()).toContain("RefIntrue");
  });

  it("copies the hexadecimal result and says so for a moment", async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    type(input(), "123456789");
    await act(async () => button("Copy").click());
    expect(writeText).toHaveBeenCalledWith("0x4B37");
    expect(button("Copied!")).toBeDefined();
    act(() => vi.advanceTimersByTime(1500));
    expect(button("Copy")).toBeDefined();
  });
});
