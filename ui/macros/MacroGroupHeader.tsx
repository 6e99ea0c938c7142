// The header of a named macro group: the arrow and name toggle the collapse,
// "×" ungroups its macros.

export interface MacroGroupHeaderProps {
  name: string;
  collapsed: boolean;
  onToggle: () => void;
  onRemove: () => void;
}

export function MacroGroupHeader({ name, collapsed, onToggle, onRemove }: MacroGroupHeaderProps) {
  return (
    <div className="vx-macro-group">
      <button type="button" className="vx-macro-group-toggle" aria-expanded={!collapsed} onClick={onToggle}>
        <span>{collapsed ? "▶" : "▾"}</span> <span className="vx-macro-group-name">{name}</span>
      </button>
      <button type="button" className="vx-macro-group-remove" title="Remove group (macros become ungrouped)" onClick={onRemove}>
        ×
      </button>
    </div>
  );
}
