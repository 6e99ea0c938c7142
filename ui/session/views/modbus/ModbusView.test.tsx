// @vitest-environment jsdom
import { act } from "react";
import { describe, expect, it } from "vitest";
import type { RawChunk } from "../../store/sessionTypes";
import { chunk, texts, useViewRoot } from "../byteViewTestKit";
import { ModbusView, type ModbusViewProps } from "./ModbusView";

const view = useViewRoot();

function render(chunks: readonly RawChunk[], extra: Partial<ModbusViewProps> = {}) {
  view.render(<ModbusView chunks={chunks} baudRate={9600} autoScroll isHistorical={false} onAutoScrollChange={() => {}} {...extra} />);
}

const rows = () => [...view.container.querySelectorAll<HTMLElement>('[data-testid="modbus-row"]')];
const cells = (row: HTMLElement) => [...row.children].map((c) => c.textContent);
const status = () => view.container.querySelector('[data-testid="modbus-status"]')?.textContent;

describe("ModbusView", () => {
  // A request, its answer 1 ms later, an exception, a damaged answer and a 3-byte scrap, each apart by silence.
  const traffic = [
    chunk("01 03 00 00 00 0A C5 CD", 0, "tx"),
    chunk("01 03 04 00 0A 00 14 DA 3E", 1, "rx"),
    chunk("01 83 02 C0 F1", 100, "rx"),
    chunk("01 03 04 00 0A 00 14 DA 3F", 200, "rx"),
    chunk("05 06 07", 300, "rx"),
  ];

  it("lists each frame with its columns and counts them in the status line", () => {
    render(traffic);
    expect(rows().map((r) => cells(r).slice(1))).toEqual([
      ["TX", "0x01", "0x03  Read Holding Registers", "reg 0x0000  qty 10", "✓", "▸"],
      ["RX", "0x01", "0x03  Read Holding Registers", "[10, 20]", "✓", "▸"],
      ["RX", "0x01", "0x83  Exception — Read Holding Registers", "Illegal Data Address", "✓", "▸"],
      ["RX", "0x01", "0x03  Read Holding Registers", "[10, 20]", "✗", "▸"],
      ["RX", "0x05", "0x06", "3 bytes", "—", "▸"],
    ]);
    expect(rows()[3].querySelector('[title="CRC mismatch"]')).not.toBeNull();
    expect(rows()[2].children[3].className).toContain("vx-modbus-bad");
    // The cut function and details cells give their whole text on hover.
    expect([3, 4].map((i) => rows()[2].children[i].getAttribute("title"))).toEqual([
      "0x83  Exception — Read Holding Registers",
      "Illegal Data Address",
    ]);
    expect(status()).toBe("5 frames·4 RX·1 TX·2 CRC errors·9600 baud");
  });

  it("opens a detail panel with the decoded cards and the received CRC", () => {
    render(traffic);
    act(() => rows()[1].click());
    const detail = view.container.querySelector('[data-testid="modbus-detail"]')!;
    const cards = [...detail.querySelectorAll(".vx-modbus-card")].map((c) => [
      c.querySelector(".vx-modbus-card-label")?.textContent,
      c.querySelector(".vx-modbus-card-value")?.textContent,
    ]);
    expect(detail.querySelector(".vx-modbus-raw")?.textContent).toBe("Raw (9 bytes)01 03 04 00 0A 00 14 DA 3E");
    expect(cards).toEqual([
      ["Address", "1 (0x01)"],
      ["Function", "0x03  Read Holding Registers"],
      ["Byte Count", "4"],
      ["Values", "[0]=10[1]=20"],
      ["CRC (received)", "0x3E DA  ✓ valid"],
    ]);
    expect(cells(rows()[1]).at(-1)).toBe("▾");
    act(() => rows()[1].click());
    expect(view.container.querySelector('[data-testid="modbus-detail"]')).toBeNull();
  });

  it("shows the exception card in red", () => {
    render(traffic);
    act(() => rows()[2].click());
    const exception = [...view.container.querySelectorAll(".vx-modbus-card")].find((c) => c.firstChild?.textContent === "Exception");
    expect(exception?.lastChild?.textContent).toBe("Illegal Data Address (code 0x02)");
    expect(exception?.className).toContain("vx-modbus-bad");
  });

  it("frames a reopened recording at 9600 baud and reports 0 baud", () => {
    render([chunk("01 03", 0), chunk("00 00", 4), chunk("05", 10)], { baudRate: 0 });
    expect(rows().map((r) => cells(r)[5])).toEqual(["✗", "—"]);
    expect(status()).toBe("2 frames·2 RX·0 TX·2 CRC errors·0 baud");
  });

  it("lists a request and its response that came in one read as two checked frames", () => {
    render([chunk("01 03 00 00 00 0A C5 CD 01 03 04 00 0A 00 14 DA 3E", 0, "rx")]);
    expect(rows().map((r) => cells(r).slice(1))).toEqual([
      ["RX", "0x01", "0x03  Read Holding Registers", "reg 0x0000  qty 10", "✓", "▸"],
      ["RX", "0x01", "0x03  Read Holding Registers", "[10, 20]", "✓", "▸"],
    ]);
    expect(status()).toBe("2 frames·2 RX·0 TX·0 CRC errors·9600 baud");
  });

  it("reframes when the baud rate changes", () => {
    const chunks = [chunk("01 03", 0), chunk("00 00", 3)];
    render(chunks, { baudRate: 9600 });
    expect(rows()).toHaveLength(1);
    render(chunks, { baudRate: 115200 });
    expect(rows()).toHaveLength(2);
  });

  it.each<[string, boolean, string[]]>([
    ["historical", true, ["Modbus RTU decoder is only available on live sessions.", "Historical logs were recorded as text. Switch to Console to view."]],
    ["live without data", false, ["No data yet.", "Modbus RTU frames will appear here as bytes arrive."]],
  ])("shows the empty state when %s", (_, isHistorical, lines) => {
    render([], { isHistorical });
    expect(texts(view.container, ".vx-bytes-empty > div")).toEqual(lines);
  });
});
