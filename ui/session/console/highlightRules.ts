// Highlight rules: a pattern and one of six colours; a console line takes the
// tint of the first enabled rule that matches its text after strip_ansi.

import { jsonSetting } from "../../common/storage";
import { compileUserPattern } from "./userPattern";

export type HighlightColourId = "red" | "amber" | "green" | "blue" | "purple" | "cyan";

export interface HighlightRule {
  id: string;
  pattern: string;
  isRegex: boolean;
  /** One of the `HighlightColourId`s; any other text is drawn as red. */
  color: string;
  enabled: boolean;
}

export interface HighlightColour {
  id: HighlightColourId;
  /** Row background. */
  tint: string;
  /** The 3 px bar at the row's left edge, and the editor's swatch. */
  bar: string;
  label: string;
}

export const HIGHLIGHT_COLOURS: readonly HighlightColour[] = [
  { id: "red", tint: "rgba(239, 68, 68, 0.13)", bar: "#ef4444", label: "Red" },
  { id: "amber", tint: "rgba(245, 158, 11, 0.13)", bar: "#f59e0b", label: "Amber" },
  { id: "green", tint: "rgba(34, 197, 94, 0.13)", bar: "#22c55e", label: "Green" },
  { id: "blue", tint: "rgba(59, 130, 246, 0.13)", bar: "#3b82f6", label: "Blue" },
  { id: "purple", tint: "rgba(168, 85, 247, 0.13)", bar: "#a855f7", label: "Purple" },
  { id: "cyan", tint: "rgba(6, 182, 212, 0.13)", bar: "#06b6d4", label: "Cyan" },
];

export const HIGHLIGHT_RULES_SETTING = jsonSetting("serial_highlight_rules", parseHighlightRules);

export function highlightColour(id: string): HighlightColour {
  return HIGHLIGHT_COLOURS.find((c) => c.id === id) ?? HIGHLIGHT_COLOURS[0];
}

/** 7 random base-36 characters (fewer in the rare case that the random source yields fewer digits). */
export function newRuleId(): string {
  return Math.random().toString(36).slice(2, 9);
}

/** The first colour in swatch order that no rule uses, or red when all six are taken. */
export function freeColour(rules: readonly HighlightRule[]): HighlightColourId {
  const used = new Set(rules.map((r) => r.color));
  return HIGHLIGHT_COLOURS.find((c) => !used.has(c.id))?.id ?? "red";
}

export function addRule(rules: readonly HighlightRule[], id = newRuleId()): HighlightRule[] {
  return [...rules, { id, pattern: "", isRegex: false, color: freeColour(rules), enabled: true }];
}

export function updateRule(rules: readonly HighlightRule[], id: string, change: Partial<Omit<HighlightRule, "id">>): HighlightRule[] {
  return rules.map((r) => (r.id === id ? { ...r, ...change } : r));
}

export function removeRule(rules: readonly HighlightRule[], id: string): HighlightRule[] {
  return rules.filter((r) => r.id !== id);
}

/** Whether a rule takes part in matching (and in the pane's "Rules" count). */
export function isActiveRule(rule: { enabled: boolean; pattern: string }): boolean {
  return rule.enabled && rule.pattern !== "";
}

export interface RuleMatcher {
  rule: HighlightRule;
  colour: HighlightColour;
  regex: RegExp;
}

/** Matchers of the active rules in priority order; a pattern that does not compile is left out silently. */
export function compileRuleMatchers(rules: readonly HighlightRule[]): RuleMatcher[] {
  const matchers: RuleMatcher[] = [];
  for (const rule of rules) {
    if (!isActiveRule(rule)) continue;
    const regex = compileUserPattern(rule.pattern, rule.isRegex);
    if (regex !== null) matchers.push({ rule, colour: highlightColour(rule.color), regex });
  }
  return matchers;
}

/** The first matcher that finds a match in `strippedText`, or null. */
export function firstMatchingRule(matchers: readonly RuleMatcher[], strippedText: string): RuleMatcher | null {
  for (const matcher of matchers) {
    if (matcher.regex.test(strippedText)) return matcher;
  }
  return null;
}

function isRule(value: unknown): value is HighlightRule {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.id === "string" &&
    typeof v.pattern === "string" &&
    typeof v.isRegex === "boolean" &&
    typeof v.color === "string" &&
    typeof v.enabled === "boolean"
  );
}

/** The stored list: missing or unreadable text gives an empty list; entries of another shape are dropped. */
export function parseHighlightRules(stored: string | null): HighlightRule[] {
  if (stored === null) return [];
  try {
    const value: unknown = JSON.parse(stored);
    return Array.isArray(value) ? value.filter(isRule) : [];
  } catch {
    return [];
  }
}
