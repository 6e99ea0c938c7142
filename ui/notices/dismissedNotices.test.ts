import { afterEach, describe, expect, it } from "vitest";
import {
  isNoticeDismissed,
  readDismissedNotices,
  rememberDismissedNotice,
} from "./dismissedNotices";

afterEach(() => localStorage.clear());

// The key earlier versions wrote.
const DISMISSED_NOTICES_KEY = "vellox_dismissed_notices";

const stored = () => JSON.parse(localStorage.getItem(DISMISSED_NOTICES_KEY) ?? "null") as unknown;

describe("reading dismissed notices", () => {
  it.each<[string, string | null, string[]]>([
    ["nothing stored", null, []],
    ["not JSON", "{oops", []],
    ["JSON but not a list", '{"id":"n1"}', []],
    ["non-texts skipped", '["n1", 2, null, {"id":"x"}, "n2"]', ["n1", "n2"]],
  ])("%s", (_name, text, ids) => {
    if (text !== null) localStorage.setItem(DISMISSED_NOTICES_KEY, text);
    expect(readDismissedNotices()).toEqual(ids);
  });
});

describe("remembering a dismissal", () => {
  it("puts the id first, moves a known id instead of repeating it, and drops non-texts", () => {
    localStorage.setItem(DISMISSED_NOTICES_KEY, '["a", 7, "b"]');
    rememberDismissedNotice("b");
    expect(stored()).toEqual(["b", "a"]);
    expect(isNoticeDismissed({ id: "a" })).toBe(true);
    expect(isNoticeDismissed({ id: "A" })).toBe(false);
  });

  it("replaces an unreadable list", () => {
    localStorage.setItem(DISMISSED_NOTICES_KEY, "not json");
    rememberDismissedNotice("n1");
    expect(stored()).toEqual(["n1"]);
  });

  it("keeps the 30 newest, so an old dismissal comes back after 30 newer ones", () => {
    rememberDismissedNotice("old");
    for (let i = 1; i <= 29; i++) rememberDismissedNotice(`n${i}`);
    expect(isNoticeDismissed({ id: "old" })).toBe(true);
    rememberDismissedNotice("n30");
    expect(readDismissedNotices()).toHaveLength(30);
    expect(readDismissedNotices()[0]).toBe("n30");
    expect(isNoticeDismissed({ id: "old" })).toBe(false);
  });
});
