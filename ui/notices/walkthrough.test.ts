import { afterEach, describe, expect, it } from "vitest";
import { markOnboarded, onboardingCards, showWalkthroughAtStart, walkthroughFooter } from "./walkthrough";

afterEach(() => localStorage.clear());

// The key earlier versions wrote.
const ONBOARDED_KEY = "serial_onboarded";

describe("first-run walkthrough", () => {
  it.each<[string | null, boolean]>([
    [null, true],
    ["", true],
    ["0", false],
    ["1", false],
  ])("with %j stored it opens at start: %s", (stored, opens) => {
    if (stored !== null) localStorage.setItem(ONBOARDED_KEY, stored);
    expect(showWalkthroughAtStart()).toBe(opens);
  });

  it("is marked seen with \"1\"", () => {
    markOnboarded();
    expect(localStorage.getItem(ONBOARDED_KEY)).toBe("1");
    expect(showWalkthroughAtStart()).toBe(false);
  });

  it("has the five cards in order", () => {
    expect(onboardingCards.map((c) => [c.icon, c.title])).toEqual([
      ["⬡", "Welcome to Vellox"],
      ["⚡", "Connect & auto-log"],
      ["▤", "See it the way you need"],
      ["🗂", "Save to your vault"],
      ["⚙", "Then stop doing it by hand"],
    ]);
  });

  it.each<[number, boolean, ReturnType<typeof walkthroughFooter>]>([
    [0, false, { leave: "Skip", back: false, main: "Next" }],
    [3, false, { leave: "Skip", back: true, main: "Next" }],
    [4, false, { leave: null, back: true, main: "Got it" }],
    [0, true, { leave: "Close", back: false, main: "Next" }],
    [4, true, { leave: null, back: true, main: "Got it" }],
  ])("footer of card %i (from help: %s)", (index, fromHelp, footer) =>
    expect(walkthroughFooter(index, fromHelp)).toEqual(footer),
  );
});
