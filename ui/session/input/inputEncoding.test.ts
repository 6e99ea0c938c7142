import { describe, expect, it } from "vitest";
import {
  controlKeySend,
  historyNewer,
  historyOlder,
  lineEndingLabel,
  nextLineEnding,
  parseHexInput,
  planSend,
  pushHistory,
  type SendPlan,
} from "./inputEncoding";

// The bytes that reach the port for a plan: send_data writes the text's UTF-8.
const wireBytes = (plan: SendPlan): number[] | null => {
  if (plan.kind === "bytes") return plan.bytes;
  if (plan.kind === "text") return [...new TextEncoder().encode(plan.data)];
  return null;
};

describe("parseHexInput", () => {
  it.each<[string, number[] | null]>([
    ["03 0A FF", [3, 10, 255]],
    ["03:0a:ff", [3, 10, 255]],
    ["030AFF", [3, 10, 255]],
    ["  de\tad\nBE ef ", [0xde, 0xad, 0xbe, 0xef]],
    ["00", [0]],
    ["3 0A", null],
    ["0G", null],
    [":", null],
    ["", null],
    ["   ", null],
    ["0x41", null],
    ["41-42", null],
  ])("%j", (text, bytes) => {
    expect(parseHexInput(text)).toEqual(bytes);
  });
});

describe("planSend", () => {
  it.each<[string, string, boolean, string, SendPlan["kind"], number[] | null, string | null]>([
    ["text with LF", "AT", false, "\n", "text", [0x41, 0x54, 0x0a], "AT"],
    ["text with CR LF echoes without the ending", "AT", false, "\r\n", "text", [0x41, 0x54, 0x0d, 0x0a], "AT"],
    ["text with CR", "AT", false, "\r", "text", [0x41, 0x54, 0x0d], "AT"],
    ["text with no ending", "AT", false, "", "text", [0x41, 0x54], "AT"],
    ["blanks around the text are sent", " x ", false, "\n", "text", [0x20, 0x78, 0x20, 0x0a], " x "],
    ["non-ASCII text goes as UTF-8", "µ", false, "", "text", [0xc2, 0xb5], "µ"],
    ["blank text sends nothing", "   ", false, "\n", "nothing", null, null],
    ["blank hex sends nothing", " ", true, "\n", "nothing", null, null],
    ["hex sends exact bytes, no line ending, echo as typed", "03 0a FF", true, "\r\n", "bytes", [3, 10, 255], "03 0a FF"],
    ["bad hex is refused", "3 0A", true, "\n", "invalid", null, null],
  ])("%s", (_name, text, hexMode, ending, kind, bytes, echo) => {
    const plan = planSend(text, hexMode, ending);
    expect(plan.kind).toBe(kind);
    expect(wireBytes(plan)).toEqual(bytes);
    expect(plan.kind === "text" || plan.kind === "bytes" ? plan.echo : null).toBe(echo);
  });
});

describe("controlKeySend", () => {
  it.each<[string, { ctrlKey: boolean; key: string }, number[] | null, string | null]>([
    ["Ctrl+C", { ctrlKey: true, key: "c" }, [3], "^C"],
    ["Ctrl+D", { ctrlKey: true, key: "d" }, [4], "^D"],
    ["Ctrl+Z", { ctrlKey: true, key: "z" }, [26], "^Z"],
    ["Ctrl+Shift+C (upper-case key) is not matched", { ctrlKey: true, key: "C" }, null, null],
    ["plain c", { ctrlKey: false, key: "c" }, null, null],
    ["Ctrl+A", { ctrlKey: true, key: "a" }, null, null],
    ["an inherited property name", { ctrlKey: true, key: "toString" }, null, null],
  ])("%s", (_name, key, bytes, echo) => {
    const send = controlKeySend(key);
    expect(send?.bytes ?? null).toEqual(bytes);
    expect(send?.echo ?? null).toBe(echo);
  });
});

describe("line endings", () => {
  it.each<[string, string, string]>([
    ["\n", "\r\n", "\\n"],
    ["\r\n", "\r", "\\r\\n"],
    ["\r", "", "\\r"],
    ["", "\n", "None"],
    ["\t", "\n", "\\n"],
  ])("after %j comes %j; label %s", (value, next, label) => {
    expect(nextLineEnding(value)).toBe(next);
    expect(lineEndingLabel(value)).toBe(label);
  });
});

describe("history", () => {
  const sent = (texts: string[]) => texts.reduce<string[]>((h, t) => pushHistory(h, t), []);

  it("recalls the third-newest after six sends and three ArrowUp, and empties past the newest", () => {
    const history = sent(["s1", "s2", "s3", "s4", "s5", "s6"]);
    let step = { position: -1, text: "" };
    for (let i = 0; i < 3; i++) step = historyOlder(history, step.position);
    expect(step).toEqual({ position: 2, text: "s4" });
    for (let i = 0; i < 3; i++) step = historyNewer(history, step.position);
    expect(step).toEqual({ position: -1, text: "" });
    expect(historyNewer(history, -1)).toEqual({ position: -1, text: "" });
  });

  it("stops at the oldest entry", () => {
    const history = sent(["a", "b"]);
    expect(historyOlder(history, 1)).toEqual({ position: 1, text: "a" });
  });

  it("gives an empty text when there is no history", () => {
    expect(historyOlder([], -1)).toEqual({ position: -1, text: "" });
  });

  it("keeps duplicates and drops the oldest at the 51st send", () => {
    const history = sent(Array.from({ length: 51 }, (_, i) => (i === 50 ? "s1" : `s${i}`)));
    expect(history).toHaveLength(50);
    expect(history[0]).toBe("s1");
    expect(history.at(-1)).toBe("s1");
    expect(history).not.toContain("s0");
  });
});
