// @vitest-environment jsdom
import { act, useState } from "react";
import { beforeEach, describe, expect, it } from "vitest";
import { useViewRoot } from "../../../common/viewRootTestKit";
import type { ExtractRule } from "../../variables/extractRules";
import type { StoredPlotConfig } from "./plotConfig";
import { PlotSetupDialog } from "./PlotSetupDialog";

const view = useViewRoot();
let closed: number;

beforeEach(() => {
  closed = 0;
});

// Owns the configuration and the rules the way the pane does, so edits show in the preview.
function Host(props: { config: StoredPlotConfig; rules?: ExtractRule[]; lines: string[] }) {
  const [config, setConfig] = useState(props.config);
  const [rules, setRules] = useState(props.rules ?? []);
  return (
    <PlotSetupDialog
      config={config}
      onChange={setConfig}
      rules={rules}
      onRulesChange={setRules}
      sampleLines={props.lines}
      onClose={() => closed++}
    />
  );
}

const render = (props: Parameters<typeof Host>[0]) => view.render(<Host {...props} />);
const text = () => view.container.textContent ?? "";
const summary = () => view.container.querySelector('[data-testid="preview-summary"]');
const rows = () =>
  [...view.container.querySelectorAll<HTMLElement>('[data-testid="preview-row"]')].map((row) => [
    row.querySelector(".vx-plotsetup-rowtext")!.textContent,
    row.querySelector(".vx-plotsetup-rowpoints")!.textContent,
  ]);
const button = (label: string) => [...view.container.querySelectorAll("button")].find((b) => b.textContent?.includes(label))!;
const click = (element: Element) => act(() => (element as HTMLElement).click());

function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

describe("PlotSetupDialog", () => {
  it("says so when no line has arrived yet", () => {
    render({ config: { mode: "sentinel", sentinel: ">" }, lines: [] });
    expect(text()).toContain("No received data yet. Connect and the preview will show exactly which lines get plotted.");
  });

  it("lists plotted and ignored rows with their values and the channels found", () => {
    render({ config: { mode: "sentinel", sentinel: ">" }, lines: ["boot ok", ">temp:23.4,rpm:1200", "", ">temp:24"] });
    expect(summary()!.textContent).toBe("2 of last 4 lines will be plotted →temprpm");
    expect(rows()).toEqual([
      ["boot ok", "ignored"],
      [">temp:23.4,rpm:1200", "temp 23.4rpm 1200"],
      [" ", "ignored"],
      [">temp:24", "temp 24"],
    ]);
    // The preview's swatches follow the order of the labels among the preview's channels.
    const swatches = [...view.container.querySelectorAll<HTMLElement>('[data-testid="preview-row"] .vx-plotsetup-swatch')];
    expect(swatches.map((s) => s.style.background)).toEqual(["var(--vellox-ch-01)", "var(--vellox-ch-02)", "var(--vellox-ch-01)"]);

    click(view.container.querySelector<HTMLInputElement>(".vx-plotsetup-previewhead input")!);
    expect(rows().map(([line]) => line)).toEqual([">temp:23.4,rpm:1200", ">temp:24"]);
  });

  it("reads only the last 300 lines and lists the last 60", () => {
    const lines = Array.from({ length: 400 }, (_, i) => `>n:${i}`);
    render({ config: { mode: "sentinel", sentinel: ">" }, lines });
    expect(summary()!.textContent).toContain("300 of last 300 lines will be plotted");
    expect(rows()).toHaveLength(60);
    expect(rows()[0][0]).toBe(">n:340");
  });

  it("warns about an empty marker and names it in the mismatch text", () => {
    render({ config: { mode: "sentinel", sentinel: ">" }, lines: [">a:1"] });
    type(view.container.querySelector<HTMLInputElement>(".vx-plotsetup-markerfield")!, "");
    expect(text()).toContain("Empty marker matches nothing — the plot will stay blank.");
    expect(text()).toContain("Nothing matches. No recent line starts with (empty). Either add the marker in firmware, or switch to Every line.");
    expect(view.container.querySelector(".vx-plotsetup-count-none")!.textContent).toBe("0");
    click(view.container.querySelector<HTMLInputElement>(".vx-plotsetup-previewhead input")!);
    expect(text()).toContain("No matching lines in the recent buffer.");
  });

  it("in every-line mode turns prose into plotted rows once a rule captures from it", () => {
    render({ config: { mode: "auto", sentinel: ">" }, lines: ["battery=3.71 volts", "Error at line:42"] });
    expect(text()).toContain("Every line is scanned for name:value. Timestamps and hex values are filtered out");
    expect(text()).toContain("Nothing matches. No recent line is made up entirely of name:value pairs. A regex channel may work better.");

    click(button("+ Add rule"));
    const rule = view.container.querySelector<HTMLElement>('[data-testid="plot-rule"]')!;
    expect(rule.querySelector<HTMLInputElement>('input[type="checkbox"]')!.title).toBe("Plotting this value");
    type([...rule.querySelectorAll("input")].find((i) => i.placeholder === "name")!, "battery");
    type([...rule.querySelectorAll("input")].find((i) => i.placeholder === "match pattern e.g. battery=([\\d.]+)")!, "battery=([\\d.]+)");
    expect(summary()!.textContent).toBe("1 of last 2 lines will be plotted →battery");
    expect(rows()[0]).toEqual(["battery=3.71 volts", "battery 3.71"]);
  });

  it("keeps a disabled rule out of the preview even when ticked, and marks it off", () => {
    const rules: ExtractRule[] = [{ id: "r", name: "v", pattern: "v=(\\d+)", unit: "", enabled: false }];
    render({ config: { mode: "sentinel", sentinel: ">" }, rules, lines: ["v=5"] });
    click(view.container.querySelector<HTMLInputElement>('[data-testid="plot-rule"] input[type="checkbox"]')!);
    expect(view.container.querySelector(".vx-plotsetup-off")!.getAttribute("title")).toBe("This rule is switched off under Rules → Variables");
    expect(summary()!.textContent).toBe("0 of last 1 lines will be plotted");
  });

  it("switches the mode and closes from Done, ✕ and the backdrop", () => {
    render({ config: { mode: "sentinel", sentinel: ">" }, lines: ["a:1"] });
    expect(summary()!.textContent).toContain("0 of last 1");
    click(button("Every line"));
    expect(summary()!.textContent).toContain("1 of last 1");
    expect(text()).toContain("A line only counts if all of its tokens are pairs, so prose like Error at line:42 is skipped.");
    click(button("Done"));
    click(button("✕"));
    act(() => view.container.querySelector(".vx-modal-layer")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(closed).toBe(3);
  });
});
