// The count on the pane's "Rules" button: highlight and extraction rules that
// are enabled and have a pattern.

import { isActiveRule } from "../console/highlightRules";

type CountedRule = { enabled: boolean; pattern: string };

export function activeRulesCount(highlightRules: readonly CountedRule[], extractRules: readonly CountedRule[]): number {
  return highlightRules.filter(isActiveRule).length + extractRules.filter(isActiveRule).length;
}

/** "Rules", with " · " and the count when any rule is active. */
export function rulesButtonLabel(count: number): string {
  return count > 0 ? `Rules · ${count}` : "Rules";
}
