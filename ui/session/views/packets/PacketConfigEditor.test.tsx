// @vitest-environment jsdom
import { act, useState } from "react";
import { describe, expect, it } from "vitest";
import { buttonByText, texts, typeInto, useViewRoot } from "../byteViewTestKit";
import { DEFAULT_PACKET_CONFIG, type PacketConfig } from "./packetConfig";
import { PacketConfigEditor } from "./PacketConfigEditor";

const view = useViewRoot();
let latest: PacketConfig;

// The editor under a holder that keeps what it hands upwards, as the pane does.
function Holder({ initial }: { initial: PacketConfig }) {
  const [config, setConfig] = useState(initial);
  latest = config;
  return <PacketConfigEditor config={config} onChange={setConfig} />;
}
const render = (change: Partial<PacketConfig> = {}) => view.render(<Holder initial={{ ...DEFAULT_PACKET_CONFIG, ...change }} />);

const el = <T extends Element = HTMLInputElement>(label: string) => view.container.querySelector<T>(`[aria-label="${label}"]`)!;
const button = (text: string) => buttonByText(view.container, text);
const head = () => view.container.querySelector<HTMLElement>(".vx-packet-type-head")!;

describe("PacketConfigEditor", () => {
  it.each<[string, number]>([
    ["0", 10],
    ["", 10],
    ["-5", 1],
    ["25", 25],
  ])("gap threshold %j stores %d", (entry, gapMs) => {
    render();
    typeInto(el("Gap threshold"), entry);
    expect(latest.gapMs).toBe(gapMs);
  });

  it("shows the settings of each frame mode", () => {
    render();
    act(() => button("Delimiter").click());
    expect(el("Start byte").placeholder).toBe("e.g. 02 (hex)");
    typeInto(el("End byte"), " 0a");
    expect(latest.endByte).toBe(" 0a");
    act(() => button("Fixed").click());
    typeInto(el("Frame length"), "");
    expect(latest.frameLength).toBe(1);
  });

  it("adds open catch-all types in palette order", () => {
    render();
    expect(view.container.textContent).toContain("No types defined — all frames shown as raw hex.");
    for (let i = 0; i < 9; i++) act(() => button("+ Add packet type").click());
    expect(latest.types.map((t) => t.color)).toEqual([
      "#4ade80", "#38bdf8", "#f59e0b", "#c084fc", "#f87171", "#34d399", "#fb923c", "#a78bfa", "#4ade80",
    ]);
    expect(latest.types[0].name).toBe("Type 1");
    expect(texts(view.container, ".vx-packet-chevron")).toEqual(Array(9).fill("▲"));
    expect(view.container.textContent).toContain("— matches every frame");
  });

  it("shows the match chip of a closed type and toggles only from the header itself", () => {
    render();
    act(() => button("+ Add packet type").click());
    typeInto(el("Match offset"), "2");
    typeInto(el("Match value"), "0x2e");
    act(() => el("Type name").click());
    expect(view.container.querySelector(".vx-packet-chevron")?.textContent).toBe("▲");
    act(() => head().click());
    expect(view.container.querySelector(".vx-packet-chip")?.textContent).toBe("byte[2]=0x2E");
    act(() => head().click());
    typeInto(el("Match offset"), "");
    expect(latest.types[0].matchOffset).toBe(-1);
    act(() => head().click());
    expect(view.container.querySelector(".vx-packet-chip")?.textContent).toBe("catch-all");
  });

  it("keeps an ascii length when switching to it and sets the width when leaving it", () => {
    render();
    act(() => button("+ Add packet type").click());
    act(() => button("+ Add field").click());
    expect(texts(view.container, ".vx-packet-field-header > span")).toEqual(["Name", "Offset", "Type", "Len", ""]);
    typeInto(el<HTMLSelectElement>("Field type"), "uint32_le");
    expect(el("Field length").textContent).toBe("4B");
    typeInto(el<HTMLSelectElement>("Field type"), "ascii");
    expect(latest.types[0].fields[0]).toMatchObject({ type: "ascii", length: 4 });
    expect(el("Field length").value).toBe("4");
    typeInto(el("Field length"), "0");
    expect(latest.types[0].fields[0].length).toBe(1);
    typeInto(el<HTMLSelectElement>("Field type"), "int8");
    expect(latest.types[0].fields[0]).toMatchObject({ type: "int8", length: 1 });
    act(() => head().click());
    expect(view.container.querySelector(".vx-packet-count")?.textContent).toBe("1 field");
  });
});
