import { describe, expect, it } from "vitest";
import {
  stepOnClosed,
  stepOnHeld,
  stepOnOpened,
  type ClosedStep,
  type HeldStep,
  type OpenedStep,
  type ShownTab,
} from "./sessionOpenings";

const live = (opening?: number): ShownTab => ({ live: true, opening });
const recording: ShownTab = { live: false, opening: undefined };

describe("what a window does when a port is opened (opening 9)", () => {
  it.each<[string, ShownTab | undefined, boolean, boolean, OpenedStep]>([
    ["no tab: opened elsewhere", undefined, false, false, "take-in"],
    ["no tab: this window opens it", undefined, true, false, "note"],
    ["its tab, before the window heard which opening", live(), false, false, "note"],
    ["its tab, of this opening (a reset, a reconnect)", live(9), false, false, "note"],
    ["a tab of an earlier opening (lost, closed unheard)", live(4), false, false, "replace"],
    ["a reopened recording under the same name", recording, false, false, "none"],
    ["lost before the window heard it opened", undefined, false, true, "none"],
  ])("%s", (_name, tab, openingHere, ended, step) => {
    expect(stepOnOpened(tab, 9, openingHere, ended)).toBe(step);
  });
});

describe("what a window does when opening 9 ends", () => {
  it.each<[string, ShownTab | undefined, "closed" | "lost", ClosedStep]>([
    ["closed, its tab", live(9), "closed", "remove"],
    ["closed, its tab before the window heard which opening", live(), "closed", "remove"],
    ["lost, its tab", live(9), "lost", "end"],
    ["closed, a tab of a later opening", live(12), "closed", "none"],
    ["closed, no tab", undefined, "closed", "none"],
    ["closed, a reopened recording under the same name", recording, "closed", "none"],
  ])("%s", (_name, tab, reason, step) => {
    expect(stepOnClosed(tab, 9, reason)).toBe(step);
  });
});

describe("what a window that missed events does with a tab, by what the program holds", () => {
  it.each<[string, ShownTab | undefined, number | undefined, boolean, HeldStep]>([
    ["held, its opening", live(9), 9, false, "note"],
    ["held, before the window heard which opening", live(), 9, false, "note"],
    ["held, another opening (closed and opened again)", live(4), 9, false, "replace"],
    ["not held: closed meanwhile", live(9), undefined, false, "remove"],
    ["not held, heard lost: it stays waiting", live(9), undefined, true, "none"],
    ["a reopened recording under the same name", recording, undefined, false, "none"],
    ["no tab", undefined, 9, false, "none"],
  ])("%s", (_name, tab, held, lost, step) => {
    expect(stepOnHeld(tab, held, lost)).toBe(step);
  });
});
