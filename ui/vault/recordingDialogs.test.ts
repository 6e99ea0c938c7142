import { describe, expect, it } from "vitest";
import { orphansFoundText, saveDialogTexts } from "./recordingDialogs";

describe("recording dialog texts", () => {
  it.each<[number, string]>([
    [1, "Found 1 unsaved auto-log session from a previous run. Restore them to your Inbox, or discard them."],
    [3, "Found 3 unsaved auto-log sessions from a previous run. Restore them to your Inbox, or discard them."],
  ])("%i orphans", (count, text) => expect(orphansFoundText(count)).toBe(text));

  it("asks differently when the session is closing", () => {
    expect(saveDialogTexts(true).title).toBe("Save this session log?");
    expect(saveDialogTexts(false).title).toBe("Save to Vault");
  });
});
