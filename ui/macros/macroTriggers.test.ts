import { describe, expect, it } from "vitest";
import type { Macro } from "../bindings/records";
import { firedTriggers, triggerMatches, triggerSummary } from "./macroTriggers";
import { macro } from "./macroTestKit";
import { TriggerLines, triggerParts } from "./triggerLines";

describe("triggers", () => {
  it.each<[string, Partial<Macro>, string, boolean]>([
    ["literal", { triggerPattern: "error" }, "OK\r\nERROR 5\r\n", true],
    ["literal with regex characters", { triggerPattern: "a.b(1)" }, "xa.b(1)", true],
    ["literal is not a regex", { triggerPattern: "a.b" }, "axb", false],
    ["regex", { triggerPattern: "ERR|FAULT", triggerIsRegex: true }, "fault here", true],
    ["anchored regex per line", { triggerPattern: "^ready$", triggerIsRegex: true }, "boot\nready\n", true],
    ["word split over chunks", { triggerPattern: "ERROR" }, "ERR", false],
    ["coloured text", { triggerPattern: "login:" }, "\x1b[1mlogin:\x1b[0m", true],
    ["invalid regex", { triggerPattern: "(", triggerIsRegex: true }, "(", false],
    ["empty pattern", { triggerPattern: "" }, "anything", false],
  ])("%s", (_name, change, data, fires) => {
    expect(triggerMatches(macro("m", change), triggerParts(data))).toBe(fires);
  });

  it("fires the armed triggered macros in list order", () => {
    const list = [
      macro("a", { runMode: "triggered", triggerPattern: "ok" }),
      macro("b", { runMode: "triggered", triggerPattern: "ok" }),
      macro("c", { runMode: "scheduled", triggerPattern: "ok" }),
      macro("d", { runMode: "triggered", triggerPattern: "o" }),
    ];
    const chunk = new TriggerLines().take("p", "OK");
    expect(firedTriggers(list, new Set(["d", "a", "c"]), chunk).fired.map((m) => m.id)).toEqual(["a", "d"]);
    expect(firedTriggers(list, new Set(), chunk).fired).toEqual([]);
  });

  it.each<[Partial<Macro>, string]>([
    [{ triggerPattern: "login:" }, '"login:"'],
    [{ triggerPattern: "ERR|FAULT", triggerIsRegex: true }, "/ERR|FAULT/"],
    [{ triggerPattern: "abcdefghijklmnopqrstuvwxyz" }, '"abcdefghijklmnopqrst…"'],
  ])("trigger %j", (change, text) => {
    expect(triggerSummary(macro("m", change))).toBe(text);
  });
});
