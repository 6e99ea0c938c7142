// @vitest-environment jsdom
import { act } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useViewRoot } from "../../common/viewRootTestKit";
import { EXTRACT_RULES_SETTING, type ExtractRule } from "./extractRules";
import { ExtractRulesEditor } from "./ExtractRulesEditor";
import type { LiveVariable } from "./extractVariables";
import { activeRulesCount, rulesButtonLabel } from "./rulesCount";
import { useExtractRules } from "./useExtractRules";
import { VariablesBar } from "./VariablesBar";

const view = useViewRoot();

beforeEach(() => {
  localStorage.clear();
});

const variable = (ruleId: string, name: string, value: string, unit: string, lineIndex: number): LiveVariable => ({
  ruleId,
  name,
  value,
  unit,
  ts: 1_700_000_000_000,
  lineIndex,
});

// React listens for "input" events; set the value through the native setter so it sees the change.
function type(input: HTMLInputElement, text: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const click = (element: Element | null | undefined) => act(() => (element as HTMLElement).click());
const stored = () => JSON.parse(localStorage.getItem(EXTRACT_RULES_SETTING.key) ?? "null") as ExtractRule[] | null;

describe("VariablesBar", () => {
  it("shows name, value and unit per chip, and jumps to the value's line", () => {
    const jumps: number[] = [];
    const variables = [variable("a", "temp", "42", "°C", 7), variable("b", "rpm", "1200", "", 9)];
    view.render(<VariablesBar variables={variables} onJump={(i) => jumps.push(i)} />);
    const chips = [...view.container.querySelectorAll<HTMLButtonElement>(".vx-vars-chip")];
    expect(chips.map((c) => [...c.children].map((s) => s.textContent))).toEqual([
      ["temp", "42", "°C"],
      ["rpm", "1200"],
    ]);
    expect(chips[0].title).toBe(`Jump to line — last seen at ${new Date(1_700_000_000_000).toLocaleTimeString()}`);
    click(chips[1]);
    expect(jumps).toEqual([9]);
  });
});

function StoredEditor() {
  const [rules, setRules] = useExtractRules();
  return <ExtractRulesEditor rules={rules} onChange={setRules} />;
}

describe("ExtractRulesEditor", () => {
  const rows = () => [...view.container.querySelectorAll<HTMLElement>('[data-testid="extract-rule"]')];
  const field = (row: HTMLElement, placeholder: string) => [...row.querySelectorAll("input")].find((i) => i.placeholder === placeholder)!;

  it("starts with the empty text and stores every edit under the rules key", () => {
    view.render(<StoredEditor />);
    expect(view.container.textContent).toContain("No rules yet — add one to extract live values from your serial stream.");
    click([...view.container.querySelectorAll("button")].find((b) => b.textContent === "+ Add rule"));
    expect(stored()).toEqual([{ id: expect.any(String), name: "", pattern: "", unit: "", enabled: true }]);
    expect(stored()![0]).not.toHaveProperty("plot");

    const [row] = rows();
    type(field(row, "name"), "temp");
    type(field(row, "regex e.g. temp=(\\d+)"), "temp=(\\d+)");
    type(field(row, "unit"), "C");
    const plot = row.querySelector<HTMLButtonElement>('button[title="Plot this value"]');
    click(plot);
    expect(stored()).toEqual([{ id: expect.any(String), name: "temp", pattern: "temp=(\\d+)", unit: "C", enabled: true, plot: true }]);
    expect(plot!.title).toBe("Plotting this value — click to stop");
  });

  it("reads the stored list, flips enabled and removes a rule", () => {
    const rules: ExtractRule[] = [
      { id: "a", name: "a", pattern: "a=(\\d)", unit: "", enabled: true },
      { id: "b", name: "b", pattern: "b=(\\d)", unit: "", enabled: false, plot: true },
    ];
    localStorage.setItem(EXTRACT_RULES_SETTING.key, JSON.stringify(rules));
    view.render(<StoredEditor />);
    expect(rows().map((r) => r.classList.contains("vx-rules-row-off"))).toEqual([false, true]);
    click(rows()[1].querySelector('button[title="Enable"]'));
    expect(stored()!.map((r) => r.enabled)).toEqual([true, true]);
    click(rows()[0].querySelector('button[title="Remove rule"]'));
    expect(stored()!.map((r) => r.id)).toEqual(["b"]);
  });
});

describe("rules button count", () => {
  const on = (pattern: string, enabled = true) => ({ pattern, enabled });
  it.each([
    { highlight: [], extract: [], label: "Rules" },
    { highlight: [on("x")], extract: [on("y=(\\d)")], label: "Rules · 2" },
    { highlight: [on(""), on("x", false)], extract: [on("", true), on("y", false)], label: "Rules" },
    { highlight: [on("x"), on("")], extract: [on("y"), on("z", false)], label: "Rules · 2" },
  ])("$label", ({ highlight, extract, label }) => {
    expect(rulesButtonLabel(activeRulesCount(highlight, extract))).toBe(label);
  });
});
