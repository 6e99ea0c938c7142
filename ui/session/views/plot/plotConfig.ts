// The stored plot settings (which lines are read) and the plotted rules,
// derived afresh from the shared extraction rules.

import { jsonSetting } from "../../../common/storage";
import { isActiveRule } from "../../console/highlightRules";
import { ruleDisplayName, type ExtractRule } from "../../variables/extractRules";
import type { PlotConfig, PlotRule } from "./plotParser";

export const PLOT_CONFIG_SETTING = jsonSetting("serial_plot_config", parsePlotConfig);

export type StoredPlotConfig = Pick<PlotConfig, "mode" | "sentinel">;

export const DEFAULT_PLOT_CONFIG: StoredPlotConfig = { mode: "sentinel", sentinel: ">" };

/** The stored keys laid over the defaults; missing or unreadable text gives the defaults, stored rules are dropped. */
export function parsePlotConfig(stored: string | null): StoredPlotConfig {
  if (stored === null) return { ...DEFAULT_PLOT_CONFIG };
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return { ...DEFAULT_PLOT_CONFIG };
  }
  const v = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    // Any mode other than "sentinel" reads every line, so an odd stored value is kept as it is.
    mode: "mode" in v ? String(v.mode) : DEFAULT_PLOT_CONFIG.mode,
    sentinel: typeof v.sentinel === "string" ? v.sentinel : DEFAULT_PLOT_CONFIG.sentinel,
  };
}

/** The enabled rules with a pattern that are marked for the plot, in list order. */
export function plotRulesFrom(rules: readonly ExtractRule[]): PlotRule[] {
  return rules
    .filter((rule) => rule.plot === true && isActiveRule(rule))
    .map((rule) => ({ id: rule.id, name: ruleDisplayName(rule), pattern: rule.pattern, enabled: true }));
}

/** The pane's effective configuration; its JSON text tells when the series must be rebuilt. */
export function effectivePlotConfig(stored: StoredPlotConfig, rules: readonly ExtractRule[]): PlotConfig {
  return { mode: stored.mode, sentinel: stored.sentinel, rules: plotRulesFrom(rules) };
}
