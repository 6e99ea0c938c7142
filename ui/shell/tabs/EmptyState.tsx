export function EmptyState() {
  return (
    <div className="vx-empty">
      <div className="vx-empty-glyph">⬡</div>
      <div className="vx-empty-title">No session selected</div>
      <div className="vx-empty-text">
        Select a port above and click <b>+ Open session</b>,
        <br />
        or pick a logged session from the Vault.
      </div>
    </div>
  );
}
