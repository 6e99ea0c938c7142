// The "Highlights" tab of the rules panel: one row per rule, then "+ Add rule".

import { addRule, HIGHLIGHT_COLOURS, highlightColour, removeRule, updateRule, type HighlightRule } from "./highlightRules";
import "./rulesEditor.css";

interface HighlightRulesEditorProps {
  rules: readonly HighlightRule[];
  onChange: (rules: HighlightRule[]) => void;
}

export function HighlightRulesEditor({ rules, onChange }: HighlightRulesEditorProps) {
  return (
    <div className="vx-rules">
      {rules.length === 0 && <div className="vx-rules-empty">No rules yet — add one to colorize matching lines.</div>}
      {rules.map((rule) => (
        <RuleRow
          key={rule.id}
          rule={rule}
          onChange={(change) => onChange(updateRule(rules, rule.id, change))}
          onRemove={() => onChange(removeRule(rules, rule.id))}
        />
      ))}
      <button type="button" className="vx-rules-add" onClick={() => onChange(addRule(rules))}>
        + Add rule
      </button>
    </div>
  );
}

interface RuleRowProps {
  rule: HighlightRule;
  onChange: (change: Partial<Omit<HighlightRule, "id">>) => void;
  onRemove: () => void;
}

function RuleRow({ rule, onChange, onRemove }: RuleRowProps) {
  const colour = highlightColour(rule.color);
  return (
    <div className={`vx-rules-row${rule.enabled ? "" : " vx-rules-row-off"}`} data-testid="highlight-rule">
      <button
        type="button"
        className="vx-rules-enable"
        title={rule.enabled ? "Disable" : "Enable"}
        style={rule.enabled ? { background: colour.bar, borderColor: colour.bar } : undefined}
        onClick={() => onChange({ enabled: !rule.enabled })}
      />
      <input
        className="vx-rules-pattern vx-rules-dim"
        value={rule.pattern}
        placeholder="pattern…"
        spellCheck={false}
        onChange={(event) => onChange({ pattern: event.target.value })}
      />
      <button
        type="button"
        className={`vx-rules-regex vx-rules-dim${rule.isRegex ? " vx-rules-regex-on" : ""}`}
        title={rule.isRegex ? "Regex mode" : "Plain text"}
        onClick={() => onChange({ isRegex: !rule.isRegex })}
      >
        .*
      </button>
      <div className="vx-rules-swatches vx-rules-dim">
        {HIGHLIGHT_COLOURS.map((c) => (
          <button
            key={c.id}
            type="button"
            title={c.label}
            className={`vx-rules-swatch${c.id === colour.id ? " vx-rules-swatch-on" : ""}`}
            style={{ background: c.bar, outlineColor: c.bar }}
            onClick={() => onChange({ color: c.id })}
          />
        ))}
      </div>
      <button type="button" className="vx-rules-remove" title="Remove rule" onClick={onRemove}>
        ✕
      </button>
    </div>
  );
}
