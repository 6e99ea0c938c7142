// The live values above the pane's view: one chip per variable; a click jumps
// to the line the value came from.

import type { LiveVariable } from "./extractVariables";
import "./variables.css";

export interface VariablesBarProps {
  variables: readonly LiveVariable[];
  onJump: (lineIndex: number) => void;
}

export function VariablesBar({ variables, onJump }: VariablesBarProps) {
  return (
    <div className="vx-vars" data-testid="variables-bar">
      {variables.map((variable) => (
        <button
          key={variable.ruleId}
          type="button"
          className="vx-vars-chip"
          title={`Jump to line — last seen at ${new Date(variable.ts).toLocaleTimeString()}`}
          onClick={() => onJump(variable.lineIndex)}
        >
          <span className="vx-vars-name">{variable.name}</span>
          <span className="vx-vars-value">{variable.value}</span>
          {variable.unit !== "" && <span className="vx-vars-unit">{variable.unit}</span>}
        </button>
      ))}
    </div>
  );
}
