import { describe, expect, it } from "vitest";
import type { VaultNode } from "../bindings/records";
import {
  autoLogSaveName,
  cleanTypedName,
  dateBaseName,
  nameNewSession,
  sanitizeName,
  uniqueSiblingName,
} from "./vaultNames";

const folder = (id: string, children: VaultNode[] = [], name = id.slice(id.lastIndexOf("/") + 1)): VaultNode => ({
  id,
  name,
  nodeType: "folder",
  children,
  sessionId: null,
  portName: null,
  startedAt: null,
});
const session = (id: string, name: string): VaultNode => ({ ...folder(id, [], name), nodeType: "session" });

describe("sanitizeName", () => {
  it.each<[string, string]>([
    ["motor: run 1", "motor- run 1"],
    ["a/b\\c", "a-b-c"],
    ["  spaced \t", "spaced"],
    ["\u0085nel\u0085", "nel"],
    ["\uFEFFbom", "\uFEFFbom"],
    ["\u3000ideographic\u2029", "ideographic"],
    ['keeps * ? " |', 'keeps * ? " |'],
  ])("%j → %j", (text, name) => expect(sanitizeName(text)).toBe(name));
});

describe("typed names", () => {
  const long = "x".repeat(70);
  it.each<[string, string, string]>([
    ["trimmed, slashes removed", "  a/b\\c  ", "abc"],
    ["trimmed before the cut", `  ${"y".repeat(64)}  `, "y".repeat(64)],
    ["cut to 64 units", long, "x".repeat(64)],
    ["a pair split by the cut is dropped whole", `${"z".repeat(63)}😀`, "z".repeat(63)],
    ["a pair that fits is kept", `${"z".repeat(62)}😀`, `${"z".repeat(62)}😀`],
  ])("%s", (_name, text, cleaned) => expect(cleanTypedName(text)).toBe(cleaned));

  it.each<[string, string, string]>([
    ["typed name wins", " run 1 ", "run 1"],
    ["empty falls back to the folder's own name", "", "2025-03-07_10-00_unnamed"],
    ["only slashes fall back too", "/\\/", "2025-03-07_10-00_unnamed"],
  ])("save name: %s", (_name, typed, saved) =>
    expect(autoLogSaveName(typed, "Auto Log/2025-03-07_10-00_unnamed")).toBe(saved),
  );

  it("saves under \"session\" when the folder path gives no name either", () => {
    expect(autoLogSaveName("  ", "Auto Log/")).toBe("session");
  });
});

describe("free sibling names", () => {
  it.each<[string, string[], string, string, string]>([
    ["free", ["a", "b"], "new", "own", "new"],
    ["taken once", ["run", "x"], "run", "own", "run 2"],
    ["taken with a number", ["run", "run 2"], "run", "own", "run 3"],
    ["own name does not count", ["run"], "run", "run", "run"],
  ])("%s", (_name, siblings, base, ownName, result) =>
    expect(uniqueSiblingName(base, siblings, ownName)).toBe(result),
  );

  it.each<[string, string]>([
    ["2025-03-07_10-00_unnamed", "2025-03-07_10-00"],
    ["2025-03-07_10-00_unnamed 2", "2025-03-07_10-00"],
    ["2025-03-07_10-00", "2025-03-07_10-00"],
    ["motor_unnamed_x", "motor_unnamed_x"],
  ])("date base of %j", (name, base) => expect(dateBaseName(name)).toBe(base));
});

describe("naming a new session folder", () => {
  const tree = [
    folder("Bench", [
      session("Bench/2025-03-07_10-00", "2025-03-07_10-00"),
      session("Bench/2025-03-07_10-00_unnamed", "2025-03-07_10-00_unnamed"),
      session("Bench/motor: a", "motor: a"),
    ]),
    folder("Other", [session("Other/fw", "fw")]),
  ];

  it.each<[string, string, string, string | null, string]>([
    ["skip takes the date, numbered past a sibling", "", "Bench/2025-03-07_10-00_unnamed", "2025-03-07_10-00 2", "Bench/2025-03-07_10-00 2"],
    ["a colon turns into a hyphen in the path", "motor: b", "Bench/2025-03-07_10-00_unnamed", "motor: b", "Bench/motor- b"],
    ["a taken name gets a number", " motor: a ", "Bench/2025-03-07_10-00_unnamed", "motor: a 2", "Bench/motor- a 2"],
    ["names in other folders do not count", "fw", "Bench/2025-03-07_10-00_unnamed", "fw", "Bench/fw"],
    ["own name means no rename", "", "Other/fw", null, "Other/fw"],
  ])("%s", (_name, typed, path, rename, renamedPath) =>
    expect(nameNewSession(typed, path, tree)).toEqual({ rename, renamedPath }),
  );

  it("checks a top-level folder against the top-level nodes", () => {
    expect(nameNewSession("Other", "new_unnamed", tree)).toEqual({ rename: "Other 2", renamedPath: "Other 2" });
  });
});
