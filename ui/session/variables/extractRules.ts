// The user's extraction rules: named values captured from lines by a
// regular expression, shown in the variables bar and, when marked, plotted.
// One stored list serves every session pane.

import { jsonSetting } from "../../common/storage";
import { newRuleId } from "../console/highlightRules";

export interface ExtractRule {
  id: string;
  /** Shown in place of the pattern; the pattern is shown when it is empty. */
  name: string;
  /** Always a regular expression; empty extracts nothing. */
  pattern: string;
  unit: string;
  enabled: boolean;
  /** Also feed the value to the plot; absent counts as off. */
  plot?: boolean;
}

export const EXTRACT_RULES_SETTING = jsonSetting("serial_extract_rules", parseExtractRules);

/** The name a value is shown under: the rule's name, else its pattern. */
export function ruleDisplayName(rule: Pick<ExtractRule, "name" | "pattern">): string {
  return rule.name !== "" ? rule.name : rule.pattern;
}

/** A new rule at the end, enabled, with empty texts and no plot key. */
export function addExtractRule(rules: readonly ExtractRule[], id = newRuleId()): ExtractRule[] {
  return [...rules, { id, name: "", pattern: "", unit: "", enabled: true }];
}

export function updateExtractRule(
  rules: readonly ExtractRule[],
  id: string,
  change: Partial<Omit<ExtractRule, "id">>,
): ExtractRule[] {
  return rules.map((r) => (r.id === id ? { ...r, ...change } : r));
}

export function removeExtractRule(rules: readonly ExtractRule[], id: string): ExtractRule[] {
  return rules.filter((r) => r.id !== id);
}

function isExtractRule(value: unknown): value is ExtractRule {
  if (typeof value !== "object" || value === null) return false;
  const v = value as Record<string, unknown>;
  return (
    typeof v.id === "string" &&
    typeof v.name === "string" &&
    typeof v.pattern === "string" &&
    typeof v.unit === "string" &&
    typeof v.enabled === "boolean" &&
    (v.plot === undefined || typeof v.plot === "boolean")
  );
}

/** The stored list: missing or unreadable text gives an empty list; entries of another shape are dropped. */
export function parseExtractRules(stored: string | null): ExtractRule[] {
  if (stored === null) return [];
  try {
    const value: unknown = JSON.parse(stored);
    return Array.isArray(value) ? value.filter(isExtractRule) : [];
  } catch {
    return [];
  }
}

/** A new rule at the end, enabled and plotted, as the plot setup dialog adds it. */
export function addPlottedRule(rules: readonly ExtractRule[], id = newRuleId()): ExtractRule[] {
  return [...rules, { id, name: "", pattern: "", unit: "", enabled: true, plot: true }];
}
