// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Macro } from "../bindings/records";
import { MacroEditorDialog } from "./MacroEditorDialog";
import { useViewRoot } from "../common/viewRootTestKit";

const view = useViewRoot({ laidOut: false });
let onSave: ReturnType<typeof vi.fn<(macro: Macro) => void>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;

beforeEach(() => {
  onSave = vi.fn<(macro: Macro) => void>();
  onClose = vi.fn<() => void>();
});

afterEach(() => {
  vi.useRealTimers();
});

function open(macro: Macro | null, groups: string[] = []) {
  view.render(<MacroEditorDialog macro={macro} groups={groups} onSave={onSave} onClose={onClose} />);
}

function type(element: HTMLInputElement | HTMLTextAreaElement, value: string) {
  const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, "value")?.set?.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const button = (label: string) => [...view.container.querySelectorAll("button")].find((b) => b.textContent === label)!;
const click = (element: HTMLElement) => act(() => element.click());
const byPlaceholder = (text: string) => view.container.querySelector<HTMLInputElement>(`[placeholder="${text}"]`)!;
const label = () => byPlaceholder("e.g. Reset device");
const numbers = () => view.container.querySelectorAll<HTMLInputElement>("input[type=number]");
const saved = () => onSave.mock.calls.at(-1)?.[0];

describe("MacroEditorDialog", () => {
  it("cannot save a blank label and saves a label trimmed, by button or Enter", () => {
    open(null);
    expect(view.container.textContent).toContain("New macro");
    type(label(), "   ");
    expect(button("Save").disabled).toBe(true);
    act(() => label().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(onSave).not.toHaveBeenCalled();
    type(label(), "  Reset  ");
    act(() => label().dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true })));
    expect(saved()).toMatchObject({ label: "Reset", payload: "", mode: "text" });
    expect(saved()!.id).toMatch(/^m_/);
  });

  it.each<[string, number]>([
    ["0", 1000],
    ["", 1000],
    ["1e3", 1],
    ["2.5", 2],
    ["10", 10],
  ])("saves the interval %j as %d", (typed, interval) => {
    open(null);
    type(label(), "Poll");
    click(button("⏱ Scheduled"));
    type(numbers()[0]!, typed);
    click(button("Save"));
    expect(saved()).toMatchObject({ runMode: "scheduled", intervalMs: interval, repeatCount: 0 });
  });

  it("keeps the id of an edited macro and drops the fields of the mode left", () => {
    open({ id: "keep", label: "Poll", payload: "p", mode: "hex", runMode: "scheduled", intervalMs: 200, repeatCount: 3 });
    expect(view.container.textContent).toContain("Edit macro");
    expect(view.container.textContent).toContain("(hex bytes e.g. 03 0A FF)");
    click(button("Button"));
    click(button("Save"));
    expect(saved()).toEqual({ id: "keep", label: "Poll", payload: "p", mode: "hex" });
  });

  it("saves a trigger without the regex key unless it is ticked, and keeps the other mode's text", () => {
    open(null);
    type(label(), "Login");
    type(view.container.querySelector("textarea")!, "root\\r\\n");
    click(button("⚡ Triggered"));
    type(byPlaceholder("e.g. login:"), "login:");
    click(button("⏱ Scheduled"));
    click(button("⚡ Triggered"));
    click(button("Save"));
    expect(saved()).toEqual({ id: saved()!.id, label: "Login", payload: "root\\r\\n", mode: "text", runMode: "triggered", triggerPattern: "login:" });
    click(view.container.querySelector<HTMLInputElement>("input[type=checkbox]")!);
    expect(byPlaceholder("e.g. ERROR|FAULT")).not.toBeNull();
    click(button("Save"));
    expect(saved()).toMatchObject({ triggerIsRegex: true });
  });

  it("saves the chosen channel colour and group, and none after –", () => {
    open(null);
    type(label(), "x");
    click(view.container.querySelector<HTMLButtonElement>('[title="Channel 7"]')!);
    type(byPlaceholder("e.g. ESP32, AT Commands…"), "  Board ");
    click(button("Save"));
    expect(saved()).toMatchObject({ color: 7, group: "Board" });
    click(view.container.querySelector<HTMLButtonElement>('[title="None"]')!);
    click(button("Save"));
    expect(saved()!.color).toBeUndefined();
  });

  it("suggests groups containing the typed text but not the exact name, and takes a pressed one", () => {
    vi.useFakeTimers();
    open(null, ["ESP32", "Esp-Tools", "AT"]);
    const group = byPlaceholder("e.g. ESP32, AT Commands…");
    const options = () => [...view.container.querySelectorAll("[role=option]")].map((o) => o.textContent);
    act(() => group.focus());
    expect(options()).toEqual(["ESP32", "Esp-Tools", "AT"]);
    type(group, "esp");
    expect(options()).toEqual(["ESP32", "Esp-Tools"]);
    type(group, "ESP32");
    expect(options()).toEqual([]);
    type(group, "es");
    act(() => {
      view.container.querySelector("[role=option]")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(group.value).toBe("ESP32");
    expect(options()).toEqual([]);
    type(group, "es");
    act(() => group.blur());
    act(() => vi.advanceTimersByTime(119));
    expect(options()).not.toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(options()).toEqual([]);
  });

  it("closes without saving on the backdrop and on Escape", () => {
    open(null);
    act(() => view.container.querySelector(".vx-macro-layer")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    act(() => label().dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(onClose).toHaveBeenCalledTimes(2);
    expect(onSave).not.toHaveBeenCalled();
  });
});
