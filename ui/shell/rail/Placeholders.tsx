// Places in the side bar kept for panels that arrive with their own features.

export function PanelPlaceholder({ title, text }: { title: string; text: string }) {
  return (
    <div className="vx-panel">
      <div className="vx-section-heading">{title}</div>
      <p className="vx-muted">{text}</p>
    </div>
  );
}
