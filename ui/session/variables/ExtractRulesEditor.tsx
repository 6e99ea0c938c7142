// The "Variables" tab of the rules panel: one row per extraction rule, then
// "+ Add rule". Every keystroke hands the whole new list to the owner.

import "../console/rulesEditor.css";
import { addExtractRule, removeExtractRule, updateExtractRule, type ExtractRule } from "./extractRules";
import "./variables.css";

export interface ExtractRulesEditorProps {
  rules: readonly ExtractRule[];
  onChange: (rules: ExtractRule[]) => void;
}

export function ExtractRulesEditor({ rules, onChange }: ExtractRulesEditorProps) {
  return (
    <div className="vx-rules">
      {rules.length === 0 && (
        <div className="vx-rules-empty">No rules yet — add one to extract live values from your serial stream.</div>
      )}
      {rules.map((rule) => (
        <ExtractRuleRow
          key={rule.id}
          rule={rule}
          onChange={(change) => onChange(updateExtractRule(rules, rule.id, change))}
          onRemove={() => onChange(removeExtractRule(rules, rule.id))}
        />
      ))}
      <button type="button" className="vx-rules-add" onClick={() => onChange(addExtractRule(rules))}>
        + Add rule
      </button>
    </div>
  );
}

interface ExtractRuleRowProps {
  rule: ExtractRule;
  onChange: (change: Partial<Omit<ExtractRule, "id">>) => void;
  onRemove: () => void;
}

function ExtractRuleRow({ rule, onChange, onRemove }: ExtractRuleRowProps) {
  const plotted = rule.plot === true;
  return (
    <div className={`vx-rules-row${rule.enabled ? "" : " vx-rules-row-off"}`} data-testid="extract-rule">
      <button
        type="button"
        className={`vx-rules-enable${rule.enabled ? " vx-extract-enable-on" : ""}`}
        title={rule.enabled ? "Disable" : "Enable"}
        onClick={() => onChange({ enabled: !rule.enabled })}
      />
      <input
        className="vx-rules-pattern vx-rules-dim vx-extract-name"
        value={rule.name}
        placeholder="name"
        spellCheck={false}
        onChange={(event) => onChange({ name: event.target.value })}
      />
      <input
        className="vx-rules-pattern vx-rules-dim"
        value={rule.pattern}
        placeholder="regex e.g. temp=(\d+)"
        spellCheck={false}
        onChange={(event) => onChange({ pattern: event.target.value })}
      />
      <input
        className="vx-rules-pattern vx-rules-dim vx-extract-unit"
        value={rule.unit}
        placeholder="unit"
        spellCheck={false}
        onChange={(event) => onChange({ unit: event.target.value })}
      />
      <button
        type="button"
        className={`vx-rules-regex vx-rules-dim${plotted ? " vx-rules-regex-on" : ""}`}
        title={plotted ? "Plotting this value — click to stop" : "Plot this value"}
        onClick={() => onChange({ plot: !plotted })}
      >
        plot
      </button>
      <button type="button" className="vx-rules-remove" title="Remove rule" onClick={onRemove}>
        ✕
      </button>
    </div>
  );
}
