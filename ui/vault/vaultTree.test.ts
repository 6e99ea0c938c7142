import { describe, expect, it } from "vitest";
import {
  ACTIVE_RECORDING_MOVE_TEXT,
  AUTO_LOG_MOVE_TEXT,
  canDropInto,
  displayVaultPath,
  menuEntries,
  moveRefusal,
  moveTarget,
  newFolderPlaceholder,
  type MenuEntry,
} from "./vaultTree";

describe("drops and moves", () => {
  it("never drops into a session; the top level is sent as an empty parent", () => {
    expect(canDropInto({ nodeType: "session" })).toBe(false);
    expect(canDropInto({ nodeType: "folder" })).toBe(true);
    expect(canDropInto(null)).toBe(true);
    expect(moveTarget(null)).toBe("");
    expect(moveTarget({ id: "Bench/sub" })).toBe("Bench/sub");
  });

  const active = ["Auto Log/2025-03-07_10-00_unnamed", "Bench/named-run"];
  it.each<[string, string, string | null]>([
    ["the Auto Log folder", "Auto Log", AUTO_LOG_MOVE_TEXT],
    ["an unsaved recording", "Auto Log/2025-03-07_10-00_unnamed", ACTIVE_RECORDING_MOVE_TEXT],
    ["a folder holding a named recording", "Bench", null],
    ["the named recording itself", "Bench/named-run", null],
    ["a finished auto recording", "Auto Log/old", null],
    ["a folder sharing only a prefix", "Auto Log/2025", null],
  ])("%s", (_name, id, refusal) => expect(moveRefusal(id, active)).toBe(refusal));
});

describe("context menu", () => {
  const active = new Set(["Auto Log/live"]);
  it.each<[string, string, "folder" | "session", string | null, MenuEntry[]]>([
    ["session", "Bench/s", "session", "COM3", ["rename", "reveal", "export", "delete"]],
    ["folder with a live port", "Bench", "folder", "COM3", ["rename", "reveal", "newFolder", "logHere", "delete"]],
    ["folder without a live port", "Bench", "folder", null, ["rename", "reveal", "newFolder", "delete"]],
    ["Auto Log", "Auto Log", "folder", "COM3", ["rename", "reveal", "newFolder", "delete"]],
    ["unsaved recording", "Auto Log/live", "session", "COM3", ["rename", "reveal", "export", "saveToVault", "delete"]],
  ])("%s", (_name, id, nodeType, port, entries) =>
    expect(menuEntries({ id, nodeType }, active, port)).toEqual(entries),
  );
});

describe("panel texts", () => {
  it.each<[string, string]>([
    ["/Users/ana/Lumadorix/Vault", "~/Lumadorix/Vault"],
    ["/home/ana/Lumadorix/Vault", "/home/ana/Lumadorix/Vault"],
    ["C:\\Users\\ana\\Lumadorix\\Vault", "C:\\Users\\ana\\Lumadorix\\Vault"],
  ])("vault path %j", (path, shown) => expect(displayVaultPath(path)).toBe(shown));

  it("names the parent of a new folder", () => {
    expect(newFolderPlaceholder(null)).toBe("New folder name…");
    expect(newFolderPlaceholder("Bench/sub")).toBe("Folder inside sub…");
  });
});
